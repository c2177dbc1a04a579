// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "MediaPlayer.h"

#include <QObject>
#include <QString>

class QAction;

// The game's cues, by the event they mark; the sound unit knows their files.
enum class TCue { Roll, Score };

// The path to read a cue's wave file of this name ("dice.wav") from; the current
// folder until the start-up sets where the game's data files are found.
using TCueFinder = QString (*)(const QString &name);
void SetCueFinder(TCueFinder find);
// The wave file of a cue, as the finder finds "dice.wav" or "ding.wav".
QString CueFileName(TCue cue);

// The two cues and the Sound menu's toggle. PlayCue does nothing while sound is off.
class TSoundCues : public QObject {
    Q_OBJECT
public:
    explicit TSoundCues(QObject *parent = nullptr);

    bool SoundOn() const { return On; }
    void PlayCue(TCue cue);                // throws EMCIDeviceError
    void PlayCue(const QString &fileName); // throws EMCIDeviceError
    // Flips sound; the menu item then reads "Turn On" or "Turn Off".
    void miToggleSoundClick();
    QAction *ToggleAction() const { return miToggleSound; }

private:
    bool On = true;
    TMediaPlayer *mpPlayer;
    QAction *miToggleSound;
};
