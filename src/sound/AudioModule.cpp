// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The sound module quintaro_audio: plays the cues' samples through OpenAL, whose
// software implementation picks the sound server or device when the first device is
// opened (PipeWire or PulseAudio through their client protocol, else ALSA). The game
// loads it at the first cue (see AudioModule.h), so start-up never loads OpenAL or the
// sound server's client libraries.
//
// Every call into OpenAL is made on the output's own thread. A sound server that is
// slow to answer, or a device whose writes block (OpenAL's mixer then holds the lock
// that starting a source waits for), holds up that thread and nothing else: the game's
// window only queues a cue. Each cue plays on a source of its own, mixed with any that
// still sounds. Once the last has been played out, past the device's latency, the device
// is paused (its mixer stopped, the server's stream corked but kept), so an idle game
// keeps no audio thread awake, and the next cue starts without a new connection.
#include "AudioModule.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <dlfcn.h>

#define QUINTARO_AUDIO_EXPORT __attribute__((visibility("default")))

namespace {

void IgnoreAlsaError(const char *, int, const char *, int, const char *, ...) {}

// Before OpenAL looks for a device. A machine without sound plays nothing and says
// nothing: the audio libraries would otherwise report the missing device on the
// terminal at every cue (OpenAL's "AL lib: (EE)" lines, ALSA's "cannot find card"). Of
// OpenAL's back ends only the sound servers' client protocol and ALSA can be there on
// the desktops the game runs on; the others (JACK first of all) would each be loaded
// and probed at the first cue. What the user set stays.
void PrepareEnvironment() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    setenv("ALSOFT_DRIVERS", "pulse,alsa", 0);
}

// On the output's thread, before the first device is opened. ALSA is the library
// OpenAL falls back to; it stays loaded for the handler's sake.
void QuietAlsa() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (void *alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
            using THandler = void (*)(const char *, int, const char *, int, const char *, ...);
            using TSetHandler = int (*)(THandler);
            if (auto set =
                    reinterpret_cast<TSetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
                set(IgnoreAlsaError);
            }
        }
    });
}

// What sounds after the mixer is done: the samples still on their way through the
// server, when the device cannot say.
constexpr double kDefaultLatencySeconds = 0.2;
// Added to the device's latency before the device is paused, for the server's rounding.
constexpr double kTailMarginSeconds = 0.03;
// How long a paused device is kept for the next cue. A paused device costs nothing on
// most back ends, but OpenAL's PulseAudio stream, corked, still asks the server for its
// timing about once a second, and a sink with a stream attached is not left idle, so the
// device is closed once a game has gone quiet, and the thread ends.
constexpr std::chrono::seconds kLinger(5);
// Cues sounding at once; past this the oldest gives way.
constexpr size_t kMaxVoices = 16;
// How long freeing an output waits for its thread to close the device and end. A
// thread still inside the audio library after that is held there by a stalled device.
constexpr std::chrono::milliseconds kEndWait(120);

std::chrono::milliseconds Milliseconds(double seconds) {
    const double ms = std::ceil(seconds * 1000.0);
    return std::chrono::milliseconds(ms < 1.0 ? 1 : ms > 600000.0 ? 600000 : static_cast<long>(ms));
}

