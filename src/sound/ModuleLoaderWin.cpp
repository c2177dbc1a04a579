// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ModuleLoader.h"

#include "SoundError.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

namespace {

// The module beside the program, wherever it was started from: not the current folder,
// which holds the player's files, and not the loader's search path.
QString AudioModulePath() {
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral(QUINTARO_AUDIO_MODULE));
}

// Windows' own words for the loader's last error.
QString LoaderError() {
    const DWORD error = GetLastError();
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString why = n > 0 ? QString::fromWCharArray(text, int(n)).trimmed()
                        : QStringLiteral("error %1").arg(error);
    if (text) {
        LocalFree(text);
    }
    while (why.endsWith(QLatin1Char('.'))) {
        why.chop(1);
    }
    return why;
}

// The module by its exact path; the libraries it needs come from its own folder and from
// Windows' (never the current folder).
HMODULE OpenModule(const QString &path, QString *why) {
    const HMODULE handle = LoadLibraryExW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), nullptr,
        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!handle) {
        *why = LoaderError();
    }
    return handle;
}

QFunctionPointer ModuleEntry(HMODULE module, const char *name, QString *why) {
    const auto entry = reinterpret_cast<QFunctionPointer>(GetProcAddress(module, name));
    if (!entry) {
        *why = LoaderError();
    }
    return entry;
}

} // namespace

// Loads the module or raises the cue's error, naming the module and the loader's
// reason: a cue that cannot be heard is never lost without a word. A failure is not
// remembered, so every cue tries again, as it does for a missing wave file. This runs
// on the caller's thread, since its failure refuses the cue there and then; it maps the
// module and winmm, and no more: the wave-out device is opened by the output's own
// thread.
const TAudioModule &LoadAudioModule(const QString &cueFile) {
    static TAudioModule module;
    static bool loaded = false;
    if (loaded) {
        return module;
    }
    const QString path = AudioModulePath();
    const QString shown = QDir::toNativeSeparators(path);
    QString why;
    // Never freed: the module may still be playing when the game ends.
    const HMODULE handle = OpenModule(path, &why);
    if (!handle) {
        RaiseSoundError(
            cueFile,
            QStringLiteral("the sound module \"%1\" cannot be loaded (%2)").arg(shown, why));
    }
    const auto resolve = [&](const char *name) {
        const QFunctionPointer entry = ModuleEntry(handle, name, &why);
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
