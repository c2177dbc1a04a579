// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The 36-byte roster record and its byte encoding: length byte, 30 name bytes, padding
// byte, high score as a signed 32-bit integer with its least significant byte first.
// Independent of the host.

inline constexpr std::size_t kRecordSize = 36;
inline constexpr std::size_t kMaxNameLength = 30;

// One roster record, laid out as in the file. Name bytes after the name and the padding
// byte carry nothing; they are kept so that copying a record copies them unchanged.
struct TPlayerRec {
    std::uint8_t NameLength = 0;                  // as stored; readers take at most 30
    std::array<char, kMaxNameLength> NameChars{}; // the name's bytes, then anything
    std::uint8_t Padding = 0;
    std::int32_t HighScore = 0;

    // The name: the first min(NameLength, 30) bytes. Never reads outside the record.
    std::string Name() const;
    std::size_t NameSize() const {
        return NameLength < kMaxNameLength ? NameLength : kMaxNameLength;
    }

    // A new record: the first 30 bytes of name, high score 0, every other byte 0.
    static TPlayerRec FromName(const std::string &name);
};
static_assert(sizeof(TPlayerRec) == kRecordSize, "TPlayerRec is the 36-byte file record");
static_assert(offsetof(TPlayerRec, NameChars) == 1 && offsetof(TPlayerRec, Padding) == 31 &&
                  offsetof(TPlayerRec, HighScore) == 32,
              "TPlayerRec's fields stand at their file offsets");

using TRecordBytes = std::array<unsigned char, kRecordSize>;

// A name as the roster stores it: its first 30 bytes.
inline std::string_view StoredName(std::string_view name) {
    return std::string_view(name.data(),
                            name.size() < kMaxNameLength ? name.size() : kMaxNameLength);
}

// The characters no name holds: the control characters, and the invisible ones that
// make a name look like another or look blank: the zero width space, the word joiner
// and the invisible operators after it, the zero width no-break space (the byte order
// mark) and the soft hyphen. The zero width joiner and non-joiner are characters of a
// name: scripts and emoji sequences need them.
bool IsUnseenNameCharacter(char32_t c);

// True when a stored name, read as names are read (as UTF-8 when its bytes are
// well-formed UTF-8 holding a multi-byte sequence, else as ISO 8859-1), holds only
// characters no name holds: NUL bytes, for instance.
bool HoldsOnlyUnseenCharacters(std::string_view name);

// True when a stored name shows nothing: it is empty, or holds only characters no name
// holds. Nearly every name starts with a letter, a digit or a blank, which shows
// whichever way the name is read.
inline bool IsBlankName(std::string_view name) {
    if (name.empty()) {
        return true;
    }
    const auto first = static_cast<unsigned char>(name[0]);
    return (first < 0x20 || first >= 0x7F) && HoldsOnlyUnseenCharacters(name);
}

// The fields of an encoded record, read in place: the name's bytes and length (at most
// 30, whatever the length byte says) and the high score.
inline const char *EncodedName(const unsigned char *in) {
    return reinterpret_cast<const char *>(in + 1);
}
inline std::size_t EncodedNameSize(const unsigned char *in) {
    return in[0] < kMaxNameLength ? in[0] : kMaxNameLength;
}
inline std::string_view EncodedNameView(const unsigned char *in) {
    return std::string_view(EncodedName(in), EncodedNameSize(in));
}
inline std::int32_t EncodedHighScore(const unsigned char *in) {
    const std::uint32_t score = std::uint32_t{in[32]} | std::uint32_t{in[33]} << 8 |
                                std::uint32_t{in[34]} << 16 | std::uint32_t{in[35]} << 24;
    std::int32_t value;
    std::memcpy(&value, &score, sizeof value);
    return value;
}

void EncodePlayerRec(const TPlayerRec &rec, unsigned char *out);
TPlayerRec DecodePlayerRec(const unsigned char *in);
inline void DecodePlayerRec(const unsigned char *in, TPlayerRec &rec) {
    rec.NameLength = in[0];
    std::memcpy(rec.NameChars.data(), in + 1, kMaxNameLength);
    rec.Padding = in[31];
    rec.HighScore = EncodedHighScore(in);
}
inline TRecordBytes EncodePlayerRec(const TPlayerRec &rec) {
    TRecordBytes bytes;
    EncodePlayerRec(rec, bytes.data());
    return bytes;
}
