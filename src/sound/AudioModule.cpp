// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The sound module quintaro_audio: plays the cues' samples through OpenAL, whose
// software implementation picks the sound server or device when the first device is
// opened (PipeWire or PulseAudio through their client protocol, else ALSA). The game
// loads it at the first cue (see AudioModule.h), so start-up never loads OpenAL or the
// sound server's client libraries.
//
// A cue holds the device only while it sounds: once its samples have been played out,
// release closes the device, and with it OpenAL's mixer and the sound server's stream,
// so an idle game keeps no audio thread awake and lets the server's sink go idle.
#include "AudioModule.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include <dlfcn.h>

#define QUINTARO_AUDIO_EXPORT __attribute__((visibility("default")))

namespace {

void IgnoreAlsaError(const char *, int, const char *, int, const char *, ...) {}

// A machine without sound plays nothing and says nothing: the audio libraries would
// otherwise report the missing device on the terminal at every cue (OpenAL's "AL lib:
// (EE)" lines, ALSA's "cannot find card"). A log level the user set is kept.
void QuietAudioLibraries() {
    static bool quiet = false;
    if (quiet) {
        return;
    }
    quiet = true;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // ALSA is the library OpenAL falls back to; it stays loaded for the handler's sake.
    if (void *alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
        using THandler = void (*)(const char *, int, const char *, int, const char *, ...);
        using TSetHandler = int (*)(THandler);
        if (auto set = reinterpret_cast<TSetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
            set(IgnoreAlsaError);
        }
    }
}

// What sounds after the mixer is done: the samples still on their way through the
// server, when the device cannot say.
constexpr double kDefaultLatencySeconds = 0.2;
// Added to the device's latency before the device is closed, for the server's rounding.
constexpr double kTailMarginSeconds = 0.03;

int Milliseconds(double seconds) {
    const double ms = std::ceil(seconds * 1000.0);
    if (ms < 1.0) {
        return 1;
    }
    return ms > 600000.0 ? 600000 : static_cast<int>(ms);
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

} // namespace

struct QuintaroAudioOut {
    ALCdevice *Device = nullptr;
    ALCcontext *Context = nullptr;
    ALuint Source = 0;
    ALuint Buffer = 0;
    long long Frames = 0; // of the cue in Buffer
    int Rate = 0;
    // A cue was started and has not been stopped: what the mixer has finished may still
    // be sounding in the server.
    bool Pending = false;
    // Its mixing has been seen finished, and the device's latency waited for.
    bool TailWaited = false;
    LPALGETSOURCEDVSOFT GetSourcedv = nullptr;

    bool Current() const { return Context && alcMakeContextCurrent(Context) == ALC_TRUE; }

