// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The sound module quintaro_audio on Windows: plays the cues' samples through Windows'
// wave-out API (winmm, part of Windows, so nothing is shipped for it). The game loads it
// at the first cue (see AudioModule.h), as on other systems.
//
// Every wave-out call is made on the output's own thread: a driver that is slow to open
// or that stalls holds up that thread and nothing else, and the game's window only
// queues a cue. Each cue plays on a wave-out device of its own, a voice, which Windows'
// audio engine mixes with the others, so a cue never cuts one that still sounds. A voice
// that has played out is paused and kept for the next cue of its format; once the game
// has gone quiet for a while the voices are closed and the thread ends. A machine with
// no wave-out device plays nothing and says nothing.
#include "AudioModule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#define QUINTARO_AUDIO_EXPORT __declspec(dllexport)

namespace {

using TClock = std::chrono::steady_clock;

// A buffer is returned as played once the device has taken it, before the samples still
// on their way to the speakers have been heard; the device's position tells when they
// have, and is asked this often...
constexpr std::chrono::milliseconds kTailPoll(10);
// ... for this long at the most, for a device whose position stands still.
constexpr std::chrono::milliseconds kTailMost(1000);
// Added to a cue's length before the thread looks again without the driver's word.
constexpr std::chrono::milliseconds kLateMargin(30);
// How long a voice is kept, paused, for the next cue of its format; once every voice has
// been idle this long they are closed and the thread ends.
constexpr std::chrono::seconds kLinger(5);
// Cues sounding at once; past this the oldest gives way.
constexpr size_t kMaxVoices = 16;
// How long freeing an output waits for its thread to close the devices and end. A
// thread still inside winmm after that is held there by a stalled driver.
constexpr std::chrono::milliseconds kEndWait(120);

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

// One cue as handed over, in a format every wave-out device takes: plain PCM of one or
// two channels, 8 or 16 bits. Wider samples become 16 bits and more channels are mixed
// down to one, since plain PCM names no speakers beyond two.
struct TCue {
    int Channels = 0;
    int Rate = 0;
    int Bits = 0;
    std::vector<unsigned char> Samples;

    static TCue From(int channels, int rate, int bits, const unsigned char *samples,
                     size_t frames) {
        TCue cue;
        cue.Rate = rate;
        const size_t frameBytes = size_t(channels) * size_t(bits / 8);
        if (channels <= 2 && bits <= 16) {
            cue.Channels = channels;
            cue.Bits = bits;
            cue.Samples.assign(samples, samples + frames * frameBytes);
            return cue;
        }
        cue.Channels = channels <= 2 ? channels : 1;
        cue.Bits = 16;
        cue.Samples.resize(frames * size_t(cue.Channels) * 2);
        const int step = bits / 8;
        auto *to = cue.Samples.data();
        for (size_t f = 0; f < frames; ++f) {
            const unsigned char *frame = samples + f * frameBytes;
            if (cue.Channels == channels) {
                for (int c = 0; c < channels; ++c) {
                    const std::int16_t s = Sample16(frame + c * step, bits);
                    *to++ = static_cast<unsigned char>(s & 0xff);
                    *to++ = static_cast<unsigned char>((s >> 8) & 0xff);
                }
            } else {
                long sum = 0;
                for (int c = 0; c < channels; ++c) {
                    sum += Sample16(frame + c * step, bits);
                }
                const auto one = static_cast<std::int16_t>(sum / channels);
                *to++ = static_cast<unsigned char>(one & 0xff);
                *to++ = static_cast<unsigned char>((one >> 8) & 0xff);
            }
        }
        return cue;
    }

    WAVEFORMATEX Format() const {
        WAVEFORMATEX format = {};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = WORD(Channels);
        format.nSamplesPerSec = DWORD(Rate);
        format.wBitsPerSample = WORD(Bits);
        format.nBlockAlign = WORD(Channels * Bits / 8);
        format.nAvgBytesPerSec = DWORD(Rate) * format.nBlockAlign;
        return format;
    }

    std::chrono::milliseconds Length() const {
        const double frames = double(Samples.size()) / double(Channels * Bits / 8);
        return std::chrono::milliseconds(static_cast<long long>(std::ceil(frames * 1000.0 / Rate)));
    }
};

// A wave-out device opened for one format, and the cue it plays.
struct TVoice {
    enum TState { Playing, Tail, Idle };

    HWAVEOUT Device = nullptr;
    int Channels = 0;
    int Rate = 0;
    int Bits = 0;
    WAVEHDR Header = {};
    bool Prepared = false;
    std::vector<unsigned char> Samples; // what the device plays from until it is done
    TState State = Idle;
    TClock::time_point Until; // Playing: when it should be done; Tail: when to stop asking
    DWORD Written = 0;        // frames written since the device was opened
    TClock::time_point IdleSince;
    unsigned long long Started = 0; // the order in which the voices were started

    // The driver marks the buffer from a thread of its own.
    bool Done() const {
        const volatile DWORD &flags = Header.dwFlags;
        return (flags & WHDR_DONE) != 0;
    }

