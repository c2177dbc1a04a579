// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The module quintaro_audio: the cues' audio output through Qt Multimedia. It is loaded
// by the sound cues at the first cue, so that the program itself does not link Qt
// Multimedia and start-up never loads it.
#include "SoundCues.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <memory>

namespace {

class TAudioOut : public IAudioOut {
public:
    void Start(const TSampleFormat &format, QIODevice *source) override {
        Stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            return; // no audio device: the cue plays nothing, and that is no error
        }
        source->close();
        if (!source->open(QIODevice::ReadOnly)) {
            return;
        }
        QAudioFormat audioFormat;
        audioFormat.setChannelCount(format.Channels);
        audioFormat.setSampleRate(format.Rate);
        audioFormat.setSampleFormat(format.Bits == 8    ? QAudioFormat::UInt8
                                    : format.Bits == 16 ? QAudioFormat::Int16
                                                        : QAudioFormat::Int32);
        Sink = std::make_unique<QAudioSink>(device, audioFormat);
        Sink->start(source);
    }

    void Stop() override {
        if (Sink) {
            Sink->stop();
            Sink.reset();
        }
    }

    ~TAudioOut() override { Stop(); }

private:
    std::unique_ptr<QAudioSink> Sink;
};

} // namespace

extern "C" Q_DECL_EXPORT IAudioOut *QuintaroMakeAudioOut() {
    return new TAudioOut;
}
