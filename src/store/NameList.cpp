// Quintaro - a dice game. MIT licence, see LICENSE.
#include "NameList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

// A 64-bit hash of a name of up to a few dozen bytes, never 0 (0 marks a free slot).
std::uint64_t NameHash(std::string_view name) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (name.size() * 0xC2B2AE3D27D4EB4Full);
    const char *p = name.data();
    std::size_t n = name.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    if (n > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, n);
        h = (h ^ word) * 0x94D049BB133111EBull;
        h ^= h >> 32;
    }
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 30;
    return h == 0 ? 1 : h;
}

// An open-addressing table of rows keyed by the hashes of their names, filled once.
// Lookups go in batches whose slots are fetched from memory ahead of their use: with
// millions of names nearly every slot is a cache miss.
class TRowTable {
public:
    explicit TRowTable(std::size_t rows) {
        std::size_t capacity = 16;
        while (capacity < rows + rows / 2 + 1)
            capacity *= 2;
        Hashes.assign(capacity, 0);
        Rows.resize(capacity);
        Mask = capacity - 1;
    }

    template <typename TRowOf, typename TNameOf>
    void Insert(std::size_t count, TRowOf rowOf, TNameOf nameOf) {
        Batches(count, rowOf, nameOf, [this](std::uint64_t h, std::uint32_t row) {
            std::size_t i = h & Mask;
            while (Hashes[i] != 0)
                i = (i + 1) & Mask;
            Hashes[i] = h;
            Rows[i] = row;
        });
    }

    // For each probe row, onMatch(tableRow, probeRow) for every table row of the same
    // name, until onMatch returns false.
    template <typename TRowOf, typename TNameOf, typename TOnMatch>
    void Probe(std::size_t count, TRowOf rowOf, TNameOf nameOf, TOnMatch onMatch) {
        Batches(count, rowOf, nameOf, [&](std::uint64_t h, std::uint32_t row) {
            for (std::size_t i = h & Mask; Hashes[i] != 0; i = (i + 1) & Mask)
                if (Hashes[i] == h && nameOf(Rows[i]) == nameOf(row) && !onMatch(Rows[i], row))
                    return;
        });
    }

private:
    template <typename TRowOf, typename TNameOf, typename TEach>
    void Batches(std::size_t count, TRowOf rowOf, TNameOf nameOf, TEach each) {
        constexpr std::size_t kBatch = 16;
        std::uint64_t hashes[kBatch];
        std::uint32_t rows[kBatch];
        for (std::size_t done = 0; done < count;) {
            const std::size_t n = std::min(kBatch, count - done);
            for (std::size_t k = 0; k < n; ++k) {
                rows[k] = rowOf(done + k);
                hashes[k] = NameHash(nameOf(rows[k]));
                __builtin_prefetch(&Hashes[hashes[k] & Mask]);
            }
            for (std::size_t k = 0; k < n; ++k)
                each(hashes[k], rows[k]);
            done += n;
        }
    }

    std::vector<std::uint64_t> Hashes;
    std::vector<std::uint32_t> Rows;
    std::size_t Mask = 0;
};

} // namespace

void TNameList::Reserve(std::size_t names, std::size_t bytes) {
    Chars.reserve(Chars.size() + bytes);
    Ends.reserve(Ends.size() + names);
    Records.reserve(Records.size() + names);
}

