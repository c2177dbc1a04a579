// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "XSession.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// A private X screen of a chosen size for one measurement, with a window manager on it
// when asked, and a way to re-run the test's own program on it as a child that measures
// and reports on its standard output. The windows' look and places depend on the platform
// theme and the screen, which a Qt program fixes when it starts, hence the child.
class TPrivateScreen {
public:
    // Size as "1366x768". False with the reason in `error`.
    bool Start(const QString &size, bool windowManager, QString *error) {
        return Server.Start(error, size, windowManager);
    }

    QString Display() const { return Server.Display(); }

    // Runs this test program again with `arguments` on this screen (xcb platform, the extra
    // environment added), inside a session bus of its own when one can be made. Returns
    // its standard output; the exit code goes to `exitCode` (-1 when it did not finish).
    QByteArray RunChild(const QStringList &arguments, const QProcessEnvironment &extra,
                        int *exitCode, int timeoutMs = 120000) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), Server.Display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const QString &key : extra.keys()) {
            env.insert(key, extra.value(key));
        }
        return RunSelf(arguments, env, exitCode, timeoutMs);
    }

    // The same without a screen: the child keeps the test's own platform.
    static QByteArray RunSelf(const QStringList &arguments, const QProcessEnvironment &env,
                              int *exitCode, int timeoutMs = 120000) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A group of its own, so that a child that hangs goes with everything it started
        // (the session bus and what the bus started), none of which may keep the test's
        // output open; and gone with the test, should the test itself die.
        child.setChildProcessModifier([] {
            setsid();
            prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        const QString self = QCoreApplication::applicationFilePath();
        // Without a session bus each Qt program on X starts one of its own and leaves it.
        const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        if (!session.isEmpty() &&
            env.value(QStringLiteral("QT_QPA_PLATFORM")) == QLatin1String("xcb")) {
            child.start(session, QStringList{QStringLiteral("--"), self} + arguments);
        } else {
            child.start(self, arguments);
        }
        *exitCode = -1;
        if (!child.waitForStarted(10000)) {
            return {};
        }
        if (!child.waitForFinished(timeoutMs)) {
            ::kill(-static_cast<pid_t>(child.processId()), SIGKILL);
            child.waitForFinished(5000);
            return child.readAllStandardOutput();
        }
        if (child.exitStatus() == QProcess::NormalExit) {
            *exitCode = child.exitCode();
        }
        return child.readAllStandardOutput();
    }

private:
    TXvfb Server;
};
