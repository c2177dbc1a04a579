// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerRec.h"

#include <algorithm>

// Converts records to and from their 36 file bytes; a length byte over 30 and the bytes after the
// name pass through unchanged, so decoding and re-encoding is lossless.
std::string TPlayerRec::Name() const {
    return std::string(NameChars.data(), NameSize());
}

TPlayerRec TPlayerRec::FromName(const std::string &name) {
    TPlayerRec rec;
    // Bounds the copy below and makes the cast to one byte lossless: 300 bytes give 30, not 44.
    const std::size_t length = std::min(name.size(), kMaxNameLength);
    rec.NameLength = static_cast<std::uint8_t>(length);
    std::memcpy(rec.NameChars.data(), name.data(), length);
    return rec;
}

void EncodePlayerRec(const TPlayerRec &rec, unsigned char *out) {
    out[0] = rec.NameLength;
    std::memcpy(out + 1, rec.NameChars.data(), kMaxNameLength);
    out[31] = rec.Padding;
    std::uint32_t score;
    // Unsigned bits make the shifts host-independent: -2 is written as FE FF FF FF.
    std::memcpy(&score, &rec.HighScore, sizeof score);
    out[32] = static_cast<unsigned char>(score);
    out[33] = static_cast<unsigned char>(score >> 8);
    out[34] = static_cast<unsigned char>(score >> 16);
    out[35] = static_cast<unsigned char>(score >> 24);
}

TPlayerRec DecodePlayerRec(const unsigned char *in) {
    TPlayerRec rec;
    DecodePlayerRec(in, rec);
    return rec;
}

bool IsUnseenNameCharacter(char32_t c) {
    return c < 0x20 || (0x7F <= c && c <= 0x9F) || c == 0xAD || c == 0x200B ||
           (0x2060 <= c && c <= 0x2064) || c == 0xFEFF;
}

namespace {

// The character of the well-formed UTF-8 sequence at the start of bytes and its length,
// or a length of 0 when none starts there: no overlong form, no surrogate, nothing
// beyond U+10FFFF.
std::size_t Utf8Sequence(std::string_view bytes, char32_t &c) {
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((at(i) & 0xC0u) != 0x80u) {
            return 0;
        }
        c = c << 6 | (at(i) & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (0xD800 <= c && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

} // namespace

bool HoldsOnlyUnseenCharacters(std::string_view name) {
    // Controls and soft hyphens only: none of them starts a UTF-8 sequence, so such a
    // name reads as ISO 8859-1.
    if (std::all_of(name.begin(), name.end(), [](char b) {
            const auto u = static_cast<unsigned char>(b);
            return IsUnseenNameCharacter(u);
        })) {
        return true;
    }
    // Otherwise a byte of it shows when it reads as ISO 8859-1: it is blank only when it
    // is well-formed UTF-8 of characters no name holds.
    while (!name.empty()) {
        char32_t c = 0;
        const std::size_t length = Utf8Sequence(name, c);
        if (length == 0 || !IsUnseenNameCharacter(c)) {
            return false;
        }
        name.remove_prefix(length);
    }
    return true;
}