void TNameList::Append(std::string_view name, std::uint32_t record) {
    if (Chars.size() + name.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many names to list");
    Chars.insert(Chars.end(), name.begin(), name.end());
    Ends.push_back(static_cast<std::uint32_t>(Chars.size()));
    Records.push_back(record);
}

void TNameList::Append(TNameList &&other) {
    if (Empty()) {
        *this = std::move(other);
        return;
    }
    Reserve(other.Size(), other.Chars.size());
    for (std::size_t row = 0; row < other.Size(); ++row)
        Append(other.Name(row), other.Record(row));
}

std::size_t TNameList::Find(std::string_view name) const {
    for (std::size_t row = 0; row < Size(); ++row)
        if (Name(row) == name)
            return row;
    return Size();
}

void TNameList::RemoveMarked(const std::vector<bool> &marks) {
    std::size_t kept = 0;
    std::uint32_t end = 0;
    std::uint32_t begin = 0;
    for (std::size_t row = 0; row < Size(); ++row) {
        const std::uint32_t rowEnd = Ends[row];
        if (row >= marks.size() || !marks[row]) {
            const std::uint32_t length = rowEnd - begin;
            if (end != begin)
                std::memmove(Chars.data() + end, Chars.data() + begin, length);
            end += length;
            Ends[kept] = end;
            Records[kept] = Records[row];
            ++kept;
        }
        begin = rowEnd;
    }
    Chars.resize(end);
    Ends.resize(kept);
    Records.resize(kept);
    // The pages behind the kept names were written and stay resident until the buffers
    // are given back: when half of them or more is left over, they move to buffers of
    // their size, with a little room for names added later.
    const auto fit = [](auto &buffer) {
        if (buffer.size() * 2 > buffer.capacity())
            return;
        std::remove_reference_t<decltype(buffer)> fitted;
        fitted.reserve(buffer.size() + buffer.size() / 16 + 64);
        fitted.assign(buffer.begin(), buffer.end());
        buffer.swap(fitted);
    };
    fit(Chars);
    fit(Ends);
    fit(Records);
}

void TNameList::Clear() {
    std::vector<char>().swap(Chars);
    std::vector<std::uint32_t>().swap(Ends);
    std::vector<std::uint32_t>().swap(Records);
}

TListKeep::TListKeep(TNameList &list, const std::vector<bool> &removed)
    : List(list), RemovedRows(removed) {
    FindRemovedNamesThatStay();
    // Each record's row, from the hints; a record hinted by two rows keeps the first.
    std::uint32_t last = 0;
    bool any = false;
    for (std::size_t row = 0; row < List.Size(); ++row) {
        const std::uint32_t record = List.Record(row);
        if (record != TNameList::kNoRecord) {
            last = std::max(last, record);
            any = true;
        }
    }
    if (any)
        RowOf.assign(std::size_t(last) + 1, TNameList::kNoRecord);
    for (std::size_t row = 0; row < List.Size(); ++row) {
        const std::uint32_t record = List.Record(row);
        if (record != TNameList::kNoRecord && RowOf[record] == TNameList::kNoRecord)
            RowOf[record] = static_cast<std::uint32_t>(row);
        List.SetRecord(row, TNameList::kNoRecord);
    }
}

void TListKeep::FindRemovedNamesThatStay() {
    const std::size_t rows = List.Size();
    std::size_t removed = 0;
    for (std::size_t row = 0; row < rows; ++row)
        removed += Removed(row) ? 1 : 0;
    if (removed == 0 || removed == rows)
        return;
    AlsoStays.assign(rows, false);
    const bool hashRemoved = removed <= rows - removed;
    std::vector<std::uint32_t> smaller, larger;
    smaller.reserve(hashRemoved ? removed : rows - removed);
    larger.reserve(hashRemoved ? rows - removed : removed);
    for (std::size_t row = 0; row < rows; ++row)
        (Removed(row) == hashRemoved ? smaller : larger).push_back(static_cast<std::uint32_t>(row));
    const auto nameOf = [this](std::uint32_t row) { return List.Name(row); };
    TRowTable table(smaller.size());
    table.Insert(
        smaller.size(), [&](std::size_t i) { return smaller[i]; }, nameOf);
    std::vector<std::uint32_t>().swap(smaller);
    table.Probe(
        larger.size(), [&](std::size_t i) { return larger[i]; }, nameOf,
        [&](std::uint32_t tableRow, std::uint32_t probeRow) {
            if (hashRemoved) {
                AlsoStays[tableRow] = true; // every removed row of this name
                return true;
            }
            AlsoStays[probeRow] = true;
            return false;
        });
}

bool TListKeep::Keeps(std::int64_t record, std::string_view name, std::int64_t newRecord) {
    const std::uint32_t newHint = newRecord < 0 || newRecord >= TNameList::kNoRecord
                                      ? TNameList::kNoRecord
                                      : static_cast<std::uint32_t>(newRecord);
    if (record >= 0 && static_cast<std::uint64_t>(record) < RowOf.size()) {
        const std::uint32_t row = RowOf[static_cast<std::size_t>(record)];
        if (row != TNameList::kNoRecord && List.Name(row) == name) {
            if (!Removed(row)) {
                List.SetRecord(row, newHint);
                return true;
            }
            return row < AlsoStays.size() && AlsoStays[row];
        }
    }
    return StaysListed(name, newHint);
}

bool TListKeep::StaysListed(std::string_view name, std::uint32_t newRecord) {
    // Sorted by hash, the staying rows answer any name in a binary search.
    if (!StayingIndexMade) {
        StayingIndexMade = true;
        for (std::size_t row = 0; row < List.Size(); ++row)
            if (!Removed(row))
                StayingIndex.push_back(static_cast<std::uint32_t>(row));
        std::vector<std::uint64_t> hashes(List.Size());
        for (const std::uint32_t row : StayingIndex)
            hashes[row] = NameHash(List.Name(row));
        std::sort(StayingIndex.begin(), StayingIndex.end(), [&](std::uint32_t a, std::uint32_t b) {
            return hashes[a] != hashes[b] ? hashes[a] < hashes[b] : a < b;
        });
        StayingHashes.reserve(StayingIndex.size());
        for (const std::uint32_t row : StayingIndex)
            StayingHashes.push_back(hashes[row]);
    }
    const std::uint64_t h = NameHash(name);
    auto it = std::lower_bound(StayingHashes.begin(), StayingHashes.end(), h);
    for (; it != StayingHashes.end() && *it == h; ++it) {
        const std::uint32_t row = StayingIndex[std::size_t(it - StayingHashes.begin())];
        if (List.Name(row) == name) {
            if (List.Record(row) == TNameList::kNoRecord)
                List.SetRecord(row, newRecord);
            return true;
        }
    }
    return false;
}
