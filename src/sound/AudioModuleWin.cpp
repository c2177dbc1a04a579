// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The sound module quintaro_audio on Windows: plays the cues' samples through Windows'
// wave-out API (winmm, part of Windows, so nothing is shipped for it). The game loads it
// at the first cue (see AudioModule.h), as on other systems.
//
// A cue holds the device only while it sounds: once its samples have been played out,
// release closes the device. A machine with no wave-out device plays nothing and says
// nothing.
#include "AudioModule.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#define QUINTARO_AUDIO_EXPORT extern "C" __declspec(dllexport)

namespace {

// Added to the cue's length before the device is asked again whether it is done.
constexpr double kTailMarginSeconds = 0.03;

int Milliseconds(double seconds) {
    const double ms = std::ceil(seconds * 1000.0);
    if (ms < 1.0) {
        return 1;
    }
    return ms > 600000.0 ? 600000 : static_cast<int>(ms);
}

} // namespace

struct QuintaroAudioOut {
    HWAVEOUT Device = nullptr;
    WAVEHDR Header = {};
    bool Prepared = false;
    std::vector<unsigned char> Samples; // what the device plays from until it is done
    WAVEFORMATEX Format = {};

    void Unprepare() {
        if (Prepared) {
            waveOutUnprepareHeader(Device, &Header, sizeof Header);
            Prepared = false;
        }
    }

    void Stop() {
        if (Device) {
            waveOutReset(Device);
            Unprepare();
        }
    }

    void Close() {
        Stop();
        if (Device) {
            waveOutClose(Device);
            Device = nullptr;
        }
    }

    // The device for this format, opened when it is closed or was opened for another.
    bool Open(const WAVEFORMATEX &format) {
        if (Device && std::memcmp(&format, &Format, sizeof format) == 0) {
            return true;
        }
        Close();
        if (waveOutGetNumDevs() == 0) {
            return false;
        }
        WAVEFORMATEX wanted = format;
        if (waveOutOpen(&Device, WAVE_MAPPER, &wanted, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            Device = nullptr;
            return false;
        }
        Format = format;
        return true;
    }
};

QUINTARO_AUDIO_EXPORT int quintaro_audio_version(void) {
    return QUINTARO_AUDIO_VERSION;
}

QUINTARO_AUDIO_EXPORT QuintaroAudioOut *quintaro_audio_new(void) {
    return new QuintaroAudioOut;
}

QUINTARO_AUDIO_EXPORT int quintaro_audio_start(QuintaroAudioOut *out, int channels, int rate,
                                               int bits, const void *samples, size_t bytes) {
    if (!out) {
        return 0;
    }
    out->Stop();
    if (channels < 1 || channels > 8 || rate <= 0 || (bits != 8 && bits != 16 && bits != 32)) {
        out->Close();
        return 0;
    }
    const int frameBytes = channels * bits / 8;
    const size_t whole = bytes - bytes % size_t(frameBytes);
    if (whole == 0 || whole > 0x7FFFFFFFu) {
        out->Close();
        return 0;
    }
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(rate);
    format.wBitsPerSample = WORD(bits);
    format.nBlockAlign = WORD(frameBytes);
    format.nAvgBytesPerSec = DWORD(rate) * DWORD(frameBytes);
    if (!out->Open(format)) {
        return 0; // no device, or none that plays this format: the cue plays nothing
    }
    const auto *from = static_cast<const unsigned char *>(samples);
    out->Samples.assign(from, from + whole);
    out->Header = {};
    out->Header.lpData = reinterpret_cast<LPSTR>(out->Samples.data());
    out->Header.dwBufferLength = DWORD(whole);
    if (waveOutPrepareHeader(out->Device, &out->Header, sizeof out->Header) != MMSYSERR_NOERROR) {
        out->Close();
        return 0;
    }
    out->Prepared = true;
    if (waveOutWrite(out->Device, &out->Header, sizeof out->Header) != MMSYSERR_NOERROR) {
        out->Close();
        return 0;
    }
    const double seconds = double(whole / size_t(frameBytes)) / double(rate);
    return Milliseconds(seconds + kTailMarginSeconds);
}

QUINTARO_AUDIO_EXPORT void quintaro_audio_stop(QuintaroAudioOut *out) {
    if (out) {
        out->Stop();
    }
}

QUINTARO_AUDIO_EXPORT int quintaro_audio_release(QuintaroAudioOut *out) {
    if (!out || !out->Device) {
        return 0;
    }
    if (out->Prepared && (out->Header.dwFlags & WHDR_DONE) == 0) {
        return Milliseconds(kTailMarginSeconds);
    }
    out->Close();
    return 0;
}

QUINTARO_AUDIO_EXPORT void quintaro_audio_free(QuintaroAudioOut *out) {
    if (out) {
        out->Close();
        delete out;
    }
}
