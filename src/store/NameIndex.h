// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// A hash index of names for the roster's rebuilds: which entry, if any, holds a given
// name, in expected constant time, so that a rebuild costs time linear in the roster
// and the list instead of their product. Open addressing over one array of 32-bit
// entry numbers; the names themselves stay where the caller keeps them, which must
// outlive the index. Equal names are one entry: the first inserted.
class TNameIndex {
public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

    explicit TNameIndex(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        Slots.assign(capacity, kAbsent);
        Mask = capacity - 1;
        Names.reserve(expected);
        Hashes.reserve(expected);
    }

    // The entry of name, inserted as a new last entry when it is not there yet.
    std::uint32_t Insert(std::string_view name) {
        const std::uint32_t hash = Hash(name);
        std::size_t slot = hash & Mask;
        while (Slots[slot] != kAbsent) {
            const std::uint32_t entry = Slots[slot];
            if (Hashes[entry] == hash && Names[entry] == name)
                return entry;
            slot = (slot + 1) & Mask;
        }
        const auto entry = static_cast<std::uint32_t>(Names.size());
        Names.push_back(name);
        Hashes.push_back(hash);
        Slots[slot] = entry;
        return entry;
    }

    // The entry of name, or kAbsent.
    std::uint32_t Find(std::string_view name) const {
        const std::uint32_t hash = Hash(name);
        std::size_t slot = hash & Mask;
        while (Slots[slot] != kAbsent) {
            const std::uint32_t entry = Slots[slot];
            if (Hashes[entry] == hash && Names[entry] == name)
                return entry;
            slot = (slot + 1) & Mask;
        }
        return kAbsent;
    }

    std::size_t Size() const { return Names.size(); }

    // A fast hash of a short byte string (names have at most 30 bytes): 8 bytes at a
    // time, each word mixed with a multiply.
    static std::uint32_t Hash(std::string_view name) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
        const char *p = name.data();
        std::size_t n = name.size();
        while (n >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            h = Mix(h ^ w);
            p += 8;
            n -= 8;
        }
        if (n > 0) {
            std::uint64_t w = 0;
            std::memcpy(&w, p, n);
            h = Mix(h ^ w);
        }
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

private:
    static std::uint64_t Mix(std::uint64_t x) {
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 31;
        x *= 0x94D049BB133111EBull;
        return x ^ (x >> 29);
    }

    std::vector<std::uint32_t> Slots;
    std::size_t Mask = 0;
    std::vector<std::string_view> Names;
    std::vector<std::uint32_t> Hashes;
};
