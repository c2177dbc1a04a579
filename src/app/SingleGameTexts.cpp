// Quintaro - a dice game. MIT licence, see LICENSE.
// What a start tells the player while it waits for the game that holds its folder, and
// when it gives up: the same words on every system.
#include "SingleGame.h"

#include "SingleGameWait.h"

QString TSingleGame::WaitingText() const {
    const QString holder = Holder();
    return holder.isEmpty()
               ? QStringLiteral("Waiting for the game in the folder %1 to answer…").arg(Folder)
               : QStringLiteral("Waiting for the game in the folder %1 (%2) to answer…")
                     .arg(Folder, holder);
}

QString TSingleGame::UnheardText() const {
    const QString holder = Holder();
    if (RequestTaken) {
        return QStringLiteral(
                   "The game in the folder %1 (%2) has not answered for %3 seconds: it is busy "
                   "or has stopped, so this start ends. The game comes to the front when it "
                   "answers; if it does not, end that process and start the game again")
            .arg(Folder, holder.isEmpty() ? QStringLiteral("its process is not known") : holder)
            .arg(SingleGameWait::kGiveUpMs / 1000);
    }
    if (!holder.isEmpty()) {
        return QStringLiteral("The folder %1 is in use by %2, which cannot be reached, so this "
                              "start ends. If that is a game of Quintaro, bring it to the front "
                              "yourself; otherwise close that program, or end that process, and "
                              "start the game again")
            .arg(Folder, holder);
    }
    return QStringLiteral("The folder %1 is in use by a program that cannot be seen from here, "
                          "perhaps a game on another computer that shares the folder, so this "
                          "start ends. Close that game and start this one again")
        .arg(Folder);
}
