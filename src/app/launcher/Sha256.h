// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// SHA-256 (FIPS 180-4), fed in pieces; the digest as 64 lower-case hexadecimal digits.
// Plain C++, for the launcher, which links no library beyond the C++ one.
class TSha256 {
public:
    TSha256();
    void Add(const void *data, std::size_t size);
    std::string HexDigest(); // ends the hash; call once

private:
    void Block(const std::uint8_t *block);

    std::uint32_t State[8];
    std::uint8_t Pending[64];
    std::size_t PendingSize = 0;
    std::uint64_t Length = 0; // bytes
};
