// Quintaro - a dice game. MIT licence, see LICENSE.
#include "SoundError.h"

#include <QByteArray>

void RaiseSoundError(const QString &fileName, const QString &why) {
    throw EMCIDeviceError(QStringLiteral("Cannot play the sound \"%1\": %2")
                              .arg(fileName, why)
                              .toLocal8Bit()
                              .toStdString());
}
