// Quintaro - a dice game. MIT licence, see LICENSE.
#include "AppIcon.h"

#include <QFile>
#include <QString>

namespace AppIcon {
namespace {

const QString kPicture16 = QStringLiteral(":/quintaro/icon16.png");
const QString kPicture32 = QStringLiteral(":/quintaro/icon32.png");

} // namespace

// A build without the generated pictures still runs; its windows then carry no icon.
QIcon Icon() {
    QIcon icon;
    if (QFile::exists(kPicture16)) {
        icon.addFile(kPicture16, QSize(16, 16));
    }
    if (QFile::exists(kPicture32)) {
        icon.addFile(kPicture32, QSize(32, 32));
    }
    return icon;
}

QPixmap Picture32() {
    QPixmap picture;
    if (QFile::exists(kPicture32)) {
        picture.load(kPicture32);
    }
    return picture;
}

} // namespace AppIcon
