// Quintaro - a dice game. MIT licence, see LICENSE.
#include "DialogLook.h"
#include "AppIcon.h"

#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QStringList>

#include <algorithm>

namespace DialogLook {

QFont Font(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    // A size in pixels, not points, keeps the text the same height whatever the screen's DPI, so
    // it matches places given in pixels.
    font.setPixelSize(pixelSize);
    return font;
}

void SetUp(QDialog &dialog, const QString &objectName, const QString &caption, int width,
           int height) {
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(caption);
    dialog.setWindowIcon(AppIcon::Icon());
    dialog.setFixedSize(width, height);
    // palette() is read into a copy, so the new colour takes effect only through setPalette, and
    // the other roles stay as they were.
    QPalette pal = dialog.palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    dialog.setPalette(pal);
    dialog.setAutoFillBackground(true);
    // Child widgets inherit this font unless they set their own, as BlueLabel does.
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
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(pal);
    // Runs after the text and font are set, since sizeHint depends on both. With a place 173 wide,
    // a hint of 190 widens the label to 190, while a hint of 150 leaves it at 173; the left edge
    // and height stay.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    return label;
}

} // namespace DialogLook