bool HostIsLittleEndian() {
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// One sample of a wave file as signed 16 bits.
std::int16_t Sample16(const unsigned char *p, int bits) {
    switch (bits) {
    case 8:
        return static_cast<std::int16_t>((int(p[0]) - 128) * 256);
    case 16:
        return static_cast<std::int16_t>(p[0] | (p[1] << 8));
    default: // 32: the upper half
        return static_cast<std::int16_t>(p[2] | (p[3] << 8));
    }
}

// The OpenAL format for whole frames of this many channels of 16-bit samples; 0 when
// OpenAL has none and the frames are to be mixed down to one channel.
ALenum Format16(int channels) {
    switch (channels) {
    case 1:
        return AL_FORMAT_MONO16;
    case 2:
        return AL_FORMAT_STEREO16;
    default:
        break;
    }
    if (alIsExtensionPresent("AL_EXT_MCFORMATS") != AL_TRUE) {
        return 0;
    }
    switch (channels) {
    case 4:
        return AL_FORMAT_QUAD16;
    case 6:
        return AL_FORMAT_51CHN16;
    case 7:
        return AL_FORMAT_61CHN16;
    case 8:
        return AL_FORMAT_71CHN16;
    default:
        return 0;
    }
}

// One cue as handed over: its format and a copy of its samples.
struct TCue {
    int Channels = 0;
    int Rate = 0;
    int Bits = 0;
    // Held as a plain array filled by a loop: the module makes no bulk copy of a size only
    // the running game knows, which no hardened build could check.
    std::unique_ptr<unsigned char[]> Samples;
    size_t Bytes = 0;
};

// A source and the buffer of the cue it plays.
struct TVoice {
    ALuint Source = 0;
    ALuint Buffer = 0;
    long long Frames = 0;
    int Rate = 0;
    unsigned long long Started = 0; // the order in which the voices were started
};

// The device, its context and the voices: used by the output's thread only.
class TDevice {
public:
    // Plays the cue on a voice of its own; nothing when there is no device or the
    // device refuses the cue.
    void Play(const TCue &cue) {
        if (!Open()) {
            return;
        }
        TVoice *voice = FreeVoice();
        if (!voice) {
            return;
        }
        if (!Fill(*voice, cue)) {
            DropBuffer(*voice);
            return;
        }
        alGetError();
        alSourcei(voice->Source, AL_BUFFER, static_cast<ALint>(voice->Buffer));
        alSourcePlay(voice->Source);
        if (alGetError() != AL_NO_ERROR) {
            DropBuffer(*voice);
            return;
        }
        voice->Started = ++Starts;
        Pending = true;
        TailWaited = false;
    }

    // What the output's thread is to do next.
    struct TNext {
        std::chrono::milliseconds Wait{0}; // look again after this; 0: only at a new cue
        bool Open = false;                 // the device is open (paused, when not sounding)
    };

    // Lets go of the voices that have played out; once the last has been heard, pauses
    // the device, and closes it when no cue has come for a while.
    TNext Settle() {
        using namespace std::chrono;
        if (!Device) {
            return {};
        }
        if (!Current()) {
            Close();
            return {};
        }
        if (Paused) {
            const auto idle = steady_clock::now() - PausedAt;
            if (idle >= kLinger) {
                Close();
                return {};
            }
            return {duration_cast<milliseconds>(kLinger - idle) + milliseconds(1), true};
        }
        double left = -1.0;
        for (TVoice &voice : Voices) {
            if (!voice.Buffer) {
                continue;
            }
            ALint state = AL_STOPPED;
            alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) {
                ALint offset = 0;
                alGetSourcei(voice.Source, AL_SAMPLE_OFFSET, &offset);
                left = std::max(left, double(voice.Frames - offset) / voice.Rate);
            } else {
                DropBuffer(voice);
            }
        }
        if (left >= 0.0) {
            return {Milliseconds(left + LatencySeconds() + kTailMarginSeconds), true};
        }
        if (Pending && !TailWaited) {
            TailWaited = true;
            return {Milliseconds(LatencySeconds() + kTailMarginSeconds), true};
        }
        Pending = false;
        TailWaited = false;
        if (!PauseDevice) {
            Close();
            return {};
        }
        PauseDevice(Device);
        Paused = true;
        PausedAt = steady_clock::now();
        return {kLinger, true};
    }

    void Close() {
        if (Context && Current()) {
            for (TVoice &voice : Voices) {
                DropBuffer(voice);
                alDeleteSources(1, &voice.Source);
            }
        }
        Voices.clear();
        Pending = false;
        TailWaited = false;
        Paused = false;
        PauseDevice = nullptr;
        ResumeDevice = nullptr;
        GetSourcedv = nullptr;
        if (SetThreadContext) {
            SetThreadContext(nullptr);
        } else {
            alcMakeContextCurrent(nullptr);
        }
        SetThreadContext = nullptr;
        if (Context) {
            alcDestroyContext(Context);
            Context = nullptr;
        }
        if (Device) {
            alcCloseDevice(Device);
            Device = nullptr;
        }
    }

private:
    // The context for this thread's calls. Each output has a thread and a context of its
    // own, so where OpenAL can it is made current for the thread alone.
    bool Current() const {
        if (!Context) {
            return false;
        }
        return (SetThreadContext ? SetThreadContext(Context) : alcMakeContextCurrent(Context)) ==
               ALC_TRUE;
    }

    // Whether the device is still there: a sound server that has gone away leaves a
    // device that plays nothing, to be opened afresh.
    bool Connected() const {
        if (alcIsExtensionPresent(Device, "ALC_EXT_disconnect") != ALC_TRUE) {
            return true;
        }
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(Device, ALC_CONNECTED, 1, &connected);
        return connected != ALC_FALSE;
    }

    bool Open() {
        if (Device) {
            if (Current() && Connected()) {
                if (Paused) {
                    ResumeDevice(Device);
                    Paused = false;
                }
                return true;
            }
            Close();
        }
        QuietAlsa();
        Device = alcOpenDevice(nullptr);
        if (!Device) {
            return false; // no sound server and no device: the cue plays nothing
        }
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE) {
            SetThreadContext = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(
                alcGetProcAddress(nullptr, "alcSetThreadContext"));
        }
        Context = alcCreateContext(Device, nullptr);
        if (!Context || !Current()) {
            Close();
            return false;
        }
        if (alcIsExtensionPresent(Device, "ALC_SOFT_pause_device") == ALC_TRUE) {
            PauseDevice = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
                alcGetProcAddress(Device, "alcDevicePauseSOFT"));
            ResumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(
                alcGetProcAddress(Device, "alcDeviceResumeSOFT"));
            if (!PauseDevice || !ResumeDevice) {
                PauseDevice = nullptr;
                ResumeDevice = nullptr;
            }
        }
        if (alIsExtensionPresent("AL_SOFT_source_latency") == AL_TRUE) {
            GetSourcedv =
                reinterpret_cast<LPALGETSOURCEDVSOFT>(alGetProcAddress("alGetSourcedvSOFT"));
        }
        return true;
    }

    // A voice whose source plays nothing, made if there is none; the oldest gives way
    // when all sound.
    TVoice *FreeVoice() {
        for (TVoice &voice : Voices) {
            if (!voice.Buffer) {
                return &voice;
            }
        }
        if (Voices.size() >= kMaxVoices) {
            auto oldest = std::min_element(
                Voices.begin(), Voices.end(),
                [](const TVoice &a, const TVoice &b) { return a.Started < b.Started; });
            DropBuffer(*oldest);
            return &*oldest;
        }
        TVoice voice;
        alGetError();
        alGenSources(1, &voice.Source);
        if (alGetError() != AL_NO_ERROR) {
            return nullptr;
        }
        // A mono cue sounds where the listener is, in the middle.
        alSourcei(voice.Source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice.Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        Voices.push_back(voice);
        return &Voices.back();
    }

    static void DropBuffer(TVoice &voice) {
        if (voice.Source) {
            alSourceStop(voice.Source);
            alSourcei(voice.Source, AL_BUFFER, 0);
        }
        if (voice.Buffer) {
            alDeleteBuffers(1, &voice.Buffer);
            voice.Buffer = 0;
        }
        voice.Frames = 0;
    }

    // The device's latency: how long a sample mixed now takes to be heard.
    double LatencySeconds() const {
        if (GetSourcedv && !Voices.empty()) {
            ALdouble values[2] = {0.0, 0.0};
            alGetError();
            GetSourcedv(Voices.front().Source, AL_SEC_OFFSET_LATENCY_SOFT, values);
            if (alGetError() == AL_NO_ERROR && values[1] >= 0.0 && values[1] < 10.0) {
                return values[1];
            }
        }
        return kDefaultLatencySeconds;
    }

    // Fills the voice's buffer with the cue in a format OpenAL takes; false when it
    // cannot. With direct channels a stereo buffer goes to the left and right speakers
    // as it is, where OpenAL would otherwise pan (and so soften) every channel, so a mono
    // cue is given to both speakers as two equal channels, at the level it was made at.
    bool Fill(TVoice &voice, const TCue &cue) {
        const int channels = cue.Channels;
        const int bits = cue.Bits;
        const unsigned char *samples = cue.Samples.get();
        const size_t frameBytes = size_t(channels) * size_t(bits / 8);
        const size_t frames = cue.Bytes / frameBytes;
        alGetError();
        alGenBuffers(1, &voice.Buffer);
        if (alGetError() != AL_NO_ERROR) {
            voice.Buffer = 0;
            return false;
        }
        const bool direct = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
        alSourcei(voice.Source, AL_DIRECT_CHANNELS_SOFT, direct ? AL_TRUE : AL_FALSE);
        const int asIs = direct ? 2 : channels;
        if ((channels == 2 || channels == 1) && channels == asIs &&
            (bits == 8 || (bits == 16 && HostIsLittleEndian()))) {
            const ALenum format = bits == 8 ? (channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8)
                                            : Format16(channels);
            alBufferData(voice.Buffer, format, samples, static_cast<ALsizei>(frames * frameBytes),
                         cue.Rate);
        } else {
            // 16 bits in the host's order, in as many channels as OpenAL takes; others are
            // mixed down to one.
            ALenum format = channels == 1 ? 0 : Format16(channels);
            int outChannels = format ? channels : 1;
            if (outChannels == 1 && direct) {
                format = AL_FORMAT_STEREO16;
                outChannels = 2;
            } else if (outChannels == 1) {
                format = AL_FORMAT_MONO16;
            }
            const bool mixed = outChannels != channels;
            std::vector<std::int16_t> out(frames * size_t(outChannels));
            const int step = bits / 8;
            for (size_t f = 0; f < frames; ++f) {
                const unsigned char *frame = samples + f * frameBytes;
                std::int16_t *to = out.data() + f * size_t(outChannels);
                if (mixed) {
                    long sum = 0;
                    for (int c = 0; c < channels; ++c) {
                        sum += Sample16(frame + c * step, bits);
                    }
                    const auto one = static_cast<std::int16_t>(sum / channels);
                    for (int c = 0; c < outChannels; ++c) {
                        to[c] = one;
                    }
                } else {
                    for (int c = 0; c < channels; ++c) {
                        to[c] = Sample16(frame + c * step, bits);
                    }
                }
            }
            alBufferData(voice.Buffer, format, out.data(),
                         static_cast<ALsizei>(out.size() * sizeof(std::int16_t)), cue.Rate);
        }
        if (alGetError() != AL_NO_ERROR) {
            return false;
        }
        voice.Frames = static_cast<long long>(frames);
        voice.Rate = cue.Rate;
        return true;
    }

    ALCdevice *Device = nullptr;
    ALCcontext *Context = nullptr;
    // In a list rather than an array that moves its items when it grows, for the same
    // reason as a cue's samples.
    std::list<TVoice> Voices;
    unsigned long long Starts = 0;
    // A cue was started since the device was last paused: what the mixer has finished
    // may still be sounding in the server.
    bool Pending = false;
    // Its mixing has been seen finished, and the device's latency waited for.
    bool TailWaited = false;
    bool Paused = false;
    std::chrono::steady_clock::time_point PausedAt;
    LPALCDEVICEPAUSESOFT PauseDevice = nullptr; // null: the device is closed between cues
    LPALCDEVICERESUMESOFT ResumeDevice = nullptr;
    LPALGETSOURCEDVSOFT GetSourcedv = nullptr;
    PFNALCSETTHREADCONTEXTPROC SetThreadContext = nullptr;
};

