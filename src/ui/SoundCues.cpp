// Quintaro - a dice game. MIT licence, see LICENSE.
#include "SoundCues.h"

#include "AudioModule.h"
#include "ErrorBox.h"

#include <QAction>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#ifdef Q_OS_WIN
#include <QLibrary>
#else
#include <dlfcn.h>
#endif

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t U16(const char *p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      (static_cast<unsigned char>(p[1]) << 8));
}

std::uint32_t U32(const char *p) {
    return static_cast<std::uint32_t>(U16(p)) | (static_cast<std::uint32_t>(U16(p + 2)) << 16);
}

[[noreturn]] void Fail(const QString &fileName, const QString &why) {
    throw EMCIDeviceError(QStringLiteral("Cannot play the sound \"%1\": %2")
                              .arg(fileName, why)
                              .toLocal8Bit()
                              .toStdString());
}

// A RIFF/WAVE file of uncompressed PCM: the sample format and the sample bytes.
struct TWave {
    int Channels = 0;
    int Rate = 0;
    int Bits = 0; // 8 (unsigned), 16 or 32
    QByteArray Samples;
};

TWave ParseWave(const QString &fileName, const QByteArray &bytes) {
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        Fail(fileName, QStringLiteral("it is not a wave file"));
    }
    bool haveFormat = false;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    qsizetype pos = 12;
    while (pos + 8 <= size) {
        const char *chunk = data + pos;
        const std::uint32_t chunkSize = U32(chunk + 4);
        const qsizetype body = pos + 8;
        const qsizetype available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || available < 16) {
                Fail(fileName,
                     QStringLiteral("the wave file is damaged (its format is cut short)"));
            }
            std::uint16_t tag = U16(data + body);
            channels = U16(data + body + 2);
            rate = U32(data + body + 4);
            bits = U16(data + body + 14);
            // The extensible header names the real format in the first two bytes of
            // its sub-format.
            if (tag == kFormatExtensible && chunkSize >= 26 && available >= 26) {
                tag = U16(data + body + 24);
            }
            if (tag != kFormatPcm) {
                Fail(fileName, QStringLiteral("its sound is not plain PCM (format %1)").arg(tag));
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                Fail(fileName, QStringLiteral("the wave file is damaged (sound before format)"));
            }
            if (bits != 8 && bits != 16 && bits != 32) {
                Fail(fileName, QStringLiteral("%1-bit samples cannot be played").arg(bits));
            }
            if (channels == 0 || rate == 0) {
                Fail(fileName, QStringLiteral("the wave file is damaged (no channels or rate)"));
            }
            if (rate > std::uint32_t(std::numeric_limits<int>::max())) {
                Fail(fileName, QStringLiteral("the wave file is damaged (rate %1)").arg(rate));
            }
            TWave wave;
            wave.Channels = channels;
            wave.Rate = static_cast<int>(rate);
            wave.Bits = bits;
            // A writer that streamed the file may leave the size too large: play what is
            // there, in whole frames.
            qsizetype length = qMin<qsizetype>(chunkSize, available);
            const qsizetype frame = qsizetype(channels) * (bits / 8);
            length -= length % frame;
            wave.Samples = bytes.mid(body, length);
            return wave;
        }
        pos = body + chunkSize + (chunkSize & 1);
    }
    Fail(fileName, haveFormat ? QStringLiteral("the wave file holds no sound")
                              : QStringLiteral("the wave file is damaged (no format)"));
}

// The sound module's entry points. The module is loaded once, at the first cue that
// is opened, and never unloaded.
struct TAudioModule {
    QuintaroAudioNewFn New = nullptr;
    QuintaroAudioStartFn Start = nullptr;
    QuintaroAudioStopFn Stop = nullptr;
    QuintaroAudioReleaseFn Release = nullptr;
    QuintaroAudioFreeFn Free = nullptr;
};

// The module beside the program, wherever it was started from: not the current folder,
// which holds the player's files, and not the loader's search path.
QString AudioModulePath() {
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral(QUINTARO_AUDIO_MODULE));
}

// The loaded module's handle and the loader's reason when it fails. The file is
// opened by its exact path, with every symbol bound at once, so that a module built
// against other libraries fails here, with the loader's words, and not at a later call.
#ifdef Q_OS_WIN
using TModuleHandle = QLibrary *;

