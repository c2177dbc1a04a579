// Quintaro - a dice game. MIT licence, see LICENSE.
#include "NameList.h"
#include "MemoryPages.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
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

// The rows of one side of a match (those that in(row) picks, count of them), sorted into
// buckets by the top bits of their names' hashes. Hashes spread evenly, so each bucket
// is given room for its expected share and some: the rows go to their buckets in one
// pass, each name hashed once. Should a bucket still overflow, a counting sort (a pass
// to count, one to place) does it exactly.
struct TBuckets {
    std::unique_ptr<TTagged[]> Entries; // not cleared first: every slot read is written
    std::vector<std::size_t> Starts;    // bucket b is Entries[Starts[b], Ends[b])
    std::vector<std::size_t> Ends;

    template <typename TIn, typename TNameOf>
    TBuckets(std::size_t rows, std::size_t count, unsigned bits, TIn in, TNameOf nameOf) {
        const std::size_t buckets = std::size_t(1) << bits;
        const auto bucketOf = [bits](std::uint64_t h) {
            return bits == 0 ? std::size_t(0) : std::size_t(h >> (64 - bits));
        };
        const std::size_t share = count / buckets;
        std::size_t room = share + 64;
        for (std::size_t spread = 1; spread * spread < share; ++spread)
            room = share + 8 * spread + 64; // about eight standard deviations
        Entries.reset(new TTagged[buckets * room]);
        Starts.resize(buckets);
        Ends.resize(buckets);
        for (std::size_t b = 0; b < buckets; ++b)
            Starts[b] = Ends[b] = b * room;
        bool overflow = false;
        for (std::size_t row = 0; row < rows && !overflow; ++row) {
            if (!in(row))
                continue;
            const std::uint64_t h = NameHash(nameOf(static_cast<std::uint32_t>(row)));
            const std::size_t b = bucketOf(h);
            if (Ends[b] == Starts[b] + room) {
                overflow = true;
                break;
            }
            Entries[Ends[b]++] = {static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(row)};
        }
        if (!overflow)
            return;
        std::vector<std::size_t> sizes(buckets + 1, 0);
        for (std::size_t row = 0; row < rows; ++row)
            if (in(row))
                ++sizes[bucketOf(NameHash(nameOf(static_cast<std::uint32_t>(row)))) + 1];
        for (std::size_t b = 0; b < buckets; ++b)
            sizes[b + 1] += sizes[b];
        Entries.reset(new TTagged[count]);
        for (std::size_t b = 0; b < buckets; ++b)
            Starts[b] = Ends[b] = sizes[b];
        for (std::size_t row = 0; row < rows; ++row) {
            if (!in(row))
                continue;
            const std::uint64_t h = NameHash(nameOf(static_cast<std::uint32_t>(row)));
            Entries[Ends[bucketOf(h)]++] = {static_cast<std::uint32_t>(h),
                                            static_cast<std::uint32_t>(row)};
        }
    }
};

// The rows of one bucket of the small side of a match in an open-addressing table of
// their hash tags. Equal names share one slot, chained behind it, so that a name listed
// thousands of times costs a step a row, not one a pair of rows.
class TSmallTable {
public:
    template <typename TNameOf>
    void Make(const TTagged *entries, std::size_t count, const TNameOf &nameOf) {
        Entries = entries;
        std::size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        Mask = capacity - 1;
        Slots.assign(capacity, 0);
        Next.assign(count, 0);
        Met.assign(count, false);
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t at = entries[i].Tag & Mask;; at = (at + 1) & Mask) {
                if (Slots[at] == 0) {
                    Slots[at] = static_cast<std::uint32_t>(i + 1);
                    break;
                }
                const std::size_t head = Slots[at] - 1;
                if (entries[head].Tag == entries[i].Tag &&
                    nameOf(entries[head].Row) == nameOf(entries[i].Row)) {
                    Next[i] = Next[head];
                    Next[head] = static_cast<std::uint32_t>(i + 1);
                    break;
                }
            }
        }
    }

    // Calls onMatch as MatchNames tells, when a name of the table is probe's.
    template <typename TNameOf, typename TOnMatch>
    void Probe(TTagged probe, const TNameOf &nameOf, TOnMatch &onMatch) {
        for (std::size_t at = probe.Tag & Mask; Slots[at] != 0; at = (at + 1) & Mask) {
            const std::size_t head = Slots[at] - 1;
            if (Entries[head].Tag != probe.Tag || nameOf(Entries[head].Row) != nameOf(probe.Row))
                continue;
            const bool firstMeeting = !Met[head];
            Met[head] = true;
            onMatch(probe.Row, firstMeeting, [&](auto &&f) {
                for (std::size_t k = head + 1; k != 0; k = Next[k - 1])
                    f(Entries[k - 1].Row);
            });
            return; // a name has one slot
        }
    }

