// Quintaro - a dice game. MIT licence, see LICENSE.
#include "NameList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

std::uint64_t Load8(const char *p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// A 64-bit hash of a name, never 0. Names are short (a stored one has at most 30
// bytes): up to 32 bytes are taken as at most four words, which may overlap, each mixed
// on its own so that the multiplications do not wait for each other.
std::uint64_t NameHash(std::string_view name) {
    const char *p = name.data();
    const std::size_t n = name.size();
    std::uint64_t a = 0, b = 0, c = 0, d = 0;
    if (n <= 8) {
        std::memcpy(&a, p, n);
    } else if (n <= 16) {
        a = Load8(p);
        b = Load8(p + n - 8);
    } else if (n <= 32) {
        a = Load8(p);
        b = Load8(p + 8);
        c = Load8(p + n - 16);
        d = Load8(p + n - 8);
    } else {
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            a = (a ^ Load8(p + i)) * 0xBF58476D1CE4E5B9ull + 0x9E3779B97F4A7C15ull;
        b = Load8(p + n - 8);
    }
    std::uint64_t h = ((a ^ 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull) ^
                      ((b ^ 0xC2B2AE3D27D4EB4Full) * 0x94D049BB133111EBull) ^
                      ((c ^ 0x165667B19E3779F9ull) * 0xD6E8FEB86659FD93ull) ^
                      ((d ^ 0x27D4EB2F165667C5ull) * 0xFF51AFD7ED558CCDull) ^ n;
    h ^= h >> 32;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return h == 0 ? 1 : h;
}

// A row and 32 bits of its name's hash.
struct TTagged {
    std::uint32_t Tag;
    std::uint32_t Row;
};

// The rows of one side of a match, sorted into buckets by the top bits of their
// names' hashes (a counting sort: one pass to count, one to place).
struct TBuckets {
    std::vector<TTagged> Entries;
    std::vector<std::size_t> Starts; // bucket b is Entries[Starts[b], Starts[b + 1])
};

template <typename TNameOf>
TBuckets SortIntoBuckets(const std::vector<std::uint32_t> &rows, unsigned bits, TNameOf nameOf) {
    TBuckets out;
    const std::size_t buckets = std::size_t(1) << bits;
    out.Starts.assign(buckets + 1, 0);
    // Each name is hashed once: the bucket in the tag's place until the rows are placed.
    std::vector<TTagged> hashed(rows.size());
    std::vector<std::uint32_t> tags(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint64_t h = NameHash(nameOf(rows[i]));
        const std::uint32_t bucket = bits == 0 ? 0 : static_cast<std::uint32_t>(h >> (64 - bits));
        hashed[i] = {bucket, rows[i]};
        tags[i] = static_cast<std::uint32_t>(h);
        ++out.Starts[bucket + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b)
        out.Starts[b + 1] += out.Starts[b];
    std::vector<std::size_t> next(out.Starts.begin(), out.Starts.end() - 1);
    out.Entries.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.Entries[next[hashed[i].Tag]++] = {tags[i], hashed[i].Row};
    return out;
}

// Calls onMatch(smallerRow, largerRow) for every pair of rows of the two sides whose
// names are equal, until it returns false for a larger row. The sides go into buckets
// by hash first (few enough buckets that placing the rows in them stays in the cache)
// so that each bucket's table is small enough to stay in the cache too:
// with millions of names a single table would miss the cache at nearly every step.
template <typename TNameOf, typename TOnMatch>
void MatchNames(const std::vector<std::uint32_t> &smaller, const std::vector<std::uint32_t> &larger,
                TNameOf nameOf, TOnMatch onMatch) {
    unsigned bits = 0;
    while (bits < 8 && (smaller.size() >> bits) > 4096)
        ++bits;
    const TBuckets small = SortIntoBuckets(smaller, bits, nameOf);
    const TBuckets large = SortIntoBuckets(larger, bits, nameOf);
    std::vector<std::uint32_t> slots; // 1 + an index into the bucket's entries; 0: free
    for (std::size_t b = 0; b + 1 < small.Starts.size(); ++b) {
        const std::size_t first = small.Starts[b], count = small.Starts[b + 1] - first;
        if (count == 0)
            continue;
        std::size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        const std::size_t mask = capacity - 1;
        slots.assign(capacity, 0);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = small.Entries[first + i].Tag & mask;
            while (slots[at] != 0)
                at = (at + 1) & mask;
            slots[at] = static_cast<std::uint32_t>(i + 1);
        }
        for (std::size_t j = large.Starts[b]; j < large.Starts[b + 1]; ++j) {
            const TTagged probe = large.Entries[j];
            for (std::size_t at = probe.Tag & mask; slots[at] != 0; at = (at + 1) & mask) {
                const TTagged &entry = small.Entries[first + slots[at] - 1];
                if (entry.Tag == probe.Tag && nameOf(entry.Row) == nameOf(probe.Row) &&
                    !onMatch(entry.Row, probe.Row))
                    break;
            }
        }
    }
}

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
    MatchNames(smaller, larger, nameOf, [&](std::uint32_t smallRow, std::uint32_t largeRow) {
        if (hashRemoved) {
            AlsoStays[smallRow] = true; // every removed row of this name
            return true;
        }
        AlsoStays[largeRow] = true;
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
