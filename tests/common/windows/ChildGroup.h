// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QProcess>

namespace ChildRun {

// The children the Windows tests run start nothing of their own (no session bus), and
// the child alone is ended when it outlives its wait: nothing to group.
inline void StartGroup(QProcess &) {}

inline void EndGroup(QProcess &child) {
    child.kill();
}

} // namespace ChildRun
