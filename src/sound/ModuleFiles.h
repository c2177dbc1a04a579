// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QString>
#include <QtGlobal>

// The system's loader of shared libraries, as the sound module's loader needs it.
namespace ModuleFiles {

using THandle = void *;

// The library by its exact path, every symbol bound at once, so that one built against
// other libraries fails here, with the loader's words; null with the reason in why.
THandle Open(const QString &path, QString *why);
// The entry point of that name; null with the reason in why.
QFunctionPointer Entry(THandle module, const char *name, QString *why);

} // namespace ModuleFiles
