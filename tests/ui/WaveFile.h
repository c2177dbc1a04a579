// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstdint>

// Test cues: RIFF/WAVE files written byte by byte, so that a test can also build the
// broken ones it needs.
namespace WaveFile {

inline void Put16(QByteArray &out, std::uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void Put32(QByteArray &out, std::uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A whole file: RIFF header, a 16-byte fmt chunk with the given format tag, a data chunk.
inline QByteArray Build(const QByteArray &samples, std::uint16_t formatTag = 1,
                        std::uint16_t channels = 1, std::uint32_t rate = 44100,
                        std::uint16_t bits = 16) {
    QByteArray out("RIFF");
    Put32(out, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + samples.size()));
    out.append("WAVEfmt ");
    Put32(out, 16);
    Put16(out, formatTag);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * (bits / 8));
    Put16(out, static_cast<std::uint16_t>(channels * (bits / 8)));
    Put16(out, bits);
    out.append("data");
    Put32(out, static_cast<std::uint32_t>(samples.size()));
    out.append(samples);
    return out;
}

// A sine tone, 16-bit mono, at half of full scale.
inline QByteArray Tone(double hz, int milliseconds, int rate = 44100) {
    QByteArray samples;
    const int count = rate * milliseconds / 1000;
    for (int i = 0; i < count; ++i) {
        const double v = 0.5 * std::sin(2.0 * M_PI * hz * i / rate);
        Put16(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)));
    }
    return Build(samples);
}

inline bool Write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace WaveFile
