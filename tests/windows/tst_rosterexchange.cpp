// Quintaro - a dice game. MIT licence, see LICENSE.
// The roster as the Linux and the Windows builds write it: one fixed household's games,
// played through the roster operations, leave exactly the bytes of the committed file
// data/household.inf, and each build reads that file (the other build's roster) as the
// same players. Both builds run this test against the same file, so what one writes is
// byte for byte what the other writes and reads.
//
// To remake the committed file after a deliberate change of the roster's format:
//   QUINTARO_WRITE_HOUSEHOLD=<source>/tests/windows/data/household.inf tst_rosterexchange

#include "KeepRule.h"
#include "PlayerFile.h"
#include "RosterCase.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using TPlayers = std::vector<std::pair<std::string, std::int32_t>>;

// The household: names in several scripts, one longer than a record holds, games with
// new high scores and one player who leaves.
void PlayTheHousehold() {
    TPlayerFiles files;
    std::vector<std::string> names;
    LoadPlayerNames(files, [&](const std::string &n) { names.push_back(n); });
    for (const char *name :
         {"Anna", "J\xc3\xb6rg", "\xd0\x9c\xd0\xb0\xd1\x80\xd0\xb8\xd1\x8f",
          "\xe5\xa4\xaa\xe9\x83\x8e", "Bartholomew Fitzgerald-Smythe III", "Zoe"}) {
        AppendPlayer(files, name);
    }
    UpdateHighScores({{"Anna", 212}, {"J\xc3\xb6rg", 187}, {"Zoe", 96}});
    UpdateHighScores({{"Anna", 150}, {"\xe5\xa4\xaa\xe9\x83\x8e", 301}, {"Zoe", 240}});
    KeepRule::KeepListed(files, [] {
        return std::vector<std::string>{"Anna", "J\xc3\xb6rg", "\xe5\xa4\xaa\xe9\x83\x8e",
                                        "Bartholomew Fitzgerald-Smythe III", "Zoe"};
    });
}

const TPlayers kExpected = {
    {"Anna", 212},
    {"J\xc3\xb6rg", 187},
    {"\xe5\xa4\xaa\xe9\x83\x8e", 301},
    {"Bartholomew Fitzgerald-Smythe ", 0}, // the first 30 bytes of the name
    {"Zoe", 240},
};

QByteArray Committed() {
    QFile file(QStringLiteral(QUINTARO_HOUSEHOLD));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRosterExchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Case = std::make_unique<RosterCase::TCase>(); }
    void cleanup() { Case.reset(); }

    void writesTheCommittedBytes() {
        PlayTheHousehold();
        QFile written(QString::fromLatin1(kRosterFileName));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        const QByteArray out = qgetenv("QUINTARO_WRITE_HOUSEHOLD");
        if (!out.isEmpty()) {
            QFile file(QString::fromLocal8Bit(out));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        const QByteArray committed = Committed();
        QVERIFY2(!committed.isEmpty(), QUINTARO_HOUSEHOLD);
        QCOMPARE(bytes.size(), committed.size());
        QCOMPARE(bytes.toHex(), committed.toHex());
    }

    void readsTheCommittedRoster() {
        const QByteArray committed = Committed();
        QVERIFY2(!committed.isEmpty(), QUINTARO_HOUSEHOLD);
        QFile roster(QString::fromLatin1(kRosterFileName));
        QVERIFY(roster.open(QIODevice::WriteOnly));
        roster.write(committed);
        roster.close();
        TPlayers players;
        ReadPlayerRecs([] {}, [&](const std::string &name,
                                  std::int32_t score) { players.emplace_back(name, score); });
        QCOMPARE(players, kExpected);
        // And the other build's roster takes this build's next player.
        TPlayerFiles files;
        std::vector<std::string> names;
        LoadPlayerNames(files, [&](const std::string &n) { names.push_back(n); });
        QCOMPARE(names.size(), kExpected.size());
        AppendPlayer(files, "Newcomer");
        QFile after(QString::fromLatin1(kRosterFileName));
        QVERIFY(after.open(QIODevice::ReadOnly));
        const QByteArray bytes = after.readAll();
        QCOMPARE(bytes.left(committed.size()).toHex(), committed.toHex());
        QCOMPARE(bytes.size(), committed.size() + 36);
    }

private:
    std::unique_ptr<RosterCase::TCase> Case;
};

QTEST_GUILESS_MAIN(TestRosterExchange)
#include "tst_rosterexchange.moc"
