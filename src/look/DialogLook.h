// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QDialog>
#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <Qt>

class QAbstractItemView;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRect;
class QWidget;

// The look the game's dialogs share: a fixed-size, sky-blue window with only a close
// box, the application icon, and an 11-pixel sans font. Every colour comes from the
// game's palettes, so the dialogs read the same under any desktop theme.
namespace DialogLook {

// No resizing, no minimise, maximise or help button: the frame offers only the close
// box. The dialogs and the message boxes (error box, end of game, runtime error) share it.
constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The dialogs' font at the given pixel height. The condensed face keeps the texts within
// their pixel places; the plain one stands in where it is not installed.
QFont Font(int pixelSize);

// Object name, caption, icon, fixed client size, the sky-blue palette with its text
// colours, the 11-pixel font; Enter presses the focused button.
void SetUp(QDialog &dialog, const QString &objectName, const QString &caption, int width,
           int height);

// A plain-text label in blue bold at the given pixel height. It grows past its place
// rather than cut its text where only a wider face than the condensed one is installed.
QLabel *BlueLabel(QWidget *parent, const QString &text, const QRect &place, int pixelSize);

// A push button at its place with the strong focus mark. None is a default button, so
// Enter presses only the button that has the focus (a name confirmed with Enter in the
// player dialog's edit box is not added).
QPushButton *Button(QWidget *parent, const QString &objectName, const QString &caption,
                    const QRect &place);

// A list or table field on the given background: the game's palette whole, so its
// texts and its selected items keep their colours under a dark desktop theme.
void PaintField(QAbstractItemView &view, const QColor &background);

} // namespace DialogLook

// The base of the game's fixed dialogs (Players, Player Scores, About): made with the
// frame and look above, and their controls built when first shown, since a game may
// start and end without a dialog ever being opened. None of them has a cancel button,
// so Escape leaves it open; its own buttons and the close box close it, and so does the
// desktop's key for closing a window (CloseKeys), as the close box does.
class TFixedDialog : public QDialog {
    Q_OBJECT
public:
    void setVisible(bool visible) override;

    // The keys that close the dialog as its close box does: the platform's Close keys
    // (Ctrl+W, Ctrl+F4) and Alt+F4, which reaches the dialog where the window manager
    // does not take it.
    static QList<QKeySequence> CloseKeys();

protected:
    // The look of SetUp with that object name, caption and client size.
    TFixedDialog(QWidget *parent, const QString &objectName, const QString &caption, int width,
                 int height);

    // Builds the controls unless they are built already; the first showing calls it, and
    // a handler that needs them before that may too.
    void BuildControls();

    void keyPressEvent(QKeyEvent *e) override;

private:
    // Makes the dialog's controls; called once, by BuildControls.
    virtual void MakeControls() = 0;

    bool Built = false;
};
