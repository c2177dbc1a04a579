// Quintaro - a dice game. MIT licence, see LICENSE.
#include "DialogLook.h"
#include "AppIcon.h"
#include "ButtonKeys.h"
#include "Colours.h"
#include "FocusMarks.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>

#include <algorithm>

namespace DialogLook {

// The size is set in pixels, not points, so text keeps its proportion to the dialogs' pixel
// geometry whatever the screen's resolution setting. Families are tried in list order.
QFont Font(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    return font;
}

void SetUp(QDialog &dialog, const QString &objectName, const QString &caption, int width,
           int height) {
    ButtonKeys::Install();
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(caption);
    dialog.setWindowIcon(AppIcon::Icon());
    dialog.setFixedSize(width, height);
    // Controls made later as children inherit this palette and the font below, unless they set
    // their own.
    Colours::Paint(dialog, Colours::kSkyBlue);
    dialog.setFont(Font(11));
}

QLabel *BlueLabel(QWidget *parent, const QString &text, const QRect &place, int pixelSize) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Label1"));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    QFont font = Font(pixelSize);
    font.setBold(true);
    label->setFont(font);
    Colours::SetRole(*label, QPalette::WindowText, Colours::kBlue);
    // Measured only after the bold font is set, since the hint depends on it. A place 100 wide
    // with a hint of 130 becomes 130; with a hint of 80 it stays 100. Height and top left are
    // kept.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    return label;
}

QPushButton *Button(QWidget *parent, const QString &objectName, const QString &caption,
                    const QRect &place) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setGeometry(place);
    // Qt turns auto-default on for push buttons inside a QDialog, so it must be switched off
    // explicitly.
    button->setAutoDefault(false);
    button->setDefault(false);
    FocusMarks::Apply(*button);
    return button;
}

void PaintField(QAbstractItemView &view, const QColor &background) {
    QPalette pal = Colours::Palette(background);
    // Item views fill their field with Base, not Window, and the game's palette leaves Base white.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, background);
    }
    view.setPalette(pal);
}

} // namespace DialogLook

QList<QKeySequence> TFixedDialog::CloseKeys() {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    // What the close box's window menu offers; a window manager that takes the key
    // itself closes the dialog through the close box all the same.
    const QKeySequence altF4(Qt::ALT | Qt::Key_F4);
    if (!keys.contains(altF4)) {
        keys.append(altF4);
    }
    return keys;
}

TFixedDialog::TFixedDialog(QWidget *parent, const QString &objectName, const QString &caption,
                           int width, int height)
    : QDialog(parent, DialogLook::kFixedDialogFlags) {
    DialogLook::SetUp(*this, objectName, caption, width, height);
    // The keyboard's way to the close box, for a desktop whose frames offer none.
    auto *close = new QShortcut(this);
    close->setObjectName(QStringLiteral("closeShortcut"));
    close->setKeys(CloseKeys());
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

// Cannot be called from the constructor, where the derived class's MakeControls is not yet
// reachable.
void TFixedDialog::BuildControls() {
    if (Built) {
        return;
    }
    // Set first, so a call made from within MakeControls returns instead of building twice.
    Built = true;
    MakeControls();
}

// show(), open() and exec() all pass through here, so the controls exist before QDialog lays out
// and shows the window. Hiding builds nothing.
void TFixedDialog::setVisible(bool visible) {
    if (visible) {
        BuildControls();
    }
    QDialog::setVisible(visible);
}

void TFixedDialog::keyPressEvent(QKeyEvent *e) {
    if (e->matches(QKeySequence::Cancel)) {
        // QDialog would reject the dialog on this key; accepting it also stops it from travelling
        // on to a parent.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