private:
    const TTagged *Entries = nullptr;
    std::size_t Mask = 0;
    std::vector<std::uint32_t> Slots; // 1 + the index of a name's first entry; 0: free
    std::vector<std::uint32_t> Next;  // 1 + the index of the next entry of its name; 0: none
    std::vector<bool> Met;            // a first entry's name has met a large row
};

// Calls onMatch(largeRow, first, forEachSmallRow) for every row of the large side (the
// rows not in the small side) whose name equals the name of rows of the small side:
// first tells whether an earlier large row has met the same name, and
// forEachSmallRow(f) calls f(smallRow) for each small row of that name. onMatch may be
// called on two threads at once, never for the same rows.
//
// Up to 4096 rows, the small side's table stays in the cache, and the large side's rows
// probe it one after the other. A larger small side and the large one go into buckets
// by hash first, few enough that placing the rows stays in the cache, and so that each
// bucket's table is small enough to stay there too: with millions of names a single
// table would miss the cache at nearly every step.
//
// Measured in the roster benchmark (TListKeepMatch, half of the list removed) against
// the same match on std::unordered_set (the small side's names in the set, the other
// side's looked up): 12x faster at 10^6 names and 30x at 10^7, where the set's nodes and
// buckets miss the cache at every step; a "Clear Selected" of half the list on the set
// takes 20x to 35x a copy of the roster instead of 3x.
template <typename TInSmall, typename TNameOf, typename TOnMatch>
void MatchNames(std::size_t rows, std::size_t smallCount, TInSmall inSmall, TNameOf nameOf,
                TOnMatch onMatch) {
    unsigned bits = 0;
    while (bits < 8 && (smallCount >> bits) > 4096)
        ++bits;
    TSmallTable table;
    if (bits == 0) {
        const TBuckets small(rows, smallCount, 0, inSmall, nameOf);
        table.Make(small.Entries.get(), small.Ends[0] - small.Starts[0], nameOf);
        for (std::size_t row = 0; row < rows; ++row) {
            if (inSmall(row))
                continue;
            const auto tagged = static_cast<std::uint32_t>(row);
            table.Probe({static_cast<std::uint32_t>(NameHash(nameOf(tagged))), tagged}, nameOf,
                        onMatch);
        }
        return;
    }
    // The two sides are sorted at the same time, the large one on a thread of its own:
    // both only read the list.
    std::optional<TBuckets> large;
    std::thread sortLarge([&] {
        try {
            large.emplace(
                rows, rows - smallCount, bits, [&](std::size_t row) { return !inSmall(row); },
                nameOf);
        } catch (const std::bad_alloc &) {
            large.reset(); // reported below, on the caller's thread
        }
    });
    std::optional<TBuckets> sortedSmall;
    try {
        sortedSmall.emplace(rows, smallCount, bits, inSmall, nameOf);
    } catch (...) {
        sortLarge.join();
        throw;
    }
    sortLarge.join();
    if (!large)
        throw std::bad_alloc();
    // The buckets are matched on this thread and one more, each taking the next bucket
    // left: a bucket's rows are its own, so the two never meet the same row.
    const TBuckets &small = *sortedSmall;
    std::atomic<std::size_t> nextBucket{0};
    const auto matchBuckets = [&](TSmallTable &bucketTable) {
        for (std::size_t b; (b = nextBucket.fetch_add(1)) < small.Starts.size();) {
            const std::size_t first = small.Starts[b], count = small.Ends[b] - first;
            if (count == 0)
                continue;
            bucketTable.Make(small.Entries.get() + first, count, nameOf);
            for (std::size_t j = large->Starts[b]; j < large->Ends[b]; ++j)
                bucketTable.Probe(large->Entries[j], nameOf, onMatch);
        }
    };
    std::exception_ptr failed;
    std::thread helper([&] {
        try {
            TSmallTable own;
            matchBuckets(own);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    try {
        matchBuckets(table);
    } catch (...) {
        nextBucket = small.Starts.size();
        helper.join();
        throw;
    }
    helper.join();
    if (failed)
        std::rethrow_exception(failed);
}

// Gives the pages of a buffer past its size back to the system: once a list has shrunk
// they would stay resident though nothing reads them. The buffer keeps its capacity;
// a page is given back only when the buffer owns it whole.
template <typename TVector> void ReleasePagesPastSize(TVector &buffer) {
    static const std::uintptr_t page = MemoryPages::Size();
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data() + buffer.size());
    const auto end = reinterpret_cast<std::uintptr_t>(buffer.data() + buffer.capacity());
    const std::uintptr_t from = (begin + page - 1) / page * page;
    const std::uintptr_t to = end / page * page;
    if (buffer.data() != nullptr && to > from)
        MemoryPages::Release(from, to - from);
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

void TNameList::AppendRecords(const unsigned char *records, std::size_t count,
                              std::uint64_t first) {
    // Room for count names of 30 bytes, which the names then fill from its start: each
    // is copied as a whole name field, a fixed 30 bytes, and the next one written over
    // what lies past its end.
    const std::size_t chars = Chars.size();
    if (chars + count * kMaxNameLength > std::numeric_limits<std::uint32_t>::max()) {
        for (std::size_t i = 0; i < count; ++i, ++first, records += kRecordSize)
            if (!IsBlankName(EncodedNameView(records)))
                Append(EncodedNameView(records),
                       first < kNoRecord ? static_cast<std::uint32_t>(first) : kNoRecord);
        return;
    }
    const std::size_t rows = Ends.size();
    Chars.resize(chars + count * kMaxNameLength);
    Ends.resize(rows + count);
    Records.resize(rows + count);
    char *to = Chars.data() + chars;
    std::uint32_t *end = Ends.data() + rows;
    std::uint32_t *record = Records.data() + rows;
    std::uint32_t at = static_cast<std::uint32_t>(chars);
    for (std::size_t i = 0; i < count; ++i, ++first, records += kRecordSize) {
        // A record whose name shows nothing is no player.
        if (IsBlankName(EncodedNameView(records)))
            continue;
        const std::size_t size = EncodedNameSize(records);
        std::memcpy(to, EncodedName(records), kMaxNameLength);
        to += size;
        at += static_cast<std::uint32_t>(size);
        *end++ = at;
        *record++ = first < kNoRecord ? static_cast<std::uint32_t>(first) : kNoRecord;
    }
    Chars.resize(at);
    Ends.resize(static_cast<std::size_t>(end - Ends.data()));
    Records.resize(static_cast<std::size_t>(record - Records.data()));
}

struct TNameList::TPagesAhead::TState {
    // One buffer's room, [Begin, End) in whole pages: made ready up to Claimed (taken a
    // step at a time by the threads), the rows reaching Used.
    struct TRoom {
        std::uintptr_t Begin = 0, End = 0, Ahead = 0;
        std::atomic<std::uintptr_t> Claimed{0};
        std::atomic<std::uintptr_t> Used{0};
    };
    static constexpr std::uintptr_t kStep = std::uintptr_t(1) << 20;
    std::array<TRoom, 3> Rooms; // the names' bytes, their ends, their records
    const char *CharsData = nullptr;
    std::atomic<bool> Stop{false};
    std::mutex Lock;
    std::condition_variable Wake;
    std::array<std::thread, 3> Workers;

    template <typename TVector> static std::uintptr_t Set(TRoom &room, const TVector &buffer) {
        static const std::uintptr_t page = MemoryPages::Size();
        const auto used = reinterpret_cast<std::uintptr_t>(buffer.data() + buffer.size());
        room.Begin = (used + page - 1) / page * page;
        room.End =
            reinterpret_cast<std::uintptr_t>(buffer.data() + buffer.capacity()) / page * page;
        room.End = std::max(room.End, room.Begin);
        room.Claimed = room.Begin;
        room.Used = used;
        // A sixteenth of the room ahead of the rows, up to 16 MiB: enough to stay ahead of
        // the filling, little enough to give back at the end.
        room.Ahead = std::min<std::uintptr_t>((room.End - room.Begin) / 16, 16 * kStep);
        return room.End - room.Begin;
    }

    void Run() {
        while (!Stop.load(std::memory_order_acquire)) {
            bool any = false;
            for (TRoom &room : Rooms) {
                const std::uintptr_t want =
                    std::min(room.End, room.Used.load(std::memory_order_acquire) + room.Ahead);
                if (room.Claimed.load(std::memory_order_relaxed) >= want)
                    continue;
                const std::uintptr_t from = room.Claimed.fetch_add(kStep);
                if (from >= room.End)
                    continue;
                any = true;
                if (!MemoryPages::MakeReady(from, std::min(kStep, room.End - from)))
                    Stop = true; // the filling makes its pages itself
            }
            if (!any) {
                std::unique_lock<std::mutex> hold(Lock);
                Wake.wait_for(hold, std::chrono::microseconds(200));
            }
        }
    }
};

TNameList::TPagesAhead::TPagesAhead(TNameList &list) : List(list) {
    if (!MemoryPages::CanMakeReady())
        return;
    auto state = std::make_unique<TState>();
    std::uintptr_t room = TState::Set(state->Rooms[0], List.Chars);
    room += TState::Set(state->Rooms[1], List.Ends);
    room += TState::Set(state->Rooms[2], List.Records);
    if (room < 16 * TState::kStep)
        return; // filled before the threads would be of help
    state->CharsData = List.Chars.data();
    std::size_t started = 0;
    try {
        for (std::thread &worker : state->Workers) {
            worker = std::thread([s = state.get()] { s->Run(); });
            ++started;
        }
    } catch (const std::system_error &) {
        if (started == 0)
            return; // no thread: the filling makes its pages itself
    }
    State = std::move(state);
}

void TNameList::TPagesAhead::Appended() {
    if (!State)
        return;
    // A list that outgrew its room has moved: the room is no longer the list's.
    if (List.Chars.data() != State->CharsData) {
        State->Stop = true;
        return;
    }
    const auto end = [](const auto &buffer) {
        return reinterpret_cast<std::uintptr_t>(buffer.data() + buffer.size());
    };
    State->Rooms[0].Used.store(end(List.Chars), std::memory_order_release);
    State->Rooms[1].Used.store(end(List.Ends), std::memory_order_release);
    State->Rooms[2].Used.store(end(List.Records), std::memory_order_release);
}

TNameList::TPagesAhead::~TPagesAhead() {
    if (!State)
        return;
    State->Stop = true;
    State->Wake.notify_all();
    for (std::thread &worker : State->Workers)
        if (worker.joinable())
            worker.join();
    ReleasePagesPastSize(List.Chars);
    ReleasePagesPastSize(List.Ends);
    ReleasePagesPastSize(List.Records);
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
    // Runs of kept rows move as one block.
    std::size_t kept = 0;
    std::uint32_t end = 0;     // end of the kept bytes
    std::uint32_t runFrom = 0; // where the current run of kept rows begins in Chars
    std::uint32_t runTo = 0;
    const auto flush = [&] {
        if (runTo > runFrom && end != runFrom)
            std::memmove(Chars.data() + end, Chars.data() + runFrom, runTo - runFrom);
        end += runTo - runFrom;
    };
    std::uint32_t begin = 0;
    for (std::size_t row = 0; row < Size(); ++row) {
        const std::uint32_t rowEnd = Ends[row];
        if (row >= marks.size() || !marks[row]) {
            if (runTo != begin) {
                flush();
                runFrom = begin;
            }
            runTo = rowEnd;
            Ends[kept] = end + (rowEnd - runFrom);
            Records[kept] = Records[row];
            ++kept;
        }
        begin = rowEnd;
    }
    flush();
    Chars.resize(end);
    Ends.resize(kept);
    Records.resize(kept);
    ReleasePagesPastSize(Chars);
    ReleasePagesPastSize(Ends);
    ReleasePagesPastSize(Records);
}

void TNameList::Clear() {
    TBuffer<char>().swap(Chars);
    TBuffer<std::uint32_t>().swap(Ends);
    TBuffer<std::uint32_t>().swap(Records);
}

TListKeep::TListKeep(TNameList &list, const std::vector<bool> &removed)
    : List(list), RemovedRows(removed) {
    FindRemovedNamesThatStay();
    // Normally the hints rise with the rows (the list in file order, names added at the
    // end), and a cursor that walks the rows with the records finds each record's row.
    // Otherwise each record's row is looked up in a table made from the hints; a record
    // hinted by two rows keeps the first.
    std::uint32_t last = 0;
    bool any = false;
    for (std::size_t row = 0; row < List.Size(); ++row) {
        const std::uint32_t record = List.Record(row);
        if (record == TNameList::kNoRecord)
            continue;
        if (any && record <= last)
            Rising = false;
        last = std::max(last, record);
        any = true;
    }
    if (Rising)
        return;
    RowOf.assign(std::size_t(last) + 1, TNameList::kNoRecord);
    for (std::size_t row = 0; row < List.Size(); ++row) {
        const std::uint32_t record = List.Record(row);
        if (record != TNameList::kNoRecord && RowOf[record] == TNameList::kNoRecord)
            RowOf[record] = static_cast<std::uint32_t>(row);
        List.SetRecord(row, TNameList::kNoRecord);
    }
}

std::uint32_t TListKeep::RowOfRecord(std::int64_t record) {
    if (record < 0 || record >= TNameList::kNoRecord)
        return TNameList::kNoRecord;
    const auto wanted = static_cast<std::uint32_t>(record);
    if (!Rising)
        return wanted < RowOf.size() ? RowOf[wanted] : TNameList::kNoRecord;
    // The rows passed over had no record among those seen: their hints go.
    while (Cursor < List.Size() &&
           (List.Record(Cursor) == TNameList::kNoRecord || List.Record(Cursor) < wanted)) {
        List.SetRecord(Cursor, TNameList::kNoRecord);
        ++Cursor;
    }
    if (Cursor < List.Size() && List.Record(Cursor) == wanted)
        return static_cast<std::uint32_t>(Cursor++);
    return TNameList::kNoRecord;
}

void TListKeep::FindRemovedNamesThatStay() {
    const std::size_t rows = List.Size();
    std::size_t removed = 0;
    for (std::size_t row = 0; row < rows; ++row)
        removed += Removed(row) ? 1 : 0;
    if (removed == 0 || removed == rows)
        return;
    AlsoStays.assign(rows, 0);
    // The smaller side goes into the tables, the other probes them.
    const bool removedSmall = removed <= rows - removed;
    MatchNames(
        rows, removedSmall ? removed : rows - removed,
        [&](std::size_t row) { return Removed(row) == removedSmall; },
        [this](std::uint32_t row) { return RowName(row); },
        [&](std::uint32_t largeRow, bool firstMeeting, auto &&forEachSmallRow) {
            if (!removedSmall) {
                AlsoStays[largeRow] = true;
            } else if (firstMeeting) {
                // every removed row of this name
                forEachSmallRow([&](std::uint32_t smallRow) { AlsoStays[smallRow] = true; });
            }
        });
}

bool TListKeep::Keeps(std::int64_t record, std::string_view name, std::int64_t newRecord) {
    const std::uint32_t newHint = newRecord < 0 || newRecord >= TNameList::kNoRecord
                                      ? TNameList::kNoRecord
                                      : static_cast<std::uint32_t>(newRecord);
    const std::uint32_t row = RowOfRecord(record);
    if (row != TNameList::kNoRecord) {
        if (RowName(row) == name) {
            if (!Removed(row)) {
                List.SetRecord(row, newHint);
                return true;
            }
            return row < AlsoStays.size() && AlsoStays[row];
        }
        List.SetRecord(row, TNameList::kNoRecord);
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
            hashes[row] = NameHash(RowName(row));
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
        if (RowName(row) == name) {
            if (List.Record(row) == TNameList::kNoRecord)
                List.SetRecord(row, newRecord);
            return true;
        }
    }
    return false;
}
