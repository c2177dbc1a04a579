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
#define QUINTARO_AUDIO_VERSION 3

/* One output with a thread of its own, which does everything that talks to the audio
 * library and the sound server: opening the device, playing, pausing and closing it. The
 * caller's thread only hands cues over and never waits on either. Cues are mixed: a new
 * cue never cuts one that still sounds. Between cues the device is paused (or closed
 * where it cannot be paused), so neither the game nor the sound server is woken by it,
 * and the thread sleeps until the next cue. */
typedef struct QuintaroAudioOut QuintaroAudioOut;

/* The module's interface version: QUINTARO_AUDIO_VERSION as the module was built. */
typedef int (*QuintaroAudioVersionFn)(void);
/* A new output, or null when none can be made. Neither its thread nor the sound server
 * is started yet: that waits for the first play. */
typedef QuintaroAudioOut *(*QuintaroAudioNewFn)(void);
/* Hands interleaved PCM samples to the output's thread, which plays them from their
 * beginning on the default output, and returns at once. The samples are copied: the
 * caller's bytes may go as soon as this returns. bits is 8 (unsigned), 16 or 32 (signed,
 * little-endian). Without an output device, or with a format it refuses, nothing is
 * heard and nothing is said. Returns 1 when the cue was handed over, 0 when its format
 * is none that can be played. */
typedef int (*QuintaroAudioPlayFn)(QuintaroAudioOut *out, int channels, int rate, int bits,
                                   const void *samples, size_t bytes);
/* Ends the output: its thread closes the device and ends. It is waited for a moment
 * only: a thread that a stalled device holds inside the audio library is left behind,
 * with what it uses, for the end of the process to take. */
typedef void (*QuintaroAudioFreeFn)(QuintaroAudioOut *out);

/* The names the module exports them under. */
#define QUINTARO_AUDIO_VERSION_NAME "quintaro_audio_version"
#define QUINTARO_AUDIO_NEW_NAME "quintaro_audio_new"
#define QUINTARO_AUDIO_PLAY_NAME "quintaro_audio_play"
#define QUINTARO_AUDIO_FREE_NAME "quintaro_audio_free"

#ifdef __cplusplus
}
#endif

#endif
