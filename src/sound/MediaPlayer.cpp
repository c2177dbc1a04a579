// Quintaro - a dice game. MIT licence, see LICENSE.
#include "MediaPlayer.h"

#include "AudioModule.h"
#include "ModuleLoader.h"
#include "WaveReader.h"

#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QVector>

#include <cstddef>
#include <memory>
#include <utility>

// The cue that is open, the sounds of the files opened so far, and the module's output.
// The output is made at the first Play so that nothing talks to the audio system before
// a cue; its own thread plays the cues and lets go of the device once they have played
// out.
struct TMediaPlayer::TImpl {
    // By the file's absolute path, so that a change of the current folder cannot give one
    // file's sound to another.
    QHash<QString, std::shared_ptr<const TWave>> Waves;
    std::shared_ptr<const TWave> Wave;    // of the open cue
    const TAudioModule *Module = nullptr; // set by the first Open that succeeds
    QuintaroAudioOut *Out = nullptr;      // owned; freed through Module
    // Played, not yet handed over: the hand-over waits for the event loop, after the
    // frame that the event which asked for the cue has drawn. The output's thread then
    // starts the audio library, whose loading of the sound server's libraries would
    // otherwise compete with that frame.
    QVector<std::shared_ptr<const TWave>> Pending;
    QTimer HandOver; // single shot
};

TMediaPlayer::TMediaPlayer(QObject *parent) : QObject(parent), Impl(std::make_unique<TImpl>()) {
    Impl->HandOver.setSingleShot(true);
    connect(&Impl->HandOver, &QTimer::timeout, this, &TMediaPlayer::HandOver);
}

TMediaPlayer::~TMediaPlayer() {
    if (Impl->Out) {
        Impl->Module->Free(Impl->Out);
    }
}

void TMediaPlayer::Open() {
    Close();
    const QString key = QFileInfo(FileName).absoluteFilePath();
    const auto known = Impl->Waves.constFind(key);
    if (known != Impl->Waves.constEnd()) {
        Impl->Wave = known.value();
        return;
    }
    auto wave = std::make_shared<const TWave>(ReadWave(FileName));
    // Loading the module talks to no sound server; that waits for the output's thread.
    Impl->Module = &LoadAudioModule(FileName);
    Impl->Waves.insert(key, wave);
    Impl->Wave = std::move(wave);
}

void TMediaPlayer::Play() {
    if (!Impl->Wave) {
        return;
    }
    Impl->Pending.append(Impl->Wave);
    if (!Impl->HandOver.isActive()) {
        Impl->HandOver.start(0);
    }
}

void TMediaPlayer::HandOver() {
    const QVector<std::shared_ptr<const TWave>> pending = std::exchange(Impl->Pending, {});
    if (!Impl->Out) {
        Impl->Out = Impl->Module->New();
        if (!Impl->Out) {
            return;
        }
    }
    for (const std::shared_ptr<const TWave> &wave : pending) {
        Impl->Module->Play(Impl->Out, wave->Channels, wave->Rate, wave->Bits,
                           wave->Samples.constData(), static_cast<size_t>(wave->Samples.size()));
    }
}

void TMediaPlayer::Close() {
    Impl->Wave.reset();
}
