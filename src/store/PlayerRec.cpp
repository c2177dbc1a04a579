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
