// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "ChildRun.h"
#include "XSession.h"

#include <QProcessEnvironment>
#include <QString>

// A private X screen of a chosen size for one measurement, with a window manager on it
// when asked, on which the test's own program runs again as a child that measures and
// reports (ChildRun). The windows' look and places depend on the platform theme and the
// screen, which a Qt program fixes when it starts, hence the child.
class TPrivateScreen {
public:
    // Size as "1366x768". False with the reason in `error`.
    bool Start(const QString &size, bool windowManager, QString *error) {
        return Server.Start(error, size, windowManager);
    }

    QString Display() const { return Server.Display(); }

    // This test program run again on this screen (xcb platform, inside a session bus of
    // its own), with this program's environment and `extra` added.
    ChildRun::TChild Child(const QProcessEnvironment &extra = {}) const {
        ChildRun::TChild child;
        child.Env.insert(QStringLiteral("DISPLAY"), Server.Display());
        child.Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.Env.insert(extra);
        child.SessionBus = true;
        return child;
    }

private:
    TXvfb Server;
};
