// Quintaro - a dice game. MIT licence, see LICENSE.
// Failures of the roster operations: a fault injected at every system step of every
// operation, short writes, and rosters that are read-only, a directory, or deleted.
// The failures that the system's own limits cause are in tst_rosterlimits.

#include "PlayerFile.h"
#include "StoreTestUtil.h"

#include <QTest>

#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace StoreTest;

namespace {

enum class TOperation {
    LoadPlayerNames,
    OpenPlayerFile,
    AppendPlayer,
    ClearPlayers,
    KeepListedPlayers,
    ReadPlayerRecs,
    UpdateHighScores,
};
const TOperation kOperations[] = {
    TOperation::LoadPlayerNames,  TOperation::OpenPlayerFile,    TOperation::AppendPlayer,
    TOperation::ClearPlayers,     TOperation::KeepListedPlayers, TOperation::ReadPlayerRecs,
    TOperation::UpdateHighScores,
};

// What one run of an operation saw: the names it handed on, and whether it asked its
// caller (to decide on a name to add, or for the names still listed).
struct TSeen {
    std::vector<std::string> Names;
    bool Asked = false;
};

struct TOperationCase {
    std::string Name;
    std::function<void(TPlayerFiles &, TSeen &)> Run;
    bool Changes; // a completed run changes the roster's bytes
    bool Rebuild; // goes through TempInf.inf
};

TOperationCase OperationCase(TOperation operation) {
    switch (operation) {
    case TOperation::LoadPlayerNames:
        return {"LoadPlayerNames",
                [](TPlayerFiles &f, TSeen &seen) {
                    LoadPlayerNames(f, [&](const std::string &n) { seen.Names.push_back(n); });
                },
                false, false};
    case TOperation::OpenPlayerFile:
        return {"OpenPlayerFile", [](TPlayerFiles &f, TSeen &) { OpenPlayerFile(f); }, false,
                false};
    case TOperation::AppendPlayer:
        return {"AppendPlayer", [](TPlayerFiles &f, TSeen &) { AppendPlayer(f, "Newcomer"); }, true,
                false};
    case TOperation::ClearPlayers:
        return {"ClearPlayers", [](TPlayerFiles &f, TSeen &) { ClearPlayers(f); }, true, false};
    case TOperation::KeepListedPlayers:
        return {"KeepListedPlayers",
                [](TPlayerFiles &f, TSeen &seen) { ClearP1P4P5(f, [&] { seen.Asked = true; }); },
                true, true};
    case TOperation::ReadPlayerRecs:
        return {"ReadPlayerRecs",
                [](TPlayerFiles &f, TSeen &seen) {
                    ReadPlayerRecs(
                        [] {}, [&](const std::string &n, std::int32_t) { seen.Names.push_back(n); },
                        {}, f.BufferRecords);
                },
                false, false};
    case TOperation::UpdateHighScores:
        return {"UpdateHighScores",
                [](TPlayerFiles &f, TSeen &) {
                    UpdateHighScores({{"p1", 500}, {"p5", 20}, {"p4", 900}}, f.BufferRecords);
                },
                true, true};
    }
    qFatal("unknown operation");
}

// What stands in the way of the roster.
enum class TRosterCondition {
    ReadOnly,  // the roster cannot be written
    Directory, // a directory has the roster's name
    Deleted,   // the roster was deleted after the player dialog had read it
};

void Reset(const TBytes &roster) {
    ::unlink(kScratchFileName);
    WriteBytes(kRosterFileName, roster);
    IOResult();
}

// Makes the roster read-only in the strongest way this machine allows: the immutable
// attribute (which stops root), else its mode (which stops everybody else), else the
// fault seam refusing every opening of it. The destructor undoes it.
class TReadOnlyRoster {
public:
    TReadOnlyRoster() {
        if (SetImmutable(kRosterFileName, true)) {
            How = "chattr +i";
        } else if (::geteuid() != 0 && ::chmod(kRosterFileName, 0444) == 0) {
            How = "chmod 0444";
        } else {
            How = "the fault seam";
            RecordFaults::SetHook([](RecordFaults::TStep step, const std::string &path) {
                RecordFaults::TFault fault;
                if ((step == RecordFaults::TStep::Open && path == kRosterFileName) ||
                    (step == RecordFaults::TStep::Rename && path == kScratchFileName))
                    fault.Errno = EACCES;
                return fault;
            });
        }
    }
    ~TReadOnlyRoster() {
        SetImmutable(kRosterFileName, false);
        ::chmod(kRosterFileName, 0644);
        RecordFaults::SetHook({});
    }
    const char *How = "";
};

} // namespace

Q_DECLARE_METATYPE(TOperation)
Q_DECLARE_METATYPE(TRosterCondition)

class TestRosterFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Case = std::make_unique<RosterCase::TCase>(); }
    void cleanup() {
        RecordFaults::SetHook({});
        Case.reset();
    }

    // Every operation with a failure at its k-th system step, k = 1, 2, ... until it
    // completes: the error of the injected errno, and the roster either untouched or
    // exactly the completed operation's result, never a size that is not whole records.
    void everyStepFails_data() {
        QTest::addColumn<TOperation>("operation");
        QTest::addColumn<int>("err");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("bufferRecords");
        for (const TOperation i : kOperations) {
            const std::string name = OperationCase(i).Name;
            QTest::newRow((name + " EIO, small buffers").c_str()) << i << EIO << false << 2;
            QTest::newRow((name + " EACCES, small buffers").c_str()) << i << EACCES << false << 2;
            QTest::newRow((name + " ENOSPC half-way, small buffers").c_str())
                << i << ENOSPC << true << 2;
            QTest::newRow((name + " EMFILE").c_str()) << i << EMFILE << false << 1820;
            QTest::newRow((name + " ENOSPC half-way").c_str()) << i << ENOSPC << true << 1820;
        }
    }
    void everyStepFails() {
        QFETCH(TOperation, operation);
        QFETCH(int, err);
        QFETCH(bool, partial);
        QFETCH(int, bufferRecords);
        const TOperationCase op = OperationCase(operation);
        const TBytes before = SevenPlayers();

        // What the operation gives when nothing fails.
        Reset(before);
        TSeen allSeenRun;
        {
            TPlayerFiles files{std::size_t(bufferRecords)};
            files.Roster.Bind(kRosterFileName);
            op.Run(files, allSeenRun);
        }
        const std::vector<std::string> &allSeen = allSeenRun.Names;
        const TBytes after = ReadBytes(kRosterFileName);
        QVERIFY(after != before || !op.Changes);

        const int expectedCode = IoCodeForErrno(err);
        long k = 1;
        for (;; ++k) {
            QVERIFY2(k < 10000, "the operation never completes");
            Reset(before);
            TSeen seenRun;
            std::vector<std::string> &seen = seenRun.Names;
            int code = 0;
            std::string message;
            bool fired = false;
            std::string where;
            {
                TPlayerFiles files{std::size_t(bufferRecords)};
                files.Roster.Bind(kRosterFileName);
                RecordFaults::TFaultPlan plan(k, err, partial);
                try {
                    op.Run(files, seenRun);
                } catch (const EInOutError &e) {
                    code = e.ErrorCode();
                    message = e.what();
                }
                fired = plan.Fired();
                if (fired)
                    where = std::string(RecordFaults::StepName(plan.FiredStep())) + " of " +
                            plan.FiredPath();
            }
            const TBytes now = ReadBytes(kRosterFileName);
            const std::string context =
                op.Name + ", step " + std::to_string(k) + " (" + where + ")";
            QVERIFY2(now.size() % kRecordSize == 0, context.c_str());
            QVERIFY2(now == before || now == after, context.c_str());
            QVERIFY2(seen.size() <= allSeen.size() &&
                         std::equal(seen.begin(), seen.end(), allSeen.begin()),
                     context.c_str());
            if (!fired) {
                QCOMPARE(code, 0);
                QCOMPARE(now, after);
                QCOMPARE(seen, allSeen);
                if (op.Rebuild)
                    QVERIFY(!Exists(kScratchFileName));
                break;
            }
            // A fault that fired is never swallowed: it is the error raised.
            QVERIFY2(code == expectedCode, (context + ": code " + std::to_string(code)).c_str());
            QCOMPARE(message, InOutErrorMessage(expectedCode));
        }
        QVERIFY(k > 1); // the operation has a step to fail
    }

    void aHandleLeftOpenByAFailureIsReopened() {
        Reset(SevenPlayers());
        TPlayerFiles files;
        files.Roster.Bind(kRosterFileName);
        {
            RecordFaults::TFaultPlan plan(3, EIO); // open, fstat, then the read fails
            QCOMPARE(CodeOf([&] { AppendPlayer(files, "x"); }), 1000 + EIO);
        }
        QVERIFY(files.Roster.IsOpen());
        AppendPlayer(files, "x");
        QCOMPARE(ReadBytes(kRosterFileName), SevenPlayers() + Roster({{"x", 0}}));
        {
            RecordFaults::TFaultPlan plan(3, EIO); // the scratch create, roster open, fstat
            QCOMPARE(CodeOf([&] {
                         KeepRule::KeepListed(files, [] { return std::vector<std::string>{"x"}; });
                     }),
                     1000 + EIO);
        }
        KeepRule::KeepListed(files, [] { return std::vector<std::string>{"x"}; });
        QCOMPARE(ReadBytes(kRosterFileName), Roster({{"x", 0}}));
        QVERIFY(!Exists(kScratchFileName));
    }

    // The seam's short write: half of a buffer goes out, then ENOSPC.
    void seamShortWriteLeavesTheRoster() {
        const TBytes before = SevenPlayers();
        Reset(before);
        RecordFaults::SetHook([](RecordFaults::TStep step, const std::string &) {
            RecordFaults::TFault fault;
            if (step == RecordFaults::TStep::Write) {
                fault.Errno = ENOSPC;
                fault.Partial = true;
            }
            return fault;
        });
        QCOMPARE(CodeOf([] { UpdateHighScores({{"p1", 1000}}); }), 101);
        RecordFaults::SetHook({});
        QCOMPARE(ReadBytes(kRosterFileName), before);
        // Half of the 7 records went out, then the half record at the end was cut off.
        QCOMPARE(ReadBytes(kScratchFileName).size(), std::size_t(3 * 36));
    }

    // A roster that is read-only, a directory, or deleted while the player dialog is
    // open: each operation fails with the condition's code before it asks its caller
    // anything or hands on a name, and leaves the roster as it found it.
    void rosterInTheWay_data() {
        QTest::addColumn<TRosterCondition>("condition");
        QTest::addColumn<TOperation>("operation");
        QTest::addColumn<int>("code");
        for (const TOperation op : kOperations) {
            const std::string name = OperationCase(op).Name;
            QTest::addRow("read-only, %s", name.c_str())
                << TRosterCondition::ReadOnly << op << kIoAccessDenied;
            QTest::addRow("directory, %s", name.c_str())
                << TRosterCondition::Directory << op << kIoAccessDenied;
        }
        // Starting the dialog and clearing the roster create it anew.
        for (const TOperation op :
             {TOperation::OpenPlayerFile, TOperation::AppendPlayer, TOperation::KeepListedPlayers,
              TOperation::ReadPlayerRecs, TOperation::UpdateHighScores})
            QTest::addRow("deleted, %s", OperationCase(op).Name.c_str())
                << TRosterCondition::Deleted << op << kIoFileNotFound;
    }
    void rosterInTheWay() {
        QFETCH(TRosterCondition, condition);
        QFETCH(TOperation, operation);
        QFETCH(int, code);
        const TOperationCase op = OperationCase(operation);
        const TBytes before = SevenPlayers();
        TPlayerFiles files;
        files.Roster.Bind(kRosterFileName); // as start-up leaves it, failed or not
        std::unique_ptr<TReadOnlyRoster> readOnly;
        switch (condition) {
        case TRosterCondition::ReadOnly:
            Reset(before);
            readOnly = std::make_unique<TReadOnlyRoster>();
            qInfo("read-only roster made with %s", readOnly->How);
            break;
        case TRosterCondition::Directory:
            QCOMPARE(::mkdir(kRosterFileName, 0755), 0);
            break;
        case TRosterCondition::Deleted:
            Reset(before);
            LoadPlayerNames(files, [](const std::string &) {});
            QCOMPARE(::unlink(kRosterFileName), 0);
            break;
        default:
            QFAIL("unknown roster condition");
        }

        TSeen seen;
        QCOMPARE(CodeOf([&] { op.Run(files, seen); }), code);
        QCOMPARE(InOutErrorMessage(code),
                 std::string(code == kIoAccessDenied ? "File access denied" : "File not found"));
        // Start-up's probe fails and the roster is not created over the old one; the
        // selected names stay listed.
        QVERIFY(seen.Names.empty());
        QVERIFY(!seen.Asked);

        struct stat st;
        switch (condition) {
        case TRosterCondition::ReadOnly:
            QCOMPARE(ReadBytes(kRosterFileName), before);
            break;
        case TRosterCondition::Directory:
            QCOMPARE(::stat(kRosterFileName, &st), 0);
            QVERIFY(S_ISDIR(st.st_mode));
            break;
        case TRosterCondition::Deleted:
            QVERIFY(!Exists(kRosterFileName));
            if (op.Rebuild) { // the scratch file was made before the roster was missed
                QVERIFY(Exists(kScratchFileName));
                QCOMPARE(ReadBytes(kScratchFileName).size(), std::size_t(0));
            }
            break;
        }
    }

    void scratchNameIsADirectory() {
        const TBytes before = SevenPlayers();
        Reset(before);
        QCOMPARE(::mkdir(kScratchFileName, 0755), 0);
        QCOMPARE(CodeOf([] { UpdateHighScores({{"p1", 1000}}); }), 5);
        QCOMPARE(ReadBytes(kRosterFileName), before);
        ::rmdir(kScratchFileName);
    }

private:
    std::unique_ptr<RosterCase::TCase> Case;
};

QTEST_APPLESS_MAIN(TestRosterFaults)
#include "tst_rosterfaults.moc"
