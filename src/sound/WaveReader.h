// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QByteArray>
#include <QString>

// A RIFF/WAVE file of uncompressed PCM: the sample format and the sample bytes.
struct TWave {
    int Channels = 0;
    int Rate = 0;
    int Bits = 0; // 8 (unsigned), 16 or 32
    QByteArray Samples;
};

// The sound of a wave file's bytes; raises EMCIDeviceError naming fileName when they are
// no RIFF/WAVE file of 8-, 16- or 32-bit PCM, or are damaged. A data chunk longer than
// the file gives what is there, in whole frames.
TWave ParseWave(const QString &fileName, const QByteArray &bytes);

// Reads the file whole and parses it; raises EMCIDeviceError when it does not exist,
// cannot be read or is no wave file it can play.
TWave ReadWave(const QString &fileName);