// Outputs whose thread was left inside the audio library at their end: kept, since that
// thread may yet come back to them, until the process ends.
std::mutex LeftBehindLock;
std::list<QuintaroAudioOut *> *LeftBehind = nullptr;

} // namespace

struct QuintaroAudioOut {
    std::mutex Lock;
    std::condition_variable Wake;  // the thread waits on it for a cue or the end
    std::condition_variable Ended; // the end waits on it for the thread
    std::list<TCue> Cues;          // handed over, not yet started
    bool Quit = false;
    bool Finished = false; // the thread has closed the device and is leaving
    std::thread Worker;    // started at the first play
    TDevice Out;           // the thread's own

    // The thread: starts the cues handed over, and in between looks again when the
    // last that sounds will have been heard. With the device paused it sleeps until a
    // cue comes or the device is to be closed; with the device closed it ends, and the
    // next cue starts another.
    void Run() {
        std::unique_lock<std::mutex> lock(Lock);
        for (;;) {
            if (Quit) {
                lock.unlock();
                Out.Close();
                lock.lock();
                break;
            }
            if (!Cues.empty()) {
                std::list<TCue> cues;
                cues.swap(Cues);
                lock.unlock();
                for (const TCue &cue : cues) {
                    Out.Play(cue);
                }
                lock.lock();
                continue;
            }
            lock.unlock();
            const TDevice::TNext next = Out.Settle();
            lock.lock();
            const auto handedOver = [this] { return Quit || !Cues.empty(); };
            if (handedOver()) {
                continue;
            }
            if (!next.Open) {
                break; // nothing held and nothing to do
            }
            Wake.wait_for(lock, next.Wait, handedOver);
        }
        Finished = true;
        Ended.notify_all();
    }

