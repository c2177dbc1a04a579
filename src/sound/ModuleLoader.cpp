// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ModuleLoader.h"

#include "ModuleFiles.h"
#include "SoundError.h"

#include <QCoreApplication>
#include <QDir>

// Loads the module or raises the cue's error, naming the module and the loader's
// reason: a cue that cannot be heard is never lost without a word. A failure is not
// remembered, so every cue tries again, as it does for a missing wave file. This runs
// on the caller's thread, since its failure refuses the cue there and then; it maps the
// module and the audio libraries it links, and no more: the module opens its device on
// its own thread.
const TAudioModule &LoadAudioModule(const QString &cueFile) {
    static TAudioModule module;
    static bool loaded = false;
    if (loaded) {
        return module;
    }
    // Beside the program, wherever it was started from: not the current folder, which
    // holds the player's files, and not the loader's search path.
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral(QUINTARO_AUDIO_MODULE));
    const QString shown = QDir::toNativeSeparators(path);
    QString why;
    // Never closed: the audio library keeps globals of its own until the process ends,
    // and the module may still be playing when the game ends.
    const ModuleFiles::THandle handle = ModuleFiles::Open(path, &why);
    if (!handle) {
        // The loader's text begins with the path, which the message names already.
        const QString lead = path + QStringLiteral(": ");
        if (why.startsWith(lead)) {
            why.remove(0, lead.size());
        }
        RaiseSoundError(
            cueFile,
            QStringLiteral("the sound module \"%1\" cannot be loaded (%2)").arg(shown, why));
    }
    const auto resolve = [&](const char *name) {
        const QFunctionPointer entry = ModuleFiles::Entry(handle, name, &why);
        if (!entry) {
            RaiseSoundError(cueFile,
                            QStringLiteral("the sound module \"%1\" has no entry point %2 (%3)")
                                .arg(shown, QLatin1String(name), why));
        }
        return entry;
    };
    // The version first: nothing else is called in a module built for another interface.
    const auto version =
        reinterpret_cast<QuintaroAudioVersionFn>(resolve(QUINTARO_AUDIO_VERSION_NAME))();
    if (version != QUINTARO_AUDIO_VERSION) {
        RaiseSoundError(cueFile,
                        QStringLiteral("the sound module \"%1\" is of interface version %2, not %3")
                            .arg(shown)
                            .arg(version)
                            .arg(QUINTARO_AUDIO_VERSION));
    }
    TAudioModule found;
    found.New = reinterpret_cast<QuintaroAudioNewFn>(resolve(QUINTARO_AUDIO_NEW_NAME));
    found.Play = reinterpret_cast<QuintaroAudioPlayFn>(resolve(QUINTARO_AUDIO_PLAY_NAME));
    found.Free = reinterpret_cast<QuintaroAudioFreeFn>(resolve(QUINTARO_AUDIO_FREE_NAME));
    module = found;
    loaded = true;
    return module;
}
