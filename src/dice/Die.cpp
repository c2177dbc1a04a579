// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Die.h"

#include "Random.h"

#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QString>

#include <array>

namespace {

constexpr int kDieSize = 55;
// Distance between the Rolled and the Saved column.
constexpr int kSavedShift = 100;

std::array<QImage, 6> Faces;

} // namespace

TDie::TDie(int left, int top, QWidget *parent) : QPushButton(parent), HomeLeft(left) {
    setGeometry(left, top, kDieSize, kDieSize);
    // Enter clicks a focused die as Space does, like any push button the player knows.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, &TDie::Toggle);
}

QImage TDie::GlyphOf(const QImage &face) {
    if (face.isNull())
        return QImage();
    QImage glyph = face.convertToFormat(QImage::Format_ARGB32);
    const QRgb clear = glyph.pixel(0, glyph.height() - 1) & RGB_MASK;
    for (int y = 0; y < glyph.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x) {
            if ((line[x] & RGB_MASK) == clear)
                line[x] = clear; // alpha 0
        }
    }
    return glyph;
}

void TDie::SetGlyph(const QImage &face) {
    Glyph = GlyphOf(face);
    setIconSize(Glyph.size());
    setIcon(QIcon(QPixmap::fromImage(Glyph)));
}

void TDie::Roll() {
    if (State != dsHidden)
        return;
    hide();
    const std::int32_t k = Random::Below(6) + 1;
    SetGlyph(FaceBitmaps::Face(k));
    // A hidden die always stands in the Rolled column, so it comes up there.
    show();
    State = dsRolled;
    Value = k;
}

void TDie::PickUp() {
    if (State != dsRolled)
        return;
    hide();
    State = dsHidden;
}

void TDie::Unsave() {
    if (State != dsSaved)
        return;
    move(x() - kSavedShift, y());
    State = dsRolled;
}

void TDie::Toggle() {
    if (State == dsRolled) {
        move(x() + kSavedShift, y());
        State = dsSaved;
    } else if (State == dsSaved) {
        move(x() - kSavedShift, y());
        State = dsRolled;
    }
}

namespace FaceBitmaps {

void Load() {
    for (int k = 1; k <= 6; ++k) {
        // No folder in the name: the faces are looked for in the current directory.
        const QString name = QStringLiteral("face%1.bmp").arg(k);
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            throw EFaceLoadError("Cannot open " + name.toStdString() + ": " +
                                 file.errorString().toStdString());
        // Only a Windows bitmap will do, whatever the content looks like.
        QImageReader reader(&file, "bmp");
        reader.setDecideFormatFromContent(false);
        QImage face = reader.read();
        if (face.isNull())
            throw EFaceLoadError(name.toStdString() +
                                 " is not a valid bitmap: " + reader.errorString().toStdString());
        Faces[k - 1] = std::move(face);
    }
}

void Free() {
    for (QImage &face : Faces)
        face = QImage();
}

const QImage &Face(int k) {
    if (k < 1 || k > 6)
        throw std::out_of_range("face number out of range");
    return Faces[k - 1];
}

} // namespace FaceBitmaps
