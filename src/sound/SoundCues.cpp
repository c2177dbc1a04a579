// Quintaro - a dice game. MIT licence, see LICENSE.
#include "SoundCues.h"

#include "ErrorBox.h"

#include <QAction>

// Turns a cue into a wave file's path and plays it through one media player while sound is on. The
// finder is shared by all objects here, the on/off state is each object's own.
TSoundCues::TSoundCues(QObject *parent)
    : QObject(parent), mpPlayer(new TMediaPlayer(this)),
      miToggleSound(new QAction(QStringLiteral("Turn Off"), this)) {
    miToggleSound->setObjectName(QStringLiteral("miToggleSound"));
    ErrorBox::Connect(miToggleSound, &QAction::triggered, this, &TSoundCues::miToggleSoundClick);
}

namespace {

TCueFinder Finder = nullptr;

QString Found(const QString &name) {
    return Finder ? Finder(name) : name;
}

} // namespace

void SetCueFinder(TCueFinder find) {
    Finder = find;
}

QString CueFileName(TCue cue) {
    switch (cue) {
    case TCue::Roll:
        return Found(QStringLiteral("dice.wav"));
    case TCue::Score:
        return Found(QStringLiteral("ding.wav"));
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
    // Open reads the name set here and Play queues the sound Open left, so an Open that throws
    // queues nothing.
    mpPlayer->SetFileName(fileName);
    mpPlayer->Open();
    mpPlayer->Play();
}

void TSoundCues::miToggleSoundClick() {
    // Flipped first, as the text names the next click's effect; cues already queued still play.
    On = !On;
    miToggleSound->setText(On ? QStringLiteral("Turn Off") : QStringLiteral("Turn On"));
}