TModuleHandle OpenModule(const QString &path, QString *why) {
    auto *library = new QLibrary(path);
    if (!library->load()) {
        *why = library->errorString();
        delete library;
        return nullptr;
    }
    return library;
}

QFunctionPointer ModuleEntry(TModuleHandle module, const char *name, QString *why) {
    const QFunctionPointer entry = module->resolve(name);
    if (!entry) {
        *why = module->errorString();
    }
    return entry;
}
#else
using TModuleHandle = void *;

QString LoaderError() {
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown reason");
}

TModuleHandle OpenModule(const QString &path, QString *why) {
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *why = LoaderError();
    }
    return handle;
}

QFunctionPointer ModuleEntry(TModuleHandle module, const char *name, QString *why) {
    dlerror();
    const auto entry = reinterpret_cast<QFunctionPointer>(dlsym(module, name));
    if (!entry) {
        *why = LoaderError();
    }
    return entry;
}
#endif

// Loads the module or raises the cue's error, naming the module and the loader's
// reason: a cue that cannot be heard is never lost without a word. A failure is not
// remembered, so every cue tries again, as it does for a missing wave file.
const TAudioModule &AudioModule(const QString &cueFile) {
    static TAudioModule module;
    static bool loaded = false;
    if (loaded) {
        return module;
    }
    const QString path = AudioModulePath();
    const QString shown = QDir::toNativeSeparators(path);
    QString why;
    // Never closed: the audio library keeps globals of its own until the process ends.
    const TModuleHandle handle = OpenModule(path, &why);
    if (!handle) {
        // The loader's text begins with the path, which the message names already.
        const QString lead = path + QStringLiteral(": ");
        if (why.startsWith(lead)) {
            why.remove(0, lead.size());
        }
        Fail(cueFile,
             QStringLiteral("the sound module \"%1\" cannot be loaded (%2)").arg(shown, why));
    }
    const auto resolve = [&](const char *name) {
        const QFunctionPointer entry = ModuleEntry(handle, name, &why);
        if (!entry) {
            Fail(cueFile, QStringLiteral("the sound module \"%1\" has no entry point %2 (%3)")
                              .arg(shown, QLatin1String(name), why));
        }
        return entry;
    };
    // The version first: nothing else is called in a module built for another interface.
    const auto version =
        reinterpret_cast<QuintaroAudioVersionFn>(resolve(QUINTARO_AUDIO_VERSION_NAME))();
    if (version != QUINTARO_AUDIO_VERSION) {
        Fail(cueFile, QStringLiteral("the sound module \"%1\" is of interface version %2, not %3")
                          .arg(shown)
                          .arg(version)
                          .arg(QUINTARO_AUDIO_VERSION));
    }
    TAudioModule found;
    found.New = reinterpret_cast<QuintaroAudioNewFn>(resolve(QUINTARO_AUDIO_NEW_NAME));
    found.Start = reinterpret_cast<QuintaroAudioStartFn>(resolve(QUINTARO_AUDIO_START_NAME));
    found.Stop = reinterpret_cast<QuintaroAudioStopFn>(resolve(QUINTARO_AUDIO_STOP_NAME));
    found.Release = reinterpret_cast<QuintaroAudioReleaseFn>(resolve(QUINTARO_AUDIO_RELEASE_NAME));
    found.Free = reinterpret_cast<QuintaroAudioFreeFn>(resolve(QUINTARO_AUDIO_FREE_NAME));
    module = found;
    loaded = true;
    return module;
}

} // namespace

// The cue that is open, the sounds of the files opened so far, and the module's output.
// The output is made at the first Play so that nothing talks to the audio system before
// a cue; it holds the device from each Play until the release timer finds the cue played
// out.
struct TMediaPlayer::TImpl {
    // By the file's absolute path, so that a change of the current folder cannot give one
    // file's sound to another.
    QHash<QString, std::shared_ptr<const TWave>> Waves;
    std::shared_ptr<const TWave> Wave;    // of the open cue
    const TAudioModule *Module = nullptr; // set by the first Open that succeeds
    QuintaroAudioOut *Out = nullptr;      // owned; freed through Module
    QTimer Release;                       // single shot: asks the module to let go
};

