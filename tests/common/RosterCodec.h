// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The roster's bytes written and read by the tests themselves, independently of the
// roster code, so that a test sees the file exactly as it lies on disk: 36 bytes a
// record, a length byte, 30 name bytes (a name longer than 30 bytes is cut, what follows
// it is 0), a padding byte 0, the high score as a signed 32-bit integer, least
// significant byte first. Plain C++, for every test folder.
namespace RosterCodec {

using TRec = std::pair<std::string, std::int32_t>; // name, high score

inline std::string Encode(const std::vector<TRec> &recs) {
    std::string bytes;
    for (const auto &[name, score] : recs) {
        std::string rec(36, '\0');
        const std::size_t length = std::min<std::size_t>(name.size(), 30);
        rec[0] = static_cast<char>(length);
        rec.replace(1, length, name, 0, length);
        const auto u = static_cast<std::uint32_t>(score);
        for (int i = 0; i < 4; ++i)
            rec[std::size_t(32 + i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
        bytes += rec;
    }
    return bytes;
}

// Every whole record in file order (a short tail is no record). A length byte above 30
// gives the 30 name bytes, as the game reads it.
inline std::vector<TRec> Decode(std::string_view bytes) {
    std::vector<TRec> recs;
    for (std::size_t at = 0; at + 36 <= bytes.size(); at += 36) {
        const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(bytes[at]), 30);
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= std::uint32_t{static_cast<unsigned char>(bytes[at + 32 + std::size_t(i)])}
                 << (8 * i);
        recs.emplace_back(std::string(bytes.substr(at + 1, length)), static_cast<std::int32_t>(u));
    }
    return recs;
}

} // namespace RosterCodec
