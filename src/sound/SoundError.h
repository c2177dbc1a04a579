// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QString>

#include <stdexcept>

// A cue file that cannot be opened or is no RIFF/WAVE PCM file, or a sound module that
// cannot be loaded; the message says why and names the file.
class EMCIDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises EMCIDeviceError for the cue file: "Cannot play the sound "<file>": <why>".
[[noreturn]] void RaiseSoundError(const QString &fileName, const QString &why);
