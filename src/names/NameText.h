// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "PlayerRec.h"

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// A player's name as the player reads it and as the roster stores it. A name whose
// characters all lie in ISO 8859-1 is stored one byte a character, the form a roster's
// one-byte names are read in, unless those bytes would read back as other text; any other
// name is stored as UTF-8 in the same 30 bytes.
// Names are compared as their stored bytes, so every place that turns typed text into
// a name, or a name into text on screen, goes through here.
namespace NameText {

// The most bytes a stored name holds.
constexpr std::size_t kStoredLength = kMaxNameLength;

// A stored name's bytes as text on screen: decoded as UTF-8 when they are well-formed
// UTF-8 holding at least one multi-byte sequence, else read as ISO 8859-1.
QString Shown(std::string_view stored);

// Typed or pasted text as it is stored: control characters and the invisible ones that
// make names look alike dropped (IsUnseenNameCharacter), put in normal form C, and cut
// to the longest run of whole characters, each with its combining marks, that fits in
// 30 bytes. Shown() gives that run back. Empty when nothing of the text fits.
std::string Stored(const QString &typed);

// True when typed text holds a character to store but the first, with its marks, takes
// more than the 30 bytes a name holds, so that nothing of it can be stored.
bool FirstCharacterTooLong(const QString &typed);

} // namespace NameText