TMediaPlayer::TMediaPlayer(QObject *parent) : QObject(parent), Impl(std::make_unique<TImpl>()) {
    Impl->Release.setSingleShot(true);
    connect(&Impl->Release, &QTimer::timeout, this, &TMediaPlayer::ReleaseOutput);
}

TMediaPlayer::~TMediaPlayer() {
    Close();
    Impl->Release.stop();
    if (Impl->Out) {
        Impl->Module->Free(Impl->Out);
    }
}

void TMediaPlayer::Open() {
    Close();
    const QString key = QFileInfo(FileName).absoluteFilePath();
    const auto known = Impl->Waves.constFind(key);
    if (known != Impl->Waves.constEnd()) {
        Impl->Wave = known.value();
        return;
    }
    const QFileInfo info(FileName);
    if (!info.exists()) {
        Fail(FileName, QStringLiteral("the file does not exist"));
    }
    QFile file(FileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        Fail(FileName,
             QStringLiteral("the file cannot be read (%1)")
                 .arg(info.isDir() ? QStringLiteral("it is a folder") : file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Fail(FileName, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    }
    auto wave = std::make_shared<const TWave>(ParseWave(FileName, bytes));
    // Loading the module talks to no sound server yet; that waits for Play.
    Impl->Module = &AudioModule(FileName);
    Impl->Waves.insert(key, wave);
    Impl->Wave = std::move(wave);
}

void TMediaPlayer::Play() {
    if (!Impl->Wave) {
        return;
    }
    if (!Impl->Out) {
        Impl->Out = Impl->Module->New();
        if (!Impl->Out) {
            return;
        }
    }
    const TWave &wave = *Impl->Wave;
    const int releaseMs =
        Impl->Module->Start(Impl->Out, wave.Channels, wave.Rate, wave.Bits,
                            wave.Samples.constData(), static_cast<size_t>(wave.Samples.size()));
    if (releaseMs > 0) {
        Impl->Release.start(releaseMs);
    } else {
        Impl->Release.stop();
    }
}

void TMediaPlayer::Close() {
    if (Impl->Out) {
        Impl->Module->Stop(Impl->Out);
        // Kept open for a cue that follows at once; let go of from the event loop.
        Impl->Release.start(0);
    }
    Impl->Wave.reset();
}

bool TMediaPlayer::HoldsOutput() const {
    return Impl->Release.isActive();
}

void TMediaPlayer::ReleaseOutput() {
    const int againMs = Impl->Out ? Impl->Module->Release(Impl->Out) : 0;
    if (againMs > 0) {
        Impl->Release.start(againMs);
    }
}

// Plays a wave file for a game event unless sound is switched off. A cue is first turned into a
// file name; the overload taking that name tests the On flag, which the menu action flips, and
// then loads, opens and plays the file on the one shared player.
TSoundCues::TSoundCues(QObject *parent)
    : QObject(parent), mpPlayer(new TMediaPlayer(this)),
      miToggleSound(new QAction(QStringLiteral("Turn Off"), this)) {
    miToggleSound->setObjectName(QStringLiteral("miToggleSound"));
    ErrorBox::Connect(miToggleSound, &QAction::triggered, this, &TSoundCues::miToggleSoundClick);
}

QString CueFileName(TCue cue) {
    switch (cue) {
    case TCue::Roll:
        return QStringLiteral("dice.wav");
    case TCue::Score:
        return QStringLiteral("ding.wav");
    }
    return QString();
}

void TSoundCues::PlayCue(TCue cue) {
    PlayCue(CueFileName(cue));
}

void TSoundCues::PlayCue(const QString &fileName) {
    if (!On) {
        return;
    }
    mpPlayer->SetWait(false);
    mpPlayer->SetFileName(fileName);
    mpPlayer->Open();
    mpPlayer->Play();
}

void TSoundCues::miToggleSoundClick() {
    On = !On;
    // The text names what the next click will do, so it reads "Turn Off" while sound is on.
    miToggleSound->setText(On ? QStringLiteral("Turn Off") : QStringLiteral("Turn On"));
}