    bool Open() {
        if (Device) {
            if (Current()) {
                return true;
            }
            Close();
        }
        Device = alcOpenDevice(nullptr);
        if (!Device) {
            return false; // no sound server and no device: the cue plays nothing
        }
        Context = alcCreateContext(Device, nullptr);
        if (!Context || !Current()) {
            Close();
            return false;
        }
        alGetError();
        alGenSources(1, &Source);
        if (alGetError() != AL_NO_ERROR) {
            Source = 0;
            Close();
            return false;
        }
        // A mono cue sounds where the listener is, in the middle.
        alSourcei(Source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        GetSourcedv = nullptr;
        if (alIsExtensionPresent("AL_SOFT_source_latency") == AL_TRUE) {
            GetSourcedv =
                reinterpret_cast<LPALGETSOURCEDVSOFT>(alGetProcAddress("alGetSourcedvSOFT"));
        }
        return true;
    }

    void DropBuffer() {
        if (Source) {
            alSourceStop(Source);
            alSourcei(Source, AL_BUFFER, 0);
        }
        if (Buffer) {
            alDeleteBuffers(1, &Buffer);
            Buffer = 0;
        }
        Frames = 0;
        Pending = false;
        TailWaited = false;
    }

    void Close() {
        if (Context && Current()) {
            DropBuffer();
            if (Source) {
                alDeleteSources(1, &Source);
            }
        }
        Source = 0;
        Buffer = 0;
        Pending = false;
        TailWaited = false;
        alcMakeContextCurrent(nullptr);
        if (Context) {
            alcDestroyContext(Context);
            Context = nullptr;
        }
        if (Device) {
            alcCloseDevice(Device);
            Device = nullptr;
        }
    }

    // The device's latency: how long a sample mixed now takes to be heard.
    double LatencySeconds() const {
        if (GetSourcedv) {
            ALdouble values[2] = {0.0, 0.0};
            alGetError();
            GetSourcedv(Source, AL_SEC_OFFSET_LATENCY_SOFT, values);
            if (alGetError() == AL_NO_ERROR && values[1] >= 0.0 && values[1] < 10.0) {
                return values[1];
            }
        }
        return kDefaultLatencySeconds;
    }

    // Fills Buffer with the samples in a format OpenAL takes; false when it cannot.
    // With direct channels a stereo buffer goes to the left and right speakers as it is,
    // where OpenAL would otherwise pan (and so soften) every channel, so a mono cue is
    // given to both speakers as two equal channels, at the level it was made at.
    bool Fill(int channels, int rate, int bits, const unsigned char *samples, size_t bytes) {
        const size_t frameBytes = size_t(channels) * size_t(bits / 8);
        const size_t frames = bytes / frameBytes;
        alGetError();
        alGenBuffers(1, &Buffer);
        if (alGetError() != AL_NO_ERROR) {
            Buffer = 0;
            return false;
        }
        const bool direct = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
        alSourcei(Source, AL_DIRECT_CHANNELS_SOFT, direct ? AL_TRUE : AL_FALSE);
        const int asIs = direct ? 2 : channels;
        if ((channels == 2 || channels == 1) && channels == asIs &&
            (bits == 8 || (bits == 16 && HostIsLittleEndian()))) {
            const ALenum format = bits == 8 ? (channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8)
                                            : Format16(channels);
            alBufferData(Buffer, format, samples, static_cast<ALsizei>(frames * frameBytes), rate);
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
            alBufferData(Buffer, format, out.data(),
                         static_cast<ALsizei>(out.size() * sizeof(std::int16_t)), rate);
        }
        if (alGetError() != AL_NO_ERROR) {
            return false;
        }
        Frames = static_cast<long long>(frames);
        Rate = rate;
        return true;
    }

    int Start(int channels, int rate, int bits, const void *samples, size_t bytes) {
        if (Device && Current()) {
            DropBuffer();
        }
        if ((bits != 8 && bits != 16 && bits != 32) || channels <= 0 || channels > 64 ||
            rate <= 0 || (bytes > 0 && !samples)) {
            return Release();
        }
        const size_t frameBytes = size_t(channels) * size_t(bits / 8);
        // Mono may be doubled to stereo and 8 bits widened to 16: four times the bytes at most.
        if (bytes / frameBytes == 0 || bytes / frameBytes * frameBytes > 0x7fffffffu / 4) {
            return Release();
        }
        if (!Open()) {
            return 0;
        }
        if (!Fill(channels, rate, bits, static_cast<const unsigned char *>(samples), bytes)) {
            Close();
            return 0;
        }
        alGetError();
        alSourcei(Source, AL_BUFFER, static_cast<ALint>(Buffer));
        alSourcePlay(Source);
        if (alGetError() != AL_NO_ERROR) {
            Close();
            return 0;
        }
        Pending = true;
        return Milliseconds(double(Frames) / Rate);
    }

    int Release() {
        if (!Device) {
            return 0;
        }
        if (!Current()) {
            Close();
            return 0;
        }
        ALint state = AL_STOPPED;
        alGetSourcei(Source, AL_SOURCE_STATE, &state);
        if (Pending && state == AL_PLAYING) {
            ALint offset = 0;
            alGetSourcei(Source, AL_SAMPLE_OFFSET, &offset);
            const double left = double(Frames - offset) / Rate;
            return Milliseconds(left + LatencySeconds() + kTailMarginSeconds);
        }
        if (Pending && !TailWaited) {
            TailWaited = true;
            return Milliseconds(LatencySeconds() + kTailMarginSeconds);
        }
        Close();
        return 0;
    }
};

// No exception may leave these functions: the caller is C, as far as this side knows.
extern "C" {

QUINTARO_AUDIO_EXPORT int quintaro_audio_version(void) {
    return QUINTARO_AUDIO_VERSION;
}

QUINTARO_AUDIO_EXPORT QuintaroAudioOut *quintaro_audio_new(void) {
    QuietAudioLibraries();
    try {
        return new QuintaroAudioOut;
    } catch (...) {
        return nullptr;
    }
}

QUINTARO_AUDIO_EXPORT int quintaro_audio_start(QuintaroAudioOut *out, int channels, int rate,
                                               int bits, const void *samples, size_t bytes) {
    if (!out) {
        return 0;
    }
    try {
        return out->Start(channels, rate, bits, samples, bytes);
    } catch (...) {
        // Playback that cannot be started is not reported: the game goes on.
        out->Close();
        return 0;
    }
}

QUINTARO_AUDIO_EXPORT void quintaro_audio_stop(QuintaroAudioOut *out) {
    if (out && out->Device && out->Current()) {
        out->DropBuffer();
    }
}

QUINTARO_AUDIO_EXPORT int quintaro_audio_release(QuintaroAudioOut *out) {
    return out ? out->Release() : 0;
}

QUINTARO_AUDIO_EXPORT void quintaro_audio_free(QuintaroAudioOut *out) {
    if (out) {
        out->Close();
        delete out;
    }
}

} // extern "C"

// The functions are what the header's pointer types say, so the game's calls match them.
static_assert(std::is_same_v<decltype(&quintaro_audio_version), QuintaroAudioVersionFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_new), QuintaroAudioNewFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_start), QuintaroAudioStartFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_stop), QuintaroAudioStopFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_release), QuintaroAudioReleaseFn>);
static_assert(std::is_same_v<decltype(&quintaro_audio_free), QuintaroAudioFreeFn>);
