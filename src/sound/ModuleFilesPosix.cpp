// Quintaro - a dice game. MIT licence, see LICENSE.
// The sound module's loader on POSIX systems: dlopen and dlsym.
#include "ModuleFiles.h"

#include <QFile>

#include <dlfcn.h>

namespace ModuleFiles {
namespace {

QString LoaderError() {
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown reason");
}

} // namespace

THandle Open(const QString &path, QString *why) {
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *why = LoaderError();
    }
    return handle;
}

QFunctionPointer Entry(THandle module, const char *name, QString *why) {
    dlerror();
    const auto entry = reinterpret_cast<QFunctionPointer>(dlsym(module, name));
    if (!entry) {
        *why = LoaderError();
    }
    return entry;
}

} // namespace ModuleFiles
