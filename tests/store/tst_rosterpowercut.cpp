// Quintaro - a dice game. MIT licence, see LICENSE.
// Power cuts during the roster's writing operations: after every step, in every state
// the disk may come back in, the roster lists its old players or its new ones, and the
// next start reads it without an error. A record of zeros that a cut may leave where a
// new one was to go lists no player; no other record may appear that nobody added.

#include "PlayerFile.h"
#include "PowerCut.h"
#include "StoreTestUtil.h"

#include <QTest>

#include <memory>

#include <unistd.h>

using namespace StoreTest;

namespace {

enum class TOperation { AppendPlayer, ClearPlayers, KeepListedPlayers, UpdateHighScores };

// What the folder holds before the operation.
enum class TStart {
    Clean,           // the roster alone
    LeftoverScratch, // and a TempInf.inf an earlier cut left behind
    TornTail,        // the roster ends in part of a record an earlier cut tore
    NoRoster,        // nothing: the first start makes the roster, then the operation runs
};

void Run(TOperation operation, std::size_t bufferRecords) {
    TPlayerFiles files{bufferRecords};
    files.Roster.Bind(kRosterFileName);
    switch (operation) {
    case TOperation::AppendPlayer:
        AppendPlayer(files, "Newcomer");
        return;
    case TOperation::ClearPlayers:
        ClearPlayers(files);
        return;
    case TOperation::KeepListedPlayers:
        ClearP1P4P5(files);
        return;
    case TOperation::UpdateHighScores:
        UpdateHighScores({{"p1", 500}, {"p5", 20}, {"p4", 900}}, bufferRecords);
        return;
    }
    QFAIL("unknown operation");
}

PowerCut::TFiles StartFiles(TStart start) {
    PowerCut::TFiles files{{kRosterFileName, SevenPlayers()}};
    switch (start) {
    case TStart::NoRoster:
        return {};
    case TStart::Clean:
        return files;
    case TStart::LeftoverScratch:
        files[kScratchFileName] = Roster({{"junk", 9}, {"junk", 9}}) + "junk";
        return files;
    case TStart::TornTail:
        files[kRosterFileName] += Roster({{"torn", 1}}).substr(0, 20);
        return files;
    }
    qFatal("unknown start");
}

void Materialize(const PowerCut::TFiles &files) {
    for (const char *name : {kRosterFileName, kScratchFileName})
        ::unlink(name);
    for (const auto &[name, bytes] : files)
        WriteBytes(name, bytes);
}

// The players a roster lists: its records but those without a name.
std::vector<TEntry> Players(const TBytes &bytes) {
    std::vector<TEntry> players;
    for (const TEntry &e : Entries(bytes))
        if (!e.first.empty())
            players.push_back(e);
    return players;
}

std::vector<std::string> NamesOf(const std::vector<TEntry> &entries) {
    std::vector<std::string> names;
    for (const TEntry &e : entries)
        names.push_back(e.first);
    return names;
}

} // namespace

Q_DECLARE_METATYPE(TOperation)
Q_DECLARE_METATYPE(TStart)

