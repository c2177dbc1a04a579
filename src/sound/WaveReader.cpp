// Quintaro - a dice game. MIT licence, see LICENSE.
#include "WaveReader.h"

#include "SoundError.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Each byte goes through unsigned char first, because plain char may be signed and a byte of 0x80
// or more would then spill ones into the high half. The bytes 44 AC (hex) give 0xAC44, or 44100.
std::uint16_t U16(const char *p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      (static_cast<unsigned char>(p[1]) << 8));
}

std::uint32_t U32(const char *p) {
    return static_cast<std::uint32_t>(U16(p)) | (static_cast<std::uint32_t>(U16(p + 2)) << 16);
}

} // namespace

// Walks the chunks after the 12-byte header and returns at the first data chunk, so later chunks
// are not looked at. Every other way out raises EMCIDeviceError, which is why TMediaPlayer::Open
// keeps only sounds that parsed.
TWave ParseWave(const QString &fileName, const QByteArray &bytes) {
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        RaiseSoundError(fileName, QStringLiteral("it is not a wave file"));
    }
    bool haveFormat = false;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    qsizetype pos = 12;
    // A chunk header takes 8 bytes. Requiring all of them keeps the reads below in bounds and
    // means available is never negative; a shorter remainder ends the walk.
    while (pos + 8 <= size) {
        const char *chunk = data + pos;
        const std::uint32_t chunkSize = U32(chunk + 4);
        const qsizetype body = pos + 8;
        const qsizetype available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || available < 16) {
                RaiseSoundError(
                    fileName, QStringLiteral("the wave file is damaged (its format is cut short)"));
            }
            std::uint16_t tag = U16(data + body);
            channels = U16(data + body + 2);
            rate = U32(data + body + 4);
            bits = U16(data + body + 14);
            // The extensible header names the real format in the first two bytes of
            // its sub-format.
            if (tag == kFormatExtensible && chunkSize >= 26 && available >= 26) {
                // An extensible header too short to hold these bytes keeps its own tag and is
                // refused below as format 65534.
                tag = U16(data + body + 24);
            }
            if (tag != kFormatPcm) {
                RaiseSoundError(fileName,
                                QStringLiteral("its sound is not plain PCM (format %1)").arg(tag));
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                RaiseSoundError(fileName,
                                QStringLiteral("the wave file is damaged (sound before format)"));
            }
            // This check and the next also keep the frame size below from being zero, which the
            // remainder is taken by.
            if (bits != 8 && bits != 16 && bits != 32) {
                RaiseSoundError(fileName,
                                QStringLiteral("%1-bit samples cannot be played").arg(bits));
            }
            if (channels == 0 || rate == 0) {
                RaiseSoundError(fileName,
                                QStringLiteral("the wave file is damaged (no channels or rate)"));
            }
            if (rate > std::uint32_t(std::numeric_limits<int>::max())) {
                RaiseSoundError(fileName,
                                QStringLiteral("the wave file is damaged (rate %1)").arg(rate));
            }
            TWave wave;
            wave.Channels = channels;
            wave.Rate = static_cast<int>(rate);
            wave.Bits = bits;
            // A writer that streamed the file may leave the size too large: play what is
            // there, in whole frames.
            qsizetype length = qMin<qsizetype>(chunkSize, available);
            const qsizetype frame = qsizetype(channels) * (bits / 8);
            // With 16-bit stereo a frame is 4 bytes, so 43 bytes there become 40. Less than one
            // frame leaves an empty sound, which is returned without an error.
            length -= length % frame;
            wave.Samples = bytes.mid(body, length);
            return wave;
        }
        // Chunks are padded to an even length that their size leaves out: a 5-byte chunk with its
        // body at 20 is followed by one at 26.
        pos = body + chunkSize + (chunkSize & 1);
    }
    RaiseSoundError(fileName, haveFormat ? QStringLiteral("the wave file holds no sound")
                                         : QStringLiteral("the wave file is damaged (no format)"));
}

TWave ReadWave(const QString &fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) {
        RaiseSoundError(fileName, QStringLiteral("the file does not exist"));
    }
    QFile file(fileName);
    // A folder is caught before open is tried, so the message gives that reason and not the file's
    // error string.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        RaiseSoundError(fileName, QStringLiteral("the file cannot be read (%1)")
                                      .arg(info.isDir() ? QStringLiteral("it is a folder")
                                                        : file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure. Without this check a partly read file
    // could pass as a shorter sound, since ParseWave accepts a data chunk that is cut short.
    if (file.error() != QFileDevice::NoError) {
        RaiseSoundError(fileName,
                        QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    }
    return ParseWave(fileName, bytes);
}