    void Hand(TCue cue) {
        {
            std::lock_guard<std::mutex> guard(Lock);
            if (!Worker.joinable() || Finished) {
                if (Worker.joinable()) {
                    Worker.join(); // it has ended, or is just returning
                }
                Finished = false;
                Worker = std::thread([this] { Run(); });
            }
            // A thread held up by a stalled device gathers no more cues than could sound.
            if (Cues.size() >= kMaxVoices) {
                Cues.pop_front();
            }
            Cues.push_back(std::move(cue));
        }
        Wake.notify_one();
    }

    // Whether the thread has ended within the wait; if not, it is left to itself.
    bool End() {
        if (!Worker.joinable()) {
            return true;
        }
        std::unique_lock<std::mutex> lock(Lock);
        Quit = true;
        Wake.notify_one();
        if (!Ended.wait_for(lock, kEndWait, [this] { return Finished; })) {
            lock.unlock();
            // Inside the audio library, held there by a device that does not take its
            // samples: joining it could take as long as the device stalls.
            Worker.detach();
            return false;
        }
        lock.unlock();
        Worker.join();
        return true;
    }
};

// No exception may leave these functions: the caller is C, as far as this side knows.
extern "C" {

QUINTARO_AUDIO_EXPORT int quintaro_audio_version(void) {
    return QUINTARO_AUDIO_VERSION;
}

QUINTARO_AUDIO_EXPORT QuintaroAudioOut *quintaro_audio_new(void) {
    // While the game has no thread of the module's own yet that could be reading them.
    PrepareEnvironment();
    try {
        return new QuintaroAudioOut;
    } catch (...) {
        return nullptr;
    }
}

QUINTARO_AUDIO_EXPORT int quintaro_audio_play(QuintaroAudioOut *out, int channels, int rate,
                                              int bits, const void *samples, size_t bytes) {
    if (!out || (bits != 8 && bits != 16 && bits != 32) || channels <= 0 || channels > 64 ||
        rate <= 0 || (bytes > 0 && !samples)) {
        return 0;
    }
    const size_t frameBytes = size_t(channels) * size_t(bits / 8);
    // Mono may be doubled to stereo and 8 bits widened to 16: four times the bytes at most.
    const size_t frames = bytes / frameBytes;
    if (frames == 0 || frames * frameBytes > 0x7fffffffu / 4) {
        return 0;
    }
    try {
        TCue cue;
        cue.Channels = channels;
        cue.Rate = rate;
        cue.Bits = bits;
        const auto *first = static_cast<const unsigned char *>(samples);
        cue.Bytes = frames * frameBytes;
        cue.Samples.reset(new unsigned char[cue.Bytes]);
        for (size_t i = 0; i < cue.Bytes; ++i) {
            cue.Samples[i] = first[i];
        }
        out->Hand(std::move(cue));
        return 1;
    } catch (...) {
        // A cue that cannot be handed over (no memory, no thread) is not reported: the
        // game goes on.
        return 0;
    }
}

QUINTARO_AUDIO_EXPORT void quintaro_audio_free(QuintaroAudioOut *out) {
    if (!out) {
        return;
    }
    if (out->End()) {
        delete out;
        return;
    }
    try {
        std::lock_guard<std::mutex> guard(LeftBehindLock);
        if (!LeftBehind) {
            LeftBehind = new std::list<QuintaroAudioOut *>;
        }
        LeftBehind->push_back(out);
    } catch (...) {
        // Not kept: the output is lost, as the process is ending.
    }
}

} // extern "C"

// The functions are what the header's pointer types say, so the game's calls match them.
static_assert(std::is_same_v<decltype(&quintaro_audio_version), QuintaroAudioVersionFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_new), QuintaroAudioNewFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_play), QuintaroAudioPlayFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_free), QuintaroAudioFreeFn>);
