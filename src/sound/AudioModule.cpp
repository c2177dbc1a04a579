// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The sound module quintaro_audio: plays the cues' samples through Qt Multimedia. The
// game loads it at the first cue (see AudioModule.h), so start-up never loads Qt
// Multimedia or the sound server's client libraries.
#include "AudioModule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>

#include <limits>
#include <memory>
#include <type_traits>

struct QuintaroAudioOut {
    // The sink goes before the buffer it reads.
    QBuffer Samples;
    std::unique_ptr<QAudioSink> Sink;

    void Stop() {
        if (Sink) {
            Sink->stop();
            Sink.reset();
        }
        Samples.close();
    }
};

namespace {

QAudioFormat::SampleFormat SampleFormat(int bits) {
    switch (bits) {
    case 8:
        return QAudioFormat::UInt8;
    case 16:
        return QAudioFormat::Int16;
    case 32:
        return QAudioFormat::Int32;
    default:
        return QAudioFormat::Unknown;
    }
}

} // namespace

// No exception may leave these functions: the caller is C, as far as this side knows.
extern "C" {

Q_DECL_EXPORT int quintaro_audio_version(void) {
    return QUINTARO_AUDIO_VERSION;
}

Q_DECL_EXPORT QuintaroAudioOut *quintaro_audio_new(void) {
    try {
        return new QuintaroAudioOut;
    } catch (...) {
        return nullptr;
    }
}

Q_DECL_EXPORT void quintaro_audio_start(QuintaroAudioOut *out, int channels, int rate, int bits,
                                        const void *samples, size_t bytes) {
    if (!out) {
        return;
    }
    try {
        out->Stop();
        const QAudioFormat::SampleFormat sampleFormat = SampleFormat(bits);
        if (sampleFormat == QAudioFormat::Unknown || channels <= 0 || rate <= 0 ||
            (bytes > 0 && !samples) || bytes > size_t(std::numeric_limits<qsizetype>::max())) {
            return;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            return; // no audio device: the cue plays nothing, and that is no error
        }
        out->Samples.setData(static_cast<const char *>(samples), static_cast<qsizetype>(bytes));
        if (!out->Samples.open(QIODevice::ReadOnly)) {
            return;
        }
        QAudioFormat format;
        format.setChannelCount(channels);
        format.setSampleRate(rate);
        format.setSampleFormat(sampleFormat);
        // Pull mode: the sink reads the buffer as it plays, so this returns at once.
        out->Sink = std::make_unique<QAudioSink>(device, format);
        out->Sink->start(&out->Samples);
    } catch (...) {
        // Playback that cannot be started is not reported: the game goes on.
    }
}

Q_DECL_EXPORT void quintaro_audio_stop(QuintaroAudioOut *out) {
    if (out) {
        out->Stop();
    }
}

Q_DECL_EXPORT void quintaro_audio_free(QuintaroAudioOut *out) {
    if (out) {
        out->Stop();
        delete out;
    }
}

} // extern "C"

// The functions are what the header's pointer types say, so the game's calls match them.
static_assert(std::is_same_v<decltype(&quintaro_audio_version), QuintaroAudioVersionFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_new), QuintaroAudioNewFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_start), QuintaroAudioStartFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_stop), QuintaroAudioStopFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_free), QuintaroAudioFreeFn>);
