// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "PlayerRec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The names of the player dialog's list, in list order, held compactly: one buffer with
// every name's bytes after each other and the end of each name in it, so that a roster
// of millions of players costs about its names' bytes. Each row also remembers the
// roster record it was last seen in (read from, or appended as); that is only a hint,
// which a reader of the roster checks against the record's name before it trusts it.
class TNameList {
    // Leaves the elements a resize adds unset: the list writes each one it keeps, and
    // filling it from the roster sets room for a run of names at once.
    template <typename T> struct TUnsetAllocator : std::allocator<T> {
        template <typename U> struct rebind { using other = TUnsetAllocator<U>; };
        TUnsetAllocator() = default;
        template <typename U> TUnsetAllocator(const TUnsetAllocator<U> &) noexcept {}
        template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
        template <typename U, typename... A> void construct(U *p, A &&...args) {
            ::new (static_cast<void *>(p)) U(std::forward<A>(args)...);
        }
    };
    template <typename T> using TBuffer = std::vector<T, TUnsetAllocator<T>>;

public:
    static constexpr std::uint32_t kNoRecord = 0xFFFFFFFFu;

    std::size_t Size() const { return Ends.size(); }
    bool Empty() const { return Ends.empty(); }
    std::string_view Name(std::size_t row) const {
        const std::uint32_t begin = row == 0 ? 0 : Ends[row - 1];
        return std::string_view(Chars.data() + begin, Ends[row] - begin);
    }
    std::uint32_t Record(std::size_t row) const { return Records[row]; }
    void SetRecord(std::size_t row, std::uint32_t record) { Records[row] = record; }

    // Room for `names` more names holding `bytes` bytes between them, so that filling the
    // list from a roster of known size moves nothing.
    void Reserve(std::size_t names, std::size_t bytes);
    // Raises std::length_error when the buffer would pass 4 GiB.
    void Append(std::string_view name, std::uint32_t record = kNoRecord);
    // Appends the name of each of count roster records given as their 36-byte encodings
    // that has one, with its record number (first, first + 1, ...; kNoRecord from
    // kNoRecord on) as its hint: the same as an Append for each, in one go.
    void AppendRecords(const unsigned char *records, std::size_t count, std::uint64_t first);
    // The rows of other after these (taking other's buffers when this list is empty).
    void Append(TNameList &&other);
    // The first row whose name equals name, byte for byte; Size() when none does.
    std::size_t Find(std::string_view name) const;
    // Drops the rows marked true (marks has an entry per row, or fewer: the rest stay),
    // in one pass, and gives back memory the list no longer needs.
    void RemoveMarked(const std::vector<bool> &marks);
    void Clear();

    // While one lives, the list is being filled from the roster after a Reserve: three
    // threads of its own have the system make the pages of the room reserved ready a
    // little ahead of the rows appended (which changes no byte), so that the filling does
    // not stop at every fresh page; with millions of names that would take longer than
    // reading the roster. Appended() is told after each run of rows. At its end the pages
    // made ready past the rows are given back. For a small room, or without the system's
    // way to make pages ready or a thread, it does nothing.
    class TPagesAhead {
    public:
        explicit TPagesAhead(TNameList &list);
        ~TPagesAhead();
        TPagesAhead(const TPagesAhead &) = delete;
        TPagesAhead &operator=(const TPagesAhead &) = delete;
        void Appended();

    private:
        struct TState;
        TNameList &List;
        std::unique_ptr<TState> State;
    };

private:
    TBuffer<char> Chars;
    TBuffer<std::uint32_t> Ends;
    TBuffer<std::uint32_t> Records;
};

// What "Clear Selected" keeps of the roster, given the list before its removal and the
// rows it removes: a record is kept when its name equals the name of a row that stays, as
// the roster stores it (its first 30 bytes).
// So the records of a name that is listed twice stay when one of its rows is removed and
// the other stays. The rows' record hints make the test of a record a look-up of its
// row; which removed names also stay listed is found once, by hashing the smaller of the
// two sides; a record without a row that matches (written by another program, say) is
// looked up among the staying names.
//
// As the rebuild goes, the hints of the rows that stay are set to the records they will
// have in the new roster; the hints of rows whose record was not seen are forgotten.
class TListKeep {
public:
    // list and removed must outlive the test, and list must not change meanwhile but by
    // the test itself.
    TListKeep(TNameList &list, const std::vector<bool> &removed);

    // Whether the record-th record of the roster, of the given name, is kept; newRecord:
    // its number in the new roster if it is.
    bool Keeps(std::int64_t record, std::string_view name, std::int64_t newRecord);

private:
    bool Removed(std::size_t row) const { return row < RemovedRows.size() && RemovedRows[row]; }
    // A row's name as the roster stores it: a record holds at most its first 30 bytes.
    std::string_view RowName(std::size_t row) const { return StoredName(List.Name(row)); }
    void FindRemovedNamesThatStay();
    bool StaysListed(std::string_view name, std::uint32_t newRecord);
    std::uint32_t RowOfRecord(std::int64_t record);

    TNameList &List;
    const std::vector<bool> &RemovedRows;
    // A removed row whose name also stands in a row that stays; a byte a row, so that
    // the match may mark rows on two threads.
    std::vector<std::uint8_t> AlsoStays;
    // Whether the rows' hints rise with the rows; then Cursor is the first row whose
    // record has not been seen yet. Otherwise RowOf gives the row whose hint is each
    // record (kNoRecord: none).
    bool Rising = true;
    std::size_t Cursor = 0;
    std::vector<std::uint32_t> RowOf;
    // The staying rows sorted by the hashes of their names, made only when a record's
    // hint does not hold.
    std::vector<std::uint32_t> StayingIndex;
    std::vector<std::uint64_t> StayingHashes;
    bool StayingIndexMade = false;
};
