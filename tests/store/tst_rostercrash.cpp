// Quintaro - a dice game. MIT licence, see LICENSE.
// The crash test: a child process rewrites the roster in a loop and is killed with
// SIGKILL at a random moment, a few hundred times. After every kill the roster must
// hold exactly one of the rosters the child was writing, never a mixture or a part.

#include "PlayerFile.h"
#include "StoreTestUtil.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <csignal>
#include <memory>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

using namespace StoreTest;

namespace {

// Small buffers: many system steps per rewrite for a kill to land between.
constexpr std::size_t kBufferRecords = 16;

std::vector<TEntry> Players(const std::string &prefix, int count, int scoreBase) {
    std::vector<TEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.emplace_back(prefix + std::to_string(i), scoreBase + 3 * i);
    return entries;
}

// One rewrite of the alternating child: reads the roster with the primitives and
// replaces it, through the scratch file, with whichever of a and b it is not.
void RewriteToTheOther(const std::vector<TPlayerRec> &a, const std::vector<TPlayerRec> &b,
                       const TBytes &aBytes) {
    TRecordFile roster(kBufferRecords), scratch(kBufferRecords);
    roster.Bind(kRosterFileName);
    scratch.Bind(kScratchFileName);
    scratch.Create();
    roster.Open();
    roster.Seek(0);
    TBytes current;
    TPlayerRec rec;
    while (!roster.AtEnd()) {
        roster.Read(rec);
        current += RecordBytes(rec);
    }
    for (const TPlayerRec &r : current == aBytes ? b : a)
        scratch.Write(r);
    ReplaceRosterWithScratch(roster, scratch);
}

std::vector<TPlayerRec> Records(const std::vector<TEntry> &entries) {
    std::vector<TPlayerRec> recs;
    for (const TEntry &e : entries) {
        TPlayerRec rec = TPlayerRec::FromName(e.first);
        rec.HighScore = e.second;
        recs.push_back(rec);
    }
    return recs;
}

// Starts a child that runs body until it is killed (or 30 s have passed).
template <typename F> pid_t StartChild(F body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(30);
        try {
            for (;;)
                body();
        } catch (...) {
        }
        ::_exit(3); // an error in the child: the parent sees it as a failure
    }
    return child;
}

// Kills the child with SIGKILL; false when it had died on its own.
bool Kill(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// How long one rewrite takes here, so that the kills spread over several of them.
template <typename F> long MicrosecondsPerRun(F body) {
    QElapsedTimer timer;
    timer.start();
    const int runs = 5;
    for (int i = 0; i < runs; ++i)
        body();
    return std::max(1L, long(timer.nsecsElapsed() / 1000 / runs));
}

} // namespace

class TestRosterCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Dir = std::make_unique<TScratchDir>(); }
    void cleanup() { Dir.reset(); }

    void killedWhileAlternatingTwoRosters() {
        const std::vector<TPlayerRec> a = Records(Players("Alpha player ", 150, 10));
        const std::vector<TPlayerRec> b = Records(Players("b", 97, -40));
        TBytes aBytes, bBytes;
        for (const TPlayerRec &r : a)
            aBytes += RecordBytes(r);
        for (const TPlayerRec &r : b)
            bBytes += RecordBytes(r);
        WriteBytes(kRosterFileName, aBytes);

        const auto rewrite = [&] { RewriteToTheOther(a, b, aBytes); };
        const long perRewrite = MicrosecondsPerRun(rewrite);
        const long maxDelay = std::clamp(3 * perRewrite, 200L, 30000L);
        WriteBytes(kRosterFileName, aBytes);

        std::mt19937 random(20240611);
        std::uniform_int_distribution<long> delay(0, maxDelay);
        int changes = 0, scratchLeft = 0;
        TBytes previous = aBytes;
        const int kills = 250;
        for (int i = 0; i < kills; ++i) {
            const pid_t child = StartChild(rewrite);
            QVERIFY(child > 0);
            ::usleep(useconds_t(delay(random)));
            QVERIFY2(Kill(child), "the rewriting child died on its own");
            const TBytes now = ReadBytes(kRosterFileName);
            QVERIFY2(now == aBytes || now == bBytes,
                     ("kill " + std::to_string(i) + ": roster of " + std::to_string(now.size()) +
                      " bytes is neither roster")
                         .c_str());
            changes += now != previous;
            scratchLeft += Exists(kScratchFileName);
            previous = now;
        }
        qInfo("%d kills, %ld us per rewrite: the roster changed between kills %d times, "
              "a kill left TempInf.inf %d times",
              kills, perRewrite, changes, scratchLeft);
        QVERIFY(changes > 0);     // the child got rewrites done
        QVERIFY(scratchLeft > 0); // and was killed in the middle of some
    }

    void killedWhileUpdatingHighScores() {
        const int count = 120;
        const std::vector<TEntry> players = Players("Player ", count, 0);
        std::vector<TEntry> start;
        for (const TEntry &p : players)
            start.emplace_back(p.first, 1);
        WriteBytes(kRosterFileName, Roster(start));

        // The child raises every record to the next total, again and again: after a kill
        // all records carry one total, the same names in the same order.
        const auto update = [&] {
            std::int32_t current = 0;
            ReadPlayerRecs([] {}, [&](const std::string &, std::int32_t score) { current = score; },
                           {}, kBufferRecords);
            std::vector<TCardResult> cards;
            for (const TEntry &p : players)
                cards.emplace_back(p.first, current + 1);
            UpdateHighScores(cards, kBufferRecords);
        };
        const long perRewrite = MicrosecondsPerRun(update);
        const long maxDelay = std::clamp(3 * perRewrite, 200L, 30000L);

        std::mt19937 random(7);
        std::uniform_int_distribution<long> delay(0, maxDelay);
        std::int32_t last = 0;
        int changes = 0;
        const int kills = 120;
        for (int i = 0; i < kills; ++i) {
            const pid_t child = StartChild(update);
            QVERIFY(child > 0);
            ::usleep(useconds_t(delay(random)));
            QVERIFY2(Kill(child), "the updating child died on its own");
            const std::vector<TEntry> now = Entries(ReadBytes(kRosterFileName));
            QCOMPARE(ReadBytes(kRosterFileName).size(), std::size_t(count) * kRecordSize);
            const std::int32_t total = now.front().second;
            for (int r = 0; r < count; ++r) {
                QCOMPARE(now[std::size_t(r)].first, players[std::size_t(r)].first);
                QCOMPARE(now[std::size_t(r)].second, total);
            }
            QVERIFY(total >= last);
            changes += total != last;
            last = total;
        }
        qInfo("%d kills, %ld us per update: the high scores rose between kills %d times", kills,
              perRewrite, changes);
        QVERIFY(changes > 0);
    }

private:
    std::unique_ptr<TScratchDir> Dir;
};

QTEST_APPLESS_MAIN(TestRosterCrash)
#include "tst_rostercrash.moc"
