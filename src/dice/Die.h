// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QImage>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

// Where a die stands: not on show, in the Rolled column, or 100 pixels to the right in
// the Saved column.
enum TDieState : std::uint8_t { dsHidden = 0, dsRolled = 1, dsSaved = 2 };

// The pictures of the face a die shows, shared by the die and its button's icon.
struct TFacePictures {
    int Face = 0;
    QImage Small;
    // The larger picture, taken at the first need; null when there is none.
    QImage Large;
    bool TriedLarge = false;
    const QImage &Large2x();
};

// One of the five dice: a 55 x 55 push button without text that shows its face picture
// and moves between the Rolled column (left L) and the Saved column (L + 100) when
// clicked. Value keeps the face of the last roll (0 before the first one). Its
// accessible name tells a screen reader the face and the column ("4, Saved") and follows
// every change; a hidden die is not on show to it either.
class TDie : public QPushButton {
    Q_OBJECT
public:
    TDie(int left, int top, QWidget *parent = nullptr);

    void Roll();
    void PickUp();
    void Unsave();
    void Toggle();

    bool IsRolled() const { return State == dsRolled; }
    bool IsHidden() const { return State == dsHidden; }
    std::int32_t GetValue() const { return Value; }

    // A face picture as a button shows it: every pixel of the colour of its bottom-left
    // pixel becomes transparent.
    static QImage GlyphOf(const QImage &face);

protected:
    // Adds a clear focus mark to the button's own look.
    void paintEvent(QPaintEvent *event) override;

private:
    void SetGlyph(int k);
    void ShowStateToReaders();

    TDieState State = dsHidden;
    std::int32_t Value = 0;
    int HomeLeft;
    std::shared_ptr<TFacePictures> Pictures;
};

// The six face pictures, face1.bmp to face6.bmp where the start-up finds them, loaded once
// at start-up before any window exists and freed after the last window is gone; beside
// them the same faces at twice the size, face1@2x.bmp to face6@2x.bmp, where there are,
// each read when a HiDPI screen first needs it.
class EFaceLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace FaceBitmaps {
// The path to read a data file of this name ("face1.bmp") from.
using TFind = std::function<QString(const QString &name)>;
// Loads face 1 to 6 in order, each from where find says (the current folder when no
// find is given); throws EFaceLoadError at the first missing or invalid file, after
// which the later files are never opened. A bitmap whose pixel data is cut short is
// invalid. The larger faces are not read here: each is read from its face's folder.
void Load(const TFind &find = {});
// Frees whatever was loaded (also after a failed Load).
void Free();
// Picture of face k, 1 to 6; only valid between Load and Free.
const QImage &Face(int k);
// Picture of face k at twice the size, read from its file at the first call after Load;
// a null image when it is missing, invalid or not twice its face's size.
const QImage &Face2x(int k);
} // namespace FaceBitmaps