    // Whether the device's position has passed every frame written to it.
    bool Heard() const {
        MMTIME at = {};
        at.wType = TIME_SAMPLES;
        if (waveOutGetPosition(Device, &at, sizeof at) != MMSYSERR_NOERROR) {
            return true;
        }
        DWORD played = 0;
        if (at.wType == TIME_SAMPLES) {
            played = at.u.sample;
        } else if (at.wType == TIME_BYTES) {
            played = at.u.cb / DWORD(Channels * Bits / 8);
        } else {
            return false; // none that counts frames: the bound decides
        }
        // Both count on past 2^32 frames alike.
        return LONG(played - Written) >= 0;
    }

    bool Fits(const TCue &cue) const {
        return Channels == cue.Channels && Rate == cue.Rate && Bits == cue.Bits;
    }

    void Unprepare() {
        if (Prepared) {
            waveOutUnprepareHeader(Device, &Header, sizeof Header);
            Prepared = false;
        }
        Samples.clear();
    }

    void Close() {
        if (Device) {
            waveOutReset(Device);
            Unprepare();
            waveOutClose(Device);
            Device = nullptr;
        }
        State = Idle;
    }
};

// The voices: used by the output's thread only.
class TDevices {
public:
    explicit TDevices(HANDLE wake) : Wake(wake) {}

    // Plays the cue on a voice of its own; nothing when there is no device or the
    // device refuses the cue.
    void Play(TCue &cue) {
        TVoice *voice = VoiceFor(cue);
        if (!voice) {
            return;
        }
        const auto length = cue.Length();
        voice->Samples = std::move(cue.Samples);
        voice->Header = {};
        voice->Header.lpData = reinterpret_cast<LPSTR>(voice->Samples.data());
        voice->Header.dwBufferLength = DWORD(voice->Samples.size());
        if (waveOutPrepareHeader(voice->Device, &voice->Header, sizeof voice->Header) !=
            MMSYSERR_NOERROR) {
            Drop(*voice);
            return;
        }
        voice->Prepared = true;
        // A paused device holds what is written until it is restarted.
        if (waveOutWrite(voice->Device, &voice->Header, sizeof voice->Header) != MMSYSERR_NOERROR ||
            waveOutRestart(voice->Device) != MMSYSERR_NOERROR) {
            Drop(*voice);
            return;
        }
        voice->Written += DWORD(voice->Samples.size() / size_t(cue.Channels * cue.Bits / 8));
        voice->State = TVoice::Playing;
        voice->Until = TClock::now() + length + kLateMargin;
        voice->Started = ++Starts;
    }

    // What the output's thread is to do next.
    struct TNext {
        std::chrono::milliseconds Wait{0}; // look again after this at the latest
        bool Sounding = false;             // a cue may still be heard
        bool Open = false;                 // a voice is open (paused, when not sounding)
    };

    // Takes back the buffers that have been played; a voice heard out is paused, and
    // every voice is closed once none has played for a while.
    TNext Settle() {
        using namespace std::chrono;
        const auto now = TClock::now();
        TNext next;
        auto soon = now + kLinger;
        bool recent = false;
        for (TVoice &voice : Voices) {
            if (voice.State == TVoice::Playing && voice.Done()) {
                voice.Unprepare();
                voice.State = TVoice::Tail;
                voice.Until = now + kTailMost;
            } else if (voice.State == TVoice::Playing && now >= voice.Until + kLinger) {
                // Never returned, long after its end: a driver that lost it. The voice is
                // opened afresh for the next cue.
                Drop(voice);
                continue;
            }
            if (voice.State == TVoice::Tail && (now >= voice.Until || voice.Heard())) {
                waveOutPause(voice.Device);
                voice.State = TVoice::Idle;
                voice.IdleSince = now;
            }
            switch (voice.State) {
            case TVoice::Playing:
                next.Sounding = true;
                soon = std::min(soon, std::max(voice.Until, now));
                break;
            case TVoice::Tail:
                next.Sounding = true;
                soon = std::min(soon, now + kTailPoll);
                break;
            case TVoice::Idle:
                if (now - voice.IdleSince < kLinger) {
                    recent = true;
                    soon = std::min(soon, voice.IdleSince + kLinger);
                }
                break;
            }
        }
        if (!next.Sounding && !recent) {
            Close();
            return {};
        }
        Voices.erase(std::remove_if(Voices.begin(), Voices.end(),
                                    [](const TVoice &v) { return v.Device == nullptr; }),
                     Voices.end());
        next.Open = true;
        next.Wait = duration_cast<milliseconds>(soon - now) + milliseconds(1);
        return next;
    }

