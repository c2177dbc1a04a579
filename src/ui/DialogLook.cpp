// Quintaro - a dice game. MIT licence, see LICENSE.
#include "DialogLook.h"
#include "AppIcon.h"

#include <QDialog>
#include <QPalette>
#include <QStringList>

namespace DialogLook {

QFont Font(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    return font;
}

void SetUp(QDialog &dialog, const QString &objectName, const QString &caption, int width,
           int height) {
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(caption);
    dialog.setWindowIcon(AppIcon::Icon());
    dialog.setFixedSize(width, height);
    QPalette pal = dialog.palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    dialog.setPalette(pal);
    dialog.setAutoFillBackground(true);
    dialog.setFont(Font(11));
}

} // namespace DialogLook
