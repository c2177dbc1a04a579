// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// A hash index of names for the roster's rebuilds: where in a list a name stands first,
// in expected constant time, so that a rebuild costs time linear in the roster and the
// list instead of their product. Open addressing with linear probing over one array
// whose slots hold a name's hash and its position; the names stay where the caller
// keeps them, which must outlive the index.
class TNameIndex {
public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

    explicit TNameIndex(const std::vector<std::string_view> &names) : Names(names) {
        std::size_t capacity = 16;
        while (capacity < names.size() * 2)
            capacity *= 2;
        Slots.assign(capacity, 0);
        Mask = capacity - 1;
        std::vector<std::uint32_t> hashes(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            hashes[i] = Hash(names[i]);
        // Inserting in list order keeps the first position of a name listed twice. A
        // big index does not fit the caches: fetch the slots a few names ahead.
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i + kAhead < names.size())
                Prefetch(hashes[i + kAhead]);
            Insert(static_cast<std::uint32_t>(i), hashes[i]);
        }
    }

    // The first position of name in the list, or kAbsent. hash is Hash(name).
    std::uint32_t Find(std::string_view name, std::uint32_t hash) const {
        std::size_t slot = hash & Mask;
        for (std::uint64_t s; (s = Slots[slot]) != 0; slot = (slot + 1) & Mask) {
            const auto position = static_cast<std::uint32_t>(s) - 1;
            if (static_cast<std::uint32_t>(s >> 32) == hash && Names[position] == name)
                return position;
        }
        return kAbsent;
    }
    std::uint32_t Find(std::string_view name) const { return Find(name, Hash(name)); }

    void Prefetch(std::uint32_t hash) const {
#if defined(__GNUC__)
        __builtin_prefetch(&Slots[hash & Mask]);
#endif
    }

    // A fast hash of a short byte string (names have at most 30 bytes): 8 bytes at a
    // time, each word mixed with multiplies.
    static std::uint32_t Hash(std::string_view name) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
        const char *p = name.data();
        std::size_t n = name.size();
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            h = Mix(h ^ w);
        }
        if (n > 0) {
            std::uint64_t w = 0;
            std::memcpy(&w, p, n);
            h = Mix(h ^ w);
        }
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

private:
    void Insert(std::uint32_t position, std::uint32_t hash) {
        std::size_t slot = hash & Mask;
        for (std::uint64_t s; (s = Slots[slot]) != 0; slot = (slot + 1) & Mask) {
            if (static_cast<std::uint32_t>(s >> 32) == hash &&
                Names[static_cast<std::uint32_t>(s) - 1] == Names[position])
                return; // listed before: the first position stays
        }
        Slots[slot] = (std::uint64_t{hash} << 32) | (std::uint64_t{position} + 1);
    }

    static std::uint64_t Mix(std::uint64_t x) {
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 31;
        x *= 0x94D049BB133111EBull;
        return x ^ (x >> 29);
    }

    const std::vector<std::string_view> &Names;
    std::vector<std::uint64_t> Slots; // 0 empty, else hash << 32 | (position + 1)
    std::size_t Mask = 0;
};
