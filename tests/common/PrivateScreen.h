// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "XSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

// A private X screen of a chosen size for one measurement, with a window manager on it
// when asked, and a way to re-run the test's own program on it as a child that measures
// and reports on its standard output. The windows' look and places depend on the platform
// theme and the screen, which a Qt program fixes when it starts, hence the child.
class TPrivateScreen {
public:
    TPrivateScreen() = default;
    ~TPrivateScreen() {
        Stop(Manager);
        Stop(Server);
    }
    TPrivateScreen(const TPrivateScreen &) = delete;
    TPrivateScreen &operator=(const TPrivateScreen &) = delete;

    // Size as "1366x768". False with the reason in `error`.
    bool Start(const QString &size, bool windowManager, QString *error) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            *error = QStringLiteral("Xvfb is not installed");
            return false;
        }
        DieWithParent(Server);
        Server.start(xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), size + QStringLiteral("x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        while (!number.contains('\n') && Server.waitForReadyRead(20000)) {
            number += Server.readAllStandardOutput();
        }
        number = number.trimmed();
        if (number.isEmpty()) {
            *error = QStringLiteral("Xvfb named no display: ") +
                     QString::fromLocal8Bit(Server.readAllStandardError());
            return false;
        }
        Name = QLatin1Char(':') + QString::fromLatin1(number);
        if (!windowManager) {
            return true;
        }
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) {
            *error = QStringLiteral("openbox is not installed");
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), Name);
        Manager.setProcessEnvironment(env);
        Manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        DieWithParent(Manager);
        Manager.start(openbox, {QStringLiteral("--sm-disable")});
        if (!Manager.waitForStarted(10000) || !WaitForManager(20000)) {
            *error = QStringLiteral("openbox did not take the screen");
            return false;
        }
        return true;
    }

    QString Display() const { return Name; }

    // Runs this test program again with `arguments` on this screen (xcb platform, the extra
    // environment added), inside a session bus of its own when one can be made. Returns
    // its standard output; the exit code goes to `exitCode` (-1 when it did not finish).
    QByteArray RunChild(const QStringList &arguments, const QProcessEnvironment &extra,
                        int *exitCode, int timeoutMs = 120000) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), Name);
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
    static void Stop(QProcess &process) {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }

    // A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root.
    bool WaitForManager(int timeoutMs) const {
        xcb_connection_t *connection = xcb_connect(Name.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const char *name = "_NET_SUPPORTING_WM_CHECK";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(
                connection,
                xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        bool found = false;
        const QDeadlineTimer deadline(timeoutMs);
        while (atom && !found && !deadline.hasExpired()) {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                xcb_get_property_reply(
                    connection,
                    xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                    nullptr),
                &std::free);
            found = reply && xcb_get_property_value_length(reply.get()) > 0;
            if (!found) {
                QThread::msleep(50);
            }
        }
        xcb_disconnect(connection);
        // Give it a moment to finish setting up after it has announced itself.
        QThread::msleep(200);
        return found;
    }

    QProcess Server;
    QProcess Manager;
    QString Name;
};