    void Close() {
        for (TVoice &voice : Voices) {
            voice.Close();
        }
        Voices.clear();
    }

private:
    // An idle voice of the cue's format, else a new one; the oldest gives way when all
    // sound. Null when no device takes the cue.
    TVoice *VoiceFor(const TCue &cue) {
        for (TVoice &voice : Voices) {
            if (voice.Device && voice.State == TVoice::Idle && voice.Fits(cue)) {
                return &voice;
            }
        }
        if (waveOutGetNumDevs() == 0) {
            return nullptr; // no device: the cue plays nothing
        }
        // A voice of another format that is idle, or the oldest, makes room.
        TVoice *room = nullptr;
        for (TVoice &voice : Voices) {
            if (voice.State == TVoice::Idle) {
                room = &voice;
                break;
            }
        }
        if (!room && Voices.size() >= kMaxVoices) {
            room = &*std::min_element(
                Voices.begin(), Voices.end(),
                [](const TVoice &a, const TVoice &b) { return a.Started < b.Started; });
        }
        if (room) {
            room->Close();
        } else {
            Voices.emplace_back();
            room = &Voices.back();
        }
        const WAVEFORMATEX wanted = cue.Format();
        // The driver sets the thread's event whenever a buffer has been played.
        if (waveOutOpen(&room->Device, WAVE_MAPPER, &wanted, reinterpret_cast<DWORD_PTR>(Wake), 0,
                        CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            room->Device = nullptr;
            return nullptr;
        }
        room->Channels = cue.Channels;
        room->Rate = cue.Rate;
        room->Bits = cue.Bits;
        room->State = TVoice::Idle;
        room->Written = 0;
        return room;
    }

    static void Drop(TVoice &voice) { voice.Close(); }

    HANDLE Wake;
    // A deque keeps the voices where they are while more are added.
    std::deque<TVoice> Voices;
    unsigned long long Starts = 0;
};

// Outputs whose thread was left inside winmm at their end: kept, since that thread may
// yet come back to them, until the process ends.
std::mutex LeftBehindLock;
std::vector<QuintaroAudioOut *> *LeftBehind = nullptr;

} // namespace

struct QuintaroAudioOut {
    // Set by a cue handed over, by the end, and by the driver when a buffer is done.
    HANDLE Wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::mutex Lock;
    std::condition_variable Ended; // the end waits on it for the thread
    std::deque<TCue> Cues;         // handed over, not yet started
    bool Quit = false;
    bool Finished = false; // the thread has closed the devices and is leaving
    std::thread Worker;    // started at the first play
    TDevices Out{Wake};    // the thread's own

    ~QuintaroAudioOut() {
        if (Wake) {
            CloseHandle(Wake);
        }
    }

    // The thread: starts the cues handed over, and in between looks again when a voice
    // is done or will have been heard. With every voice paused it sleeps until a cue
    // comes or the voices are to be closed; with them closed it ends, and the next cue
    // starts another.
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
                std::deque<TCue> cues;
                cues.swap(Cues);
                lock.unlock();
                for (TCue &cue : cues) {
                    Out.Play(cue);
                }
                lock.lock();
                continue;
            }
            lock.unlock();
            const TDevices::TNext next = Out.Settle();
            lock.lock();
            if (Quit || !Cues.empty()) {
                continue;
            }
            if (!next.Open) {
                break; // nothing held and nothing to do
            }
            lock.unlock();
            WaitForSingleObject(Wake, DWORD(std::min<long long>(next.Wait.count(), 600000)));
            lock.lock();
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
            // A thread held up by a stalled driver gathers no more cues than could sound.
            if (Cues.size() >= kMaxVoices) {
                Cues.pop_front();
            }
            Cues.push_back(std::move(cue));
        }
        SetEvent(Wake);
    }

    // Whether the thread has ended within the wait; if not, it is left to itself.
    bool End() {
        if (!Worker.joinable()) {
            return true;
        }
        std::unique_lock<std::mutex> lock(Lock);
        Quit = true;
        SetEvent(Wake);
        if (!Ended.wait_for(lock, kEndWait, [this] { return Finished; })) {
            lock.unlock();
            // Inside winmm, held there by a driver that does not take its samples:
            // joining it could take as long as the driver stalls.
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
    try {
        auto out = std::make_unique<QuintaroAudioOut>();
        return out->Wake ? out.release() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

QUINTARO_AUDIO_EXPORT int quintaro_audio_play(QuintaroAudioOut *out, int channels, int rate,
                                              int bits, const void *samples, size_t bytes) {
    if (!out || (bits != 8 && bits != 16 && bits != 32) || channels <= 0 || channels > 64 ||
        rate <= 0 || rate > 1000000 || (bytes > 0 && !samples)) {
        return 0;
    }
    const size_t frameBytes = size_t(channels) * size_t(bits / 8);
    const size_t frames = bytes / frameBytes;
    // One buffer of a wave-out device holds at most 4 GiB; far less is a cue.
    if (frames == 0 || frames * frameBytes > 0x7fffffffu) {
        return 0;
    }
    try {
        out->Hand(
            TCue::From(channels, rate, bits, static_cast<const unsigned char *>(samples), frames));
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
            LeftBehind = new std::vector<QuintaroAudioOut *>;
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
