// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The one way the tests find a control: by its name in the game where it carries one,
// else by its kind (the one `fits` picks; without `fits`, the only one of that kind), so
// that a test does not depend on accessors of the window.
namespace Controls {

template <typename T>
T *Find(const QObject &root, const QString &name, const std::function<bool(T *)> &fits = {}) {
    if (T *found = root.findChild<T *>(name)) {
        return found;
    }
    const QList<T *> all = root.findChildren<T *>();
    if (!fits) {
        return all.size() == 1 ? all.front() : nullptr;
    }
    for (T *each : all) {
        if (fits(each)) {
            return each;
        }
    }
    return nullptr;
}

} // namespace Controls
