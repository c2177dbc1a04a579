// Quintaro - a dice game. MIT licence, see LICENSE.
// Failures of the roster operations that the system's own limits cause: a full disk
// behind the scratch file (/dev/full), a file size limit that stops a write short
// (RLIMIT_FSIZE), and too many open files (RLIMIT_NOFILE).

#include "KeepRule.h"
#include "PlayerFile.h"
#include "StoreTestUtil.h"

#include <QTest>

#include <cerrno>
#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace StoreTest;

namespace {

void Reset(const TBytes &roster) {
    ::unlink(kScratchFileName);
    WriteBytes(kRosterFileName, roster);
    IOResult();
}

} // namespace

class TestRosterLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Case = std::make_unique<RosterCase::TCase>(); }
    void cleanup() {
        RecordFaults::SetHook({});
        Case.reset();
    }

    // /dev/full behind the scratch file's name: every write to it fails with ENOSPC.
    void diskFullWhileWritingTheScratchFile() {
        if (::access("/dev/full", W_OK) != 0)
            QSKIP("no writable /dev/full on this machine");
        const TBytes before = SevenPlayers();
        for (int rebuild = 0; rebuild < 2; ++rebuild) {
            Reset(before);
            QCOMPARE(::symlink("/dev/full", kScratchFileName), 0);
            int code;
            if (rebuild == 0) {
                TPlayerFiles files;
                files.Roster.Bind(kRosterFileName);
                code = CodeOf([&] {
                    KeepRule::KeepListed(files, [] { return std::vector<std::string>{"p1"}; });
                });
            } else {
                code = CodeOf([] { UpdateHighScores({{"p1", 1000}}); });
            }
            QCOMPARE(code, 101);
            QCOMPARE(InOutErrorMessage(code), std::string("Disk full"));
            QCOMPARE(ReadBytes(kRosterFileName), before);
            ::unlink(kScratchFileName);
        }
    }

    // A file size limit: the write to the scratch file stops short, then fails (EFBIG).
    void shortWriteWhileWritingTheScratchFile() {
        std::vector<TEntry> many;
        for (int i = 0; i < 100; ++i)
            many.emplace_back("player " + std::to_string(i), i);
        const TBytes before = Roster(many);
        Reset(before);

        struct rlimit old;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit low = old;
        low.rlim_cur = 1000; // not a multiple of the buffer nor of 36
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &low), 0);
        const int code = CodeOf([] { UpdateHighScores({{"player 3", 77}}, 16); });
        const long scratchSize = [] {
            struct stat st;
            return ::stat(kScratchFileName, &st) == 0 ? long(st.st_size) : -1L;
        }();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(code, 101);
        // The short write went as far as the limit (1000), then the partial record it
        // left at the end was cut off.
        QCOMPARE(scratchSize, 1000L - 1000L % 36);
        QCOMPARE(ReadBytes(kRosterFileName), before);
    }

    // RLIMIT_NOFILE at the number of descriptors open: no file can be opened (EMFILE).
    // In a child process, so that the test's own descriptors are not at stake.
    void tooManyOpenFiles_data() {
        QTest::addColumn<bool>("rosterExists");
        QTest::newRow("roster there") << true;
        QTest::newRow("roster missing") << false;
    }
    void tooManyOpenFiles() {
        QFETCH(bool, rosterExists);
        if (rosterExists)
            Reset(SevenPlayers());
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const int lowest = ::dup(0);
            ::close(lowest);
            struct rlimit lim;
            ::getrlimit(RLIMIT_NOFILE, &lim);
            lim.rlim_cur = rlim_t(lowest);
            ::setrlimit(RLIMIT_NOFILE, &lim);
            TPlayerFiles files;
            const int code = CodeOf([&] { LoadPlayerNames(files, [](const std::string &) {}); });
            ::_exit(code);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 4);
        QCOMPARE(InOutErrorMessage(4), std::string("Too many open files"));
        if (rosterExists)
            QCOMPARE(ReadBytes(kRosterFileName), SevenPlayers());
        else
            QVERIFY(!Exists(kRosterFileName));
    }

private:
    std::unique_ptr<RosterCase::TCase> Case;
};

QTEST_APPLESS_MAIN(TestRosterLimits)
#include "tst_rosterlimits.moc"
