/* Quintaro - a dice game. MIT licence, see LICENSE.
 *
 * The boundary between the game and its sound module, quintaro_audio: a shared object
 * beside the program, loaded at the first cue so that the program itself links none of
 * the audio and sound-server libraries. Only plain C types cross it, so the two sides
 * share no class layout, allocator or exception that a mismatched build could corrupt;
 * the module states its interface version and the game checks it before it calls
 * anything else.
 */
#ifndef QUINTARO_AUDIO_MODULE_H
#define QUINTARO_AUDIO_MODULE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a function's meaning or signature below changes. */
#define QUINTARO_AUDIO_VERSION 2

/* One output that plays one cue at a time. It holds the audio device only while a cue
 * sounds: between cues nothing of it is open, so neither the game nor the sound server
 * is woken by it. */
typedef struct QuintaroAudioOut QuintaroAudioOut;

/* The module's interface version: QUINTARO_AUDIO_VERSION as the module was built. */
typedef int (*QuintaroAudioVersionFn)(void);
/* A new output, or null when none can be made. Nothing talks to the sound server yet. */
typedef QuintaroAudioOut *(*QuintaroAudioNewFn)(void);
/* Stops what plays, then plays interleaved PCM samples from their beginning on the
 * default output and returns at once; the device is opened if it is not open. The
 * samples are copied: the caller's bytes may go as soon as this returns. bits is 8
 * (unsigned), 16 or 32 (signed, little-endian). Without an output device, or with a
 * format it refuses, it plays nothing. Returns the milliseconds after which the caller
 * is to call release (at least 1), or 0 when nothing plays and nothing is held open. */
typedef int (*QuintaroAudioStartFn)(QuintaroAudioOut *out, int channels, int rate, int bits,
                                    const void *samples, size_t bytes);
/* Stops what plays. The device stays open for a cue that follows at once; release
 * closes it. */
typedef void (*QuintaroAudioStopFn)(QuintaroAudioOut *out);
/* Closes the device once what was started has been played out, past the device's own
 * latency. Returns 0 when the device is closed (or was not open), otherwise the
 * milliseconds after which to call again. */
typedef int (*QuintaroAudioReleaseFn)(QuintaroAudioOut *out);
/* Stops what plays, closes the device and frees the output. */
typedef void (*QuintaroAudioFreeFn)(QuintaroAudioOut *out);

/* The names the module exports them under. */
#define QUINTARO_AUDIO_VERSION_NAME "quintaro_audio_version"
#define QUINTARO_AUDIO_NEW_NAME "quintaro_audio_new"
#define QUINTARO_AUDIO_START_NAME "quintaro_audio_start"
#define QUINTARO_AUDIO_STOP_NAME "quintaro_audio_stop"
#define QUINTARO_AUDIO_RELEASE_NAME "quintaro_audio_release"
#define QUINTARO_AUDIO_FREE_NAME "quintaro_audio_free"

#ifdef __cplusplus
}
#endif

#endif
