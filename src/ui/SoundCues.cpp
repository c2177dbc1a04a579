// Quintaro - a dice game. MIT licence, see LICENSE.
#include "SoundCues.h"

#include <QAction>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t U16(const char *p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      (static_cast<unsigned char>(p[1]) << 8));
}

std::uint32_t U32(const char *p) {
    return static_cast<std::uint32_t>(U16(p)) | (static_cast<std::uint32_t>(U16(p + 2)) << 16);
}

[[noreturn]] void Fail(const QString &fileName, const QString &why) {
    throw EMCIDeviceError(QStringLiteral("Cannot play the sound \"%1\": %2")
                              .arg(fileName, why)
                              .toLocal8Bit()
                              .toStdString());
}

// A RIFF/WAVE file of uncompressed PCM: the sample format and the sample bytes.
struct TWave {
    QAudioFormat Format;
    QByteArray Samples;
};

TWave ParseWave(const QString &fileName, const QByteArray &bytes) {
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        Fail(fileName, QStringLiteral("it is not a wave file"));
    }
    bool haveFormat = false;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    qsizetype pos = 12;
    while (pos + 8 <= size) {
        const char *chunk = data + pos;
        const std::uint32_t chunkSize = U32(chunk + 4);
        const qsizetype body = pos + 8;
        const qsizetype available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || available < 16) {
                Fail(fileName,
                     QStringLiteral("the wave file is damaged (its format is cut short)"));
            }
            std::uint16_t tag = U16(data + body);
            channels = U16(data + body + 2);
            rate = U32(data + body + 4);
            bits = U16(data + body + 14);
            // The extensible header names the real format in the first two bytes of
            // its sub-format.
            if (tag == kFormatExtensible && chunkSize >= 26 && available >= 26) {
                tag = U16(data + body + 24);
            }
            if (tag != kFormatPcm) {
                Fail(fileName, QStringLiteral("its sound is not plain PCM (format %1)").arg(tag));
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                Fail(fileName, QStringLiteral("the wave file is damaged (sound before format)"));
            }
            QAudioFormat::SampleFormat sampleFormat = QAudioFormat::Unknown;
            switch (bits) {
            case 8:
                sampleFormat = QAudioFormat::UInt8;
                break;
            case 16:
                sampleFormat = QAudioFormat::Int16;
                break;
            case 32:
                sampleFormat = QAudioFormat::Int32;
                break;
            default:
                Fail(fileName, QStringLiteral("%1-bit samples cannot be played").arg(bits));
            }
            if (channels == 0 || rate == 0) {
                Fail(fileName, QStringLiteral("the wave file is damaged (no channels or rate)"));
            }
            TWave wave;
            wave.Format.setChannelCount(channels);
            wave.Format.setSampleRate(static_cast<int>(rate));
            wave.Format.setSampleFormat(sampleFormat);
            // A writer that streamed the file may leave the size too large: play what is
            // there, in whole frames.
            qsizetype length = qMin<qsizetype>(chunkSize, available);
            const qsizetype frame = qsizetype(channels) * (bits / 8);
            length -= length % frame;
            wave.Samples = bytes.mid(body, length);
            return wave;
        }
        pos = body + chunkSize + (chunkSize & 1);
    }
    Fail(fileName, haveFormat ? QStringLiteral("the wave file holds no sound")
                              : QStringLiteral("the wave file is damaged (no format)"));
}

} // namespace

// The decoded cue and, once it has been played, the sink that plays it. The sink is
// made at the first Play so that nothing talks to the audio system before a cue.
struct TMediaPlayer::TImpl {
    QAudioFormat Format;
    std::unique_ptr<QBuffer> Buffer; // set while a cue is open

    std::unique_ptr<QAudioSink> Sink;
};

TMediaPlayer::TMediaPlayer(QObject *parent) : QObject(parent), Impl(std::make_unique<TImpl>()) {}

TMediaPlayer::~TMediaPlayer() {
    Close();
}

void TMediaPlayer::Open() {
    Close();
    const QFileInfo info(FileName);
    if (!info.exists()) {
        Fail(FileName, QStringLiteral("the file does not exist"));
    }
    QFile file(FileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        Fail(FileName,
             QStringLiteral("the file cannot be read (%1)")
                 .arg(info.isDir() ? QStringLiteral("it is a folder") : file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Fail(FileName, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    }
    TWave wave = ParseWave(FileName, bytes);
    Impl->Format = wave.Format;
    Impl->Buffer = std::make_unique<QBuffer>();
    Impl->Buffer->setData(wave.Samples);
}

void TMediaPlayer::Play() {
    if (!Impl->Buffer) {
        return;
    }
    if (Impl->Sink) {
        Impl->Sink->stop();
        Impl->Sink.reset();
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return; // no audio device: the cue plays nothing, and that is no error
    }
    Impl->Buffer->close();
    if (!Impl->Buffer->open(QIODevice::ReadOnly)) {
        return;
    }
    // Pull mode: the sink reads the buffer as it plays, so this returns at once.
    Impl->Sink = std::make_unique<QAudioSink>(device, Impl->Format);
    Impl->Sink->start(Impl->Buffer.get());
}

void TMediaPlayer::Close() {
    if (Impl->Sink) {
        Impl->Sink->stop();
        Impl->Sink.reset();
    }
    Impl->Buffer.reset();
}

TSoundCues::TSoundCues(QObject *parent)
    : QObject(parent), mpPlayer(new TMediaPlayer(this)),
      miToggleSound(new QAction(QStringLiteral("Turn Off"), this)) {
    connect(miToggleSound, &QAction::triggered, this, &TSoundCues::miToggleSoundClick);
}

QString CueFileName(TCue cue) {
    switch (cue) {
    case TCue::Roll:
        return QStringLiteral("dice.wav");
    case TCue::Score:
        return QStringLiteral("ding.wav");
    }
    return QString();
}

void TSoundCues::PlayCue(TCue cue) {
    PlayCue(CueFileName(cue));
}

void TSoundCues::PlayCue(const QString &fileName) {
    if (!On) {
        return;
    }
    mpPlayer->SetWait(false);
    mpPlayer->SetFileName(fileName);
    mpPlayer->Open();
    mpPlayer->Play();
}

void TSoundCues::miToggleSoundClick() {
    On = !On;
    miToggleSound->setText(On ? QStringLiteral("Turn Off") : QStringLiteral("Turn On"));
}