class TestRosterPowerCut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Case = std::make_unique<RosterCase::TCase>(); }
    void cleanup() { Case.reset(); }

    void cutAfterEveryStep_data() {
        QTest::addColumn<TOperation>("operation");
        QTest::addColumn<TStart>("start");
        QTest::addColumn<int>("bufferRecords");
        const struct {
            const char *Name;
            TOperation Operation;
        } operations[] = {{"AppendPlayer", TOperation::AppendPlayer},
                          {"ClearPlayers", TOperation::ClearPlayers},
                          {"KeepListedPlayers", TOperation::KeepListedPlayers},
                          {"UpdateHighScores", TOperation::UpdateHighScores}};
        const struct {
            const char *Name;
            TStart Start;
        } starts[] = {{"clean", TStart::Clean},
                      {"scratch left over", TStart::LeftoverScratch},
                      {"torn tail", TStart::TornTail}};
        for (const auto &op : operations)
            for (const auto &start : starts)
                for (const int buffer : {2, 1820})
                    QTest::addRow("%s, %s, buffers of %d", op.Name, start.Name, buffer)
                        << op.Operation << start.Start << buffer;
        // A player added in the session whose start made the roster: the new file's name
        // must be as durable as the record in it.
        for (const int buffer : {2, 1820})
            QTest::addRow("AppendPlayer, first start makes the roster, buffers of %d", buffer)
                << TOperation::AppendPlayer << TStart::NoRoster << buffer;
    }
    void cutAfterEveryStep() {
        QFETCH(TOperation, operation);
        QFETCH(TStart, start);
        QFETCH(int, bufferRecords);
        const PowerCut::TFiles before = StartFiles(start);
        const auto oldRoster = before.find(kRosterFileName);
        const std::vector<TEntry> oldEntries =
            oldRoster == before.end() ? std::vector<TEntry>{} : Players(oldRoster->second);

        // The operation once, its steps recorded.
        Materialize(before);
        std::vector<PowerCut::TEvent> events;
        {
            PowerCut::TStepLog log;
            if (start == TStart::NoRoster) {
                TPlayerFiles first{std::size_t(bufferRecords)};
                LoadPlayerNames(first, [](const std::string &) {});
            }
            Run(operation, std::size_t(bufferRecords));
            events = log.Events;
        }
        const std::vector<TEntry> newEntries = Players(ReadBytes(kRosterFileName));
        QVERIFY(newEntries != oldEntries);

        std::size_t cuts = 0, states = 0;
        for (std::size_t k = 0; k <= events.size(); ++k) {
            PowerCut::TDiskModel disk(before);
            for (std::size_t i = 0; i < k; ++i)
                disk.Apply(events[i]);
            const bool done = k == events.size();
            std::string failure;
            std::size_t count = 0;
            disk.ForEachState(
                [&](const PowerCut::TFiles &files) {
                    const std::string where = "cut after step " + std::to_string(k) + " of " +
                                              std::to_string(events.size());
                    Materialize(files);
                    const std::vector<TEntry> onDisk = Players(ReadBytes(kRosterFileName));
                    if (onDisk != newEntries && (done || onDisk != oldEntries)) {
                        failure = where + ": the roster is neither the old nor the new one" +
                                  (done ? " (the operation had returned)" : "");
                        return false;
                    }
                    // The next start, as the player dialog's creation makes it.
                    TPlayerFiles next{std::size_t(bufferRecords)};
                    std::vector<std::string> names;
                    const int code = CodeOf([&] {
                        LoadPlayerNames(next, [&](const std::string &n) { names.push_back(n); });
                    });
                    if (code != 0 || names != NamesOf(onDisk)) {
                        failure = where + ": the next start gives code " + std::to_string(code) +
                                  " and " + std::to_string(names.size()) + " names";
                        return false;
                    }
                    // The high-score table lists the same players.
                    std::vector<TEntry> table;
                    const int tableCode = CodeOf([&] {
                        ReadPlayerRecs([] {},
                                       [&](const std::string &n, std::int32_t score) {
                                           table.emplace_back(n, score);
                                       },
                                       {}, std::size_t(bufferRecords));
                    });
                    if (tableCode != 0 || table != onDisk) {
                        failure = where + ": the high-score table differs from the roster";
                        return false;
                    }
                    return true;
                },
                &count);
            QVERIFY2(failure.empty(), failure.c_str());
            ++cuts;
            states += count;
        }
        qInfo("%zu cut points, %zu disk states", cuts, states);
    }

private:
    std::unique_ptr<RosterCase::TCase> Case;
};

QTEST_APPLESS_MAIN(TestRosterPowerCut)
#include "tst_rosterpowercut.moc"
