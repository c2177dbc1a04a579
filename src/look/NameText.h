// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "PlayerRec.h"

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// A player's name as the player reads it and as the roster stores it. A name whose
// characters all lie in ISO 8859-1 is stored one byte a character, as every roster
// written before holds it; any other name is stored as UTF-8 in the same 30 bytes.
// Names are compared as their stored bytes, so every place that turns typed text into
// a name, or a name into text on screen, goes through here.
namespace NameText {

// The most bytes a stored name holds.
constexpr std::size_t kStoredLength = kMaxNameLength;

// A stored name's bytes as text on screen: decoded as UTF-8 when they are well-formed
// UTF-8 holding at least one multi-byte sequence, else read as ISO 8859-1.
QString Shown(std::string_view stored);

// Typed or pasted text as it is stored: control characters dropped, put in normal
// form C, and cut to the longest run of whole characters, each with its combining
// marks, that fits in 30 bytes. Empty when nothing of the text fits.
std::string Stored(const QString &typed);

} // namespace NameText
