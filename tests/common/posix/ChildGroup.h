// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace ChildRun {

// A group of its own, so that a child that hangs goes with everything it started (a
// session bus and what the bus started), none of which may keep the test's output
// open; and gone with the test, should the test itself die.
inline void StartGroup(QProcess &child) {
    child.setChildProcessModifier([] {
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

// Ends the child's group, the child and all it started.
inline void EndGroup(QProcess &child) {
    ::kill(-static_cast<pid_t>(child.processId()), SIGKILL);
}

} // namespace ChildRun
