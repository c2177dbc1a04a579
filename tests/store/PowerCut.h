// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// What a disk may hold after a power cut. The record layer's watcher reports every step
// that changed something; TDiskModel replays the first k of them over the files the
// folder held before and then lists every state a journalling file system (ordered
// data, as ext4 mounts by default) may come back with after a cut at that point:
//   - a file holds what its last flush (fsync) made durable, then any subset of the
//     later changes to it, in their order, each lost, kept, or (a write) torn: only its
//     first half reached the disk;
//   - a new name, a rename or an unlink in the folder is surely there only once the
//     folder was flushed after it; before that any prefix of them survived (the journal
//     commits them in order).

#include "FaultCalls.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace PowerCut {

using RecordFaults::TStep;

// The folder's files by name.
using TFiles = std::map<std::string, std::string>;

struct TEvent {
    TStep Step = TStep::Open;
    std::string Path;
    bool Creates = false;
    bool Truncates = false;
    std::int64_t Offset = 0;
    std::string Bytes;
    std::string NewPath;
};

// Records what the record layer does while it lives.
class TStepLog {
public:
    TStepLog() {
        Previous = RecordFaults::SetWatcher([this](const RecordFaults::TStepDone &done) {
            TEvent event;
            event.Step = done.Step;
            event.Path = std::string(done.Path);
            event.Creates = done.Creates;
            event.Truncates = done.Truncates;
            event.Offset = done.Offset;
            event.Bytes = std::string(done.Bytes);
            event.NewPath = std::string(done.NewPath);
            Events.push_back(event);
        });
    }
    ~TStepLog() { RecordFaults::SetWatcher(std::move(Previous)); }
    TStepLog(const TStepLog &) = delete;
    TStepLog &operator=(const TStepLog &) = delete;

    std::vector<TEvent> Events;

private:
    RecordFaults::TWatcher Previous;
};

class TDiskModel {
public:
    // The folder as it was before the first event, all of it durable.
    explicit TDiskModel(const TFiles &files) {
        for (const auto &[name, bytes] : files) {
            Inodes.push_back({bytes, bytes, {}});
            Live[name] = Durable[name] = Inodes.size() - 1;
        }
    }

    void Apply(const TEvent &e) {
        switch (e.Step) {
        case TStep::Open:
            if (e.Creates && Live.count(e.Path) == 0) {
                Inodes.push_back({});
                Live[e.Path] = Inodes.size() - 1;
                PendingNames.push_back({TNameChange::Create, e.Path, "", Inodes.size() - 1});
            }
            if (e.Truncates)
                Change(e.Path, {true, 0, {}});
            break;
        case TStep::Write:
            Change(e.Path, {false, e.Offset, e.Bytes});
            break;
        case TStep::Truncate:
            Change(e.Path, {true, e.Offset, {}});
            break;
        case TStep::Sync: {
            TInode &inode = Inodes[Live.at(e.Path)];
            inode.Durable = inode.Live;
            inode.Pending.clear();
            break;
        }
        case TStep::Rename:
            Live[e.NewPath] = Live.at(e.Path);
            Live.erase(e.Path);
            PendingNames.push_back({TNameChange::Rename, e.Path, e.NewPath, 0});
            break;
        case TStep::Unlink:
            Live.erase(e.Path);
            PendingNames.push_back({TNameChange::Unlink, e.Path, "", 0});
            break;
        case TStep::SyncDir:
            Durable = Live;
            PendingNames.clear();
            break;
        default:
            break; // reads, sizes, modes and closes change no bytes on the disk
        }
    }

    // Every state the folder may come back in, handed to onState; stops early and
    // returns false when onState does. count: how many states there were.
    bool ForEachState(const std::function<bool(const TFiles &)> &onState,
                      std::size_t *count = nullptr) const {
        std::size_t states = 0;
        for (std::size_t names = 0; names <= PendingNames.size(); ++names) {
            std::map<std::string, std::size_t> dir = Durable;
            for (std::size_t i = 0; i < names; ++i) {
                const TNameChange &c = PendingNames[i];
                if (c.Kind == TNameChange::Create) {
                    dir[c.Name] = c.Inode;
                } else if (c.Kind == TNameChange::Rename) {
                    dir[c.NewName] = dir.at(c.Name);
                    dir.erase(c.Name);
                } else {
                    dir.erase(c.Name);
                }
            }
            // The undecided changes of the files the folder names, each with its choices.
            std::vector<const TFileChange *> changes;
            std::vector<std::vector<TOutcome>> choices;
            for (const auto &entry : dir)
                for (const TFileChange &c : Inodes[entry.second].Pending) {
                    changes.push_back(&c);
                    std::vector<TOutcome> outcomes{TOutcome::Lost, TOutcome::Kept};
                    if (!c.Truncate && c.Bytes.size() >= 2)
                        outcomes.push_back(TOutcome::Torn);
                    if (c.Grows)
                        outcomes.push_back(TOutcome::SizeOnly);
                    choices.push_back(outcomes);
                }
            std::vector<std::size_t> pick(changes.size(), 0);
            for (;;) {
                TFiles files;
                std::size_t at = 0;
                for (const auto &[name, id] : dir) {
                    std::string bytes = Inodes[id].Durable;
                    for (std::size_t n = Inodes[id].Pending.size(); n > 0; --n, ++at)
                        Put(bytes, *changes[at], choices[at][pick[at]]);
                    files[name] = bytes;
                }
                ++states;
                if (!onState(files))
                    return false;
                std::size_t i = 0;
                while (i < pick.size() && ++pick[i] == choices[i].size())
                    pick[i++] = 0;
                if (i == pick.size())
                    break;
            }
        }
        if (count != nullptr)
            *count = states;
        return true;
    }

private:
    // What of a change reached the disk.
    enum class TOutcome { Lost, Kept, Torn, SizeOnly };
    struct TFileChange {
        bool Truncate = false;
        std::int64_t Offset = 0; // a truncate's new size
        std::string Bytes;
        bool Grows = false; // a write past the file's end when it was made
    };
    struct TInode {
        std::string Durable;
        std::string Live;
        std::vector<TFileChange> Pending;
    };
    struct TNameChange {
        enum TKind { Create, Rename, Unlink } Kind;
        std::string Name;
        std::string NewName;
        std::size_t Inode;
    };

    static void Put(std::string &bytes, const TFileChange &c, TOutcome outcome) {
        if (outcome == TOutcome::Lost)
            return;
        const std::size_t offset = static_cast<std::size_t>(c.Offset);
        if (c.Truncate) {
            bytes.resize(offset, '\0');
            return;
        }
        const std::size_t size = outcome == TOutcome::Torn ? c.Bytes.size() / 2 : c.Bytes.size();
        if (bytes.size() < offset + size)
            bytes.resize(offset + size, '\0');
        if (outcome != TOutcome::SizeOnly)
            bytes.replace(offset, size, c.Bytes, 0, size);
    }

    void Change(const std::string &path, TFileChange c) {
        TInode &inode = Inodes[Live.at(path)];
        c.Grows =
            !c.Truncate && static_cast<std::size_t>(c.Offset) + c.Bytes.size() > inode.Live.size();
        Put(inode.Live, c, TOutcome::Kept);
        inode.Pending.push_back(std::move(c));
    }

    std::vector<TInode> Inodes;
    std::map<std::string, std::size_t> Live, Durable;
    std::vector<TNameChange> PendingNames;
};

} // namespace PowerCut
