// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "SoundError.h"

#include <QObject>
#include <QString>

#include <memory>

// Plays wave files in the background. Open reads the file synchronously; Play hands its
// sound to the output and returns at once, never waiting on the audio library or the
// sound server. A cue is always heard whole: one that still sounds when the next is
// played is mixed with it, not cut off. Nothing touches the audio system before the
// first Play. A cue played is handed to the output from the event loop, once the
// event that asked for it has been dealt with.
// A file is read and checked at its first Open only: once it has opened, its sound is
// kept and played at every later Open of the same file, even when the file has since
// gone or changed, so a cue heard once never turns into an error later in the game. A
// file that could not be opened is tried afresh at every Open.
// The audio output is the sound module beside the program (AudioModule.h), loaded by the
// first Open that reads a good file; a module that cannot be loaded makes every Open
// raise EMCIDeviceError with the module's path and the loader's reason. The module's own
// thread plays the cues and, once they have played out, pauses the device (or closes
// it), so an idle game keeps neither itself nor the sound server awake.
class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject *parent = nullptr);
    ~TMediaPlayer() override;

    void SetFileName(const QString &fileName) { FileName = fileName; }
    void Open();  // throws EMCIDeviceError
    void Play();  // never throws; a machine without audio plays nothing
    void Close(); // lets go of the open file; what plays plays on

private:
    void HandOver();

    struct TImpl;
    std::unique_ptr<TImpl> Impl;
    QString FileName;
};
