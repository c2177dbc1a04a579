// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "NameList.h"
#include "RecordFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The roster file PlayRec.inf and its operations: one 36-byte record per known player
// with the name and the high score. Every operation is a sequence of record-file
// primitives; a failure raises EInOutError and leaves what was done before it.
// Rewrites go through TempInf.inf and replace the roster with one rename, so the
// roster always holds either its old records or its new ones.

inline constexpr const char *kRosterFileName = "PlayRec.inf";
inline constexpr const char *kScratchFileName = "TempInf.inf";

// The two handles the player selection dialog owns for its whole life, with read and
// write buffers of bufferRecords records each.
struct TPlayerFiles {
    explicit TPlayerFiles(std::size_t bufferRecords = kDefaultBufferRecords)
        : BufferRecords(bufferRecords), Roster(bufferRecords), Scratch(bufferRecords) {}
    const std::size_t BufferRecords;
    TRecordFile Roster;  // bound to PlayRec.inf by LoadPlayerNames
    TRecordFile Scratch; // bound to TempInf.inf afresh by KeepListedPlayers
};

// Creates an empty roster when it is missing; otherwise hands every name to onName, in
// file order, as soon as its record is read. A record without a name, or with one that
// shows nothing (IsBlankName), is no player and is passed over. onName must leave
// files' handles alone: the names are read in place from the roster handle's read-ahead.
void LoadPlayerNames(TPlayerFiles &files, const std::function<void(const std::string &)> &onName);
// The same, appending each name to names with the number of its record as the row's
// hint; the names read before a failure stay appended.
void LoadPlayerNames(TPlayerFiles &files, TNameList &names);

// Opens the roster and leaves it open at record 0.
void OpenPlayerFile(TPlayerFiles &files);

// "Add Name To List", once the caller has decided what to add: opens the roster, as
// every Add does, so a roster that cannot be opened is reported whatever was typed;
// then, given a name, appends a new record with its first 30 bytes and high score 0, in
// place of any short tail (which is cut away and the cut flushed to disk first), and
// flushes it to disk before the roster is closed. Gives the number of the record
// written, or -1 when no name was given.
std::int64_t AppendPlayer(TPlayerFiles &files, const std::optional<std::string> &name);

// Cuts the roster to 0 bytes and flushes it to disk.
void ClearPlayers(TPlayerFiles &files);

// "Clear Selected": creates the scratch file and opens the roster, then asks
// removeSelected for the keep test (the caller deletes its selected names at that
// moment): keeps(record, name, newRecord), asked in file order for each player's record
// (record: its number in the roster; newRecord: the number it gets if kept), which
// answers whether the name is that of a player still listed: TListKeep, made from the
// list and the rows removed from it. Keeps, in order, every record the test keeps and
// every record without a name or with one that shows nothing (no player, so nobody can
// have removed it). The test is
// used only until KeepListedPlayers returns.
using TKeepTest =
    std::function<bool(std::int64_t record, std::string_view name, std::int64_t newRecord)>;
void KeepListedPlayers(TPlayerFiles &files, const std::function<TKeepTest()> &removeSelected);

// Every player's record, in file order: prepare() once the roster is open at record 0,
// then onRecord(name, highScore) for each record with a name; a record without one, or
// with one that shows nothing, is no player. A read that fails calls onFailedRead()
// before the error is raised. The roster is read bufferRecords records at a time.
void ReadPlayerRecs(const std::function<void()> &prepare,
                    const std::function<void(const std::string &, std::int32_t)> &onRecord,
                    const std::function<void()> &onFailedRead = {},
                    std::size_t bufferRecords = kDefaultBufferRecords);

// Every player's record as a row, read from the roster when it is wanted, so that a
// roster of millions of players costs its readers no memory of their own: Load goes
// through the roster once, as ReadPlayerRecs does (prepare() once it is open at record
// 0, onFailedRead() before the error of a failed read is raised), and learns only how
// many players it holds and where its few records without a name stand. It keeps the
// roster open: Row reads a player's record then, a read-ahead's worth at a time. The
// rows are the players found before any failure; a roster changed behind the rows
// shows what now stands at their records.
class TPlayerRows {
public:
    // The roster is read bufferRecords records at a time.
    explicit TPlayerRows(std::size_t bufferRecords = kDefaultBufferRecords)
        : Roster(bufferRecords) {}
    void Load(const std::function<void()> &prepare, const std::function<void()> &onFailedRead);
    std::size_t Size() const { return Players; }
    // The row's name (valid until the next Row or Load) and high score; false when its
    // record cannot be read (the failure is not raised).
    bool Row(std::size_t row, std::string_view &name, std::int32_t &highScore);

private:
    std::int64_t RecordOf(std::size_t row) const;

    TRecordFile Roster;
    std::size_t Players = 0;
    // For each record without a name, in file order: the number of players before it.
    std::vector<std::uint64_t> PlayersBeforeGap;
    // The records last read, in place in the roster's read-ahead.
    const unsigned char *Block = nullptr;
    std::int64_t BlockFirst = 0;
    std::size_t BlockCount = 0;
};

// Raises each record's high score to the total of the first card (in card order) with
// the same name and a greater total. Order and count of records stay. The roster is
// read and the new one written bufferRecords records at a time.
using TCardResult = std::pair<std::string, std::int32_t>; // name, grand total
void UpdateHighScores(const std::vector<TCardResult> &cards,
                      std::size_t bufferRecords = kDefaultBufferRecords);

// The last steps of both rebuilds. Instead of cutting the roster to 0 bytes and copying
// the scratch file back, which loses players if anything fails or crashes in between,
// the scratch file replaces the roster in one rename. Roster and scratch are open, the
// scratch file holds the complete new roster. Flushes the scratch file to disk, gives it
// the roster's permission bits, closes the roster and the scratch file, renames the
// scratch file over the roster and flushes the directory. Until the rename the roster
// holds its old records, from it on the new ones; a failure raises EInOutError and
// leaves TempInf.inf behind.
void ReplaceRosterWithScratch(TRecordFile &roster, TRecordFile &scratch);
