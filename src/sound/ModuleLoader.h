// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "AudioModule.h"

#include <QString>

// The sound module's entry points. The module is loaded once, at the first cue that
// is opened, and never unloaded.
struct TAudioModule {
    QuintaroAudioNewFn New = nullptr;
    QuintaroAudioPlayFn Play = nullptr;
    QuintaroAudioFreeFn Free = nullptr;
};

// The sound module beside the program, loaded by its full path with every symbol bound at
// once, its interface version checked before anything else of it is called. Raises
// EMCIDeviceError for cueFile, naming the module and the loader's reason, when it cannot
// be loaded, lacks an entry point or is of another interface version. A failure is not
// remembered: the next cue tries again.
const TAudioModule &LoadAudioModule(const QString &cueFile);
