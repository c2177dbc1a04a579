// Quintaro - a dice game. MIT licence, see LICENSE.
// The record-file primitives: the record's bytes, the pending code, checked and
// unchecked use, the message table, errno mapping, buffering and other handles.

#include "RecordFile.h"
#include "StoreTestUtil.h"

#include <QTest>

#include <cerrno>
#include <memory>
#include <tuple>

#include <dirent.h>

using namespace StoreTest;

namespace {

// Counts the entries of /proc/self/fd, which include ".", ".." and the descriptor opendir itself
// holds. The number is therefore too high by a fixed amount and is only useful when compared with
// another call. It returns 0 if the directory cannot be opened.
int OpenDescriptors() {
    int count = 0;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr)
            ++count;
        ::closedir(dir);
    }
    return count;
}

// The name goes through FromName, so one longer than 30 characters is cut here as well.
TPlayerRec Rec(const std::string &name, std::int32_t score) {
    TPlayerRec rec = TPlayerRec::FromName(name);
    rec.HighScore = score;
    return rec;
}

// Records every system step the layer makes while it lives.
class TStepLog {
public:
    // The hook captures this, so it is valid only as long as the log lives. The default TFault
    // asks for no failure, so the steps are noted and go ahead as usual.
    TStepLog() {
        RecordFaults::SetHook([this](RecordFaults::TStep step, const std::string &path) {
            Steps.push_back(std::string(RecordFaults::StepName(step)) + " " + path);
            return RecordFaults::TFault{};
        });
    }
    // Sets an empty hook instead of restoring an earlier one, so a log must not be nested inside
    // another hook that is still needed.
    ~TStepLog() { RecordFaults::SetHook({}); }
    std::vector<std::string> Steps;
};

// Record i is named "n" plus i and scores i, so a score read back tells which record it came from.
TBytes Numbered(int count) {
    std::vector<TEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.emplace_back("n" + std::to_string(i), i);
    return Roster(entries);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Case is the only member, so every test builds the files and handles it needs by
// itself.
class TestRecordFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and before each data row, so files left by one row are not
    // carried over to the next through the same case.
    void init() { Case = std::make_unique<RosterCase::TCase>(); }
    void cleanup() { Case.reset(); }

    void encodesTheFileLayout() {
        // The score has four different bytes, so any wrong byte order would show: 0x04, the
        // lowest, must be stored first, at offset 32.
        const TRecordBytes b = EncodePlayerRec(Rec("Ann", 0x01020304));
        QCOMPARE(int(b[0]), 3);
        QCOMPARE(char(b[1]), 'A');
        QCOMPARE(char(b[2]), 'n');
        QCOMPARE(char(b[3]), 'n');
        // Bytes 4 to 30 are the unused part of the name and byte 31 is padding. A new record must
        // have them all zero.
        for (std::size_t i = 4; i < 32; ++i)
            QCOMPARE(int(b[i]), 0);
        QCOMPARE(int(b[32]), 0x04);
        QCOMPARE(int(b[33]), 0x03);
        QCOMPARE(int(b[34]), 0x02);
        QCOMPARE(int(b[35]), 0x01);
    }

    void encodesNegativeScoresInTwosComplement() {
        // As 32 bits, -2 is 0xFFFFFFFE, so the low byte at offset 32 is 0xFE and the high byte at
        // offset 35 is 0xFF. Decoding must bring the sign back.
        const TRecordBytes b = EncodePlayerRec(Rec("x", -2));
        QCOMPARE(int(b[32]), 0xFE);
        QCOMPARE(int(b[35]), 0xFF);
        QCOMPARE(DecodePlayerRec(b.data()).HighScore, -2);
    }

    // A record that is decoded and encoded again must come out byte for byte the same, including
    // the bytes after the name and the padding, which no field value depends on.
    void bytesThatCarryNothingPassThrough() {
        TRecordBytes in;
        // Fills all 36 bytes with different values, since steps of 7 do not repeat within 256. A
        // byte that is lost or moved then shows in the comparison.
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<unsigned char>(0x5A + 7 * i);
        // Without this the length byte would be 0x5A, which is 90 and would be read as 30. With
        // 12, bytes 13 to 31 hold leftovers that the name must not include.
        in[0] = 12;
        const TPlayerRec rec = DecodePlayerRec(in.data());
        QCOMPARE(EncodePlayerRec(rec), in);
        QCOMPARE(rec.Name().size(), std::size_t(12));
    }

    void lengthAbove30IsReadAs30() {
        TRecordBytes in{};
        in[0] = 255;
        for (std::size_t i = 1; i < 31; ++i)
            in[i] = 'a';
        in[31] = 'P'; // the padding byte is never part of the name
        const TPlayerRec rec = DecodePlayerRec(in.data());
        QCOMPARE(rec.Name(), std::string(30, 'a'));
        QCOMPARE(int(rec.NameLength), 255); // kept as stored, so a copy keeps it
    }

    void newRecordsCutNamesTo30() {
        // Exactly 30 characters fit and are kept whole, while 35 lose the last five. Here the
        // stored length is cut too, unlike a length above 30 that was read from a file.
        QCOMPARE(TPlayerRec::FromName(std::string(30, 'b')).Name(), std::string(30, 'b'));
        QCOMPARE(TPlayerRec::FromName(std::string(35, 'c')).Name(), std::string(30, 'c'));
        QCOMPARE(int(TPlayerRec::FromName(std::string(35, 'c')).NameLength), 30);
        QCOMPARE(TPlayerRec::FromName("").Name(), std::string());
    }

    void messages_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("2") << 2 << "File not found";
        QTest::newRow("3") << 3 << "Invalid filename";
        QTest::newRow("4") << 4 << "Too many open files";
        QTest::newRow("5") << 5 << "File access denied";
        QTest::newRow("100") << 100 << "Read beyond end of file";
        QTest::newRow("101") << 101 << "Disk full";
        // 103, 28 and 1005 have no text of their own and fall back to "I/O error" with the number.
        QTest::newRow("103") << 103 << "I/O error 103";
        QTest::newRow("106") << 106 << "Invalid numeric input";
        QTest::newRow("28") << 28 << "I/O error 28";
        QTest::newRow("1005") << 1005 << "I/O error 1005";
    }
    void messages() {
        QFETCH(int, code);
        QFETCH(QString, message);
        QCOMPARE(QString::fromStdString(InOutErrorMessage(code)), message);
        const EInOutError e(code);
        QCOMPARE(e.ErrorCode(), code);
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }

    void errnoMapping_data() {
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("code");
        QTest::newRow("ENOENT") << ENOENT << 2;
        QTest::newRow("ENOTDIR") << ENOTDIR << 3;
        QTest::newRow("EMFILE") << EMFILE << 4;
        QTest::newRow("ENFILE") << ENFILE << 4;
        QTest::newRow("EACCES") << EACCES << 5;
        QTest::newRow("EPERM") << EPERM << 5;
        QTest::newRow("EROFS") << EROFS << 5;
        QTest::newRow("EISDIR") << EISDIR << 5;
        QTest::newRow("ENOSPC") << ENOSPC << 101;
        QTest::newRow("EFBIG") << EFBIG << 101;
        // On Linux EIO is 5 and EINTR is 4, which would read as "File access denied" and "Too many
        // open files" if passed on unchanged. Adding 1000 keeps them apart from those codes.
        QTest::newRow("EIO") << EIO << 1000 + EIO;
        QTest::newRow("EINTR") << EINTR << 1000 + EINTR;
        // An errno without a mapping of its own passes through as its own number.
        QTest::newRow("EBADF") << EBADF << EBADF;
        QTest::newRow("EXDEV") << EXDEV << EXDEV;
    }
    void errnoMapping() {
        QFETCH(int, err);
        QFETCH(int, code);
        QCOMPARE(IoCodeForErrno(err), code);
    }

    void uncheckedLeavesTheCodePending() {
        // An unchecked call does not raise; it leaves its code for IOResult, which hands it over
        // once and resets it to 0.
        TRecordFile f;
        f.Bind("missing.inf");
        f.Open(TIoCheck::Unchecked);
        QVERIFY(!f.IsOpen());
        QCOMPARE(IOResult(), 2);
        QCOMPARE(IOResult(), 0); // taken and cleared
        f.Open(TIoCheck::Unchecked);
        f.Close(TIoCheck::Unchecked); // a later failure overwrites the code
        QCOMPARE(IOResult(), 103);
        QCOMPARE(IOResult(), 0);
    }

    void checkedRaisesAndClears() {
        TRecordFile f;
        f.Bind("missing.inf");
        try {
            f.Open();
            QFAIL("no error raised");
        } catch (const EInOutError &e) {
            QCOMPARE(e.ErrorCode(), 2);
            QCOMPARE(std::string(e.what()), std::string("File not found"));
        }
        // Raising has already taken the code, so a checked failure leaves nothing behind for the
        // next call to trip over.
        QCOMPARE(IOResult(), 0);
        QCOMPARE(CodeOf([&] { f.Close(); }), 103);
        // Dereferencing the temporary pointer gives Read an object it can write to, and that
        // object lives until the end of the full expression.
        QCOMPARE(CodeOf([&] { f.Read(*std::make_unique<TPlayerRec>()); }), 103);
        QCOMPARE(CodeOf([&] { f.Write(TPlayerRec()); }), 103);
        QCOMPARE(CodeOf([&] { f.AtEnd(); }), 103);
        QCOMPARE(CodeOf([&] { f.Seek(0); }), 103);
        // Erase works on the bound name and needs no open file, so it reports the missing file (2)
        // and not the closed handle (103).
        QCOMPARE(CodeOf([&] { f.Erase(); }), 2);
    }

    void writeReadSeekAtEnd() {
        TRecordFile f;
        f.Bind("r.inf");
        f.Create();
        QVERIFY(f.AtEnd());
        f.Write(Rec("a", 1));
        f.Write(Rec("b", 2));
        f.Write(Rec("c", 3));
        // Position counts bytes, three records of 36 making 108, whereas Seek takes a record
        // index.
        QCOMPARE(f.Position(), std::int64_t(108));
        QVERIFY(f.AtEnd());
        f.Seek(1);
        QVERIFY(!f.AtEnd());
        TPlayerRec rec;
        f.Read(rec);
        QCOMPARE(rec.Name(), std::string("b"));
        QCOMPARE(rec.HighScore, 2);
        f.Read(rec);
        QVERIFY(f.AtEnd());
        QCOMPARE(CodeOf([&] { f.Read(rec); }), 100);
        f.Seek(5); // beyond the end: writing there grows the file
        f.Write(Rec("f", 6));
        f.Close();
        // Records 3 and 4 were never written, but the gap counts towards the size: record 5 starts
        // at byte 180 and ends at 216.
        QCOMPARE(ReadBytes("r.inf").size(), std::size_t(6 * 36));
        QCOMPARE(Entries(ReadBytes("r.inf")).at(2), TEntry("c", 3));
        QCOMPARE(Entries(ReadBytes("r.inf")).at(5), TEntry("f", 6));
    }

    void aTailIsNoRecord() {
        // The file is 40 bytes long: one record and 4 bytes over. After the first record the
        // reader must be at end although bytes remain, and a further read is one beyond the end.
        WriteBytes("t.inf", Roster({{"one", 1}}) + TBytes(4, 'x'));
        TRecordFile f;
        f.Bind("t.inf");
        f.Open();
        QVERIFY(!f.AtEnd());
        TPlayerRec rec;
        f.Read(rec);
        QVERIFY(f.AtEnd());
        QCOMPARE(CodeOf([&] { f.Read(rec); }), 100);
        f.Close();
    }

    void otherHandlesAreSeen() {
        WriteBytes("o.inf", Roster({{"a", 1}, {"b", 2}}));
        TRecordFile mine, other;
        mine.Bind("o.inf");
        other.Bind("o.inf");
        mine.Open();
        TPlayerRec rec;
        // Brings this handle to the end of the two records, so that its idea of the file's size is
        // out of date once the other handle appends.
        while (!mine.AtEnd())
            mine.Read(rec);
        // Another handle appends and rewrites record 0 while this one stays open.
        other.Open();
        other.Seek(2);
        other.Write(Rec("c", 3));
        other.Seek(0);
        other.Write(Rec("z", 26));
        // Writes may wait in the handle's buffer, so the other one is closed before this one looks
        // again.
        other.Close();
        QVERIFY(!mine.AtEnd()); // "at end" asks again before it says yes
        mine.Read(rec);
        QCOMPARE(rec.Name(), std::string("c"));
        mine.Seek(0); // a seek drops the read-ahead
        mine.Read(rec);
        QCOMPARE(rec.Name(), std::string("z"));
        mine.Close();
    }

    void buffersCrossRecordsAndBoundaries_data() { RosterCase::BufferRows({1, 3}); }
    void buffersCrossRecordsAndBoundaries() {
        QFETCH(int, bufferRecords);
        // Neither the 20 records nor the seek to record 7 falls on a multiple of 3, so with that
        // buffer the test starts and ends part-way through one.
        TRecordFile f{std::size_t(bufferRecords)};
        f.Bind("b.inf");
        f.Create();
        for (int i = 0; i < 20; ++i)
            f.Write(Rec("n" + std::to_string(i), i));
        // A read after writes sees them; a write in the middle lands where it should.
        f.Seek(7);
        TPlayerRec rec;
        f.Read(rec);
        QCOMPARE(rec.HighScore, 7);
        // Reading record 7 left the position at record 8, so that is the one replaced, however far
        // the read-ahead had gone in the file.
        f.Write(Rec("eight", 80));
        f.Seek(0);
        int count = 0;
        while (!f.AtEnd()) {
            f.Read(rec);
            QCOMPARE(rec.HighScore, count == 8 ? 80 : count);
            ++count;
        }
        QCOMPARE(count, 20);
        f.Close();
        QCOMPARE(ReadBytes("b.inf").size(), std::size_t(20 * 36));
    }

    // "Until at end, read a run" against "until at end, read a record": the same system
    // steps, the same records, and the position after each, whatever the buffer size
    // and however the file ends. Another handle appends a record after the first "at
    // end" (so the read-ahead holds records beyond the size known then) and another one
    // once the reader is at end.
    void readRunsMatchSingleReads_data() {
        QTest::addColumn<int>("bufferRecords");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("tail");
        QTest::newRow("1-record buffer") << 1 << 7 << 0;
        QTest::newRow("3-record buffer, tail") << 3 << 10 << 20;
        QTest::newRow("buffer of the file's size") << 10 << 10 << 0;
        // 4000 records need more than two buffers of 1820, and a tail of 35 bytes is one short of
        // a record.
        QTest::newRow("default buffer, tail") << 1820 << 4000 << 35;
        QTest::newRow("empty file with a tail") << 3 << 0 << 5;
    }
    void readRunsMatchSingleReads() {
        QFETCH(int, bufferRecords);
        QFETCH(int, records);
        QFETCH(int, tail);
        const TBytes initial = Numbered(records) + TBytes(std::size_t(tail), 'x');
        // The late record follows the early one, or takes the tail's place in a file
        // whose reader was at end at once.
        const int late = records > 0 ? records + 1 : 0;
        // Writes through a second handle, whose steps land in the same log. Both ways of reading
        // make the same appends, so the logs stay comparable. A tail is shorter than 36 bytes, so
        // the record written at its place covers it completely.
        const auto append = [&](int at, const std::string &name) {
            TRecordFile other{std::size_t(bufferRecords)};
            other.Bind("r.inf");
            other.Open();
            other.Seek(at);
            other.Write(Rec(name, -at));
            other.Close();
        };

        // Reads the whole file one way or the other and returns the steps, the bytes seen and the
        // position after each record. The file is put back before the log starts, so both calls
        // begin alike and the setup is not logged.
        const auto run = [&](bool inRuns) {
            WriteBytes("r.inf", initial);
            TBytes seen;
            std::vector<std::int64_t> positions;
            std::vector<std::string> steps;
            {
                TStepLog log;
                TRecordFile f{std::size_t(bufferRecords)};
                f.Bind("r.inf");
                f.Open();
                bool first = true;
                for (int pass = 0; pass < 2; ++pass) {
                    while (!f.AtEnd()) {
                        // This comes after AtEnd has said no and before the first read, so the
                        // read can bring in a record that lies beyond the size AtEnd saw.
                        if (first) {
                            append(records, "early");
                            first = false;
                        }
                        if (inRuns) {
                            const unsigned char *bytes = nullptr;
                            const std::size_t count = f.ReadRun(bytes);
                            // Leaves the loop if a run yields nothing, as the position would not
                            // advance and AtEnd could go on saying no.
                            if (count == 0)
                                break;
                            for (std::size_t i = 0; i < count; ++i) {
                                seen.append(reinterpret_cast<const char *>(bytes) + i * kRecordSize,
                                            kRecordSize);
                                // Works back from the end of the run to the position a single read
                                // would have left. For three records ending at 108, i = 0 gives
                                // 108 - 72 = 36, then come 72 and 108.
                                positions.push_back(f.Position() - std::int64_t(count - 1 - i) *
                                                                       std::int64_t(kRecordSize));
                            }
                        } else {
                            TPlayerRec rec;
                            f.Read(rec);
                            seen += RecordBytes(rec);
                            positions.push_back(f.Position());
                        }
                    }
                    // The first pass ended because AtEnd said yes. The second pass asks again on
                    // the same handle and must find the late record.
                    if (pass == 0)
                        append(late, "late");
                    // Matters for the file without records: otherwise the second pass would write
                    // the early record at index 0, over the late one.
                    first = false;
                }
                f.Close();
                // Copied after Close, so that its steps are included, and before the log goes out
                // of scope.
                steps = log.Steps;
            }
            return std::make_tuple(steps, seen, positions);
        };
        const auto single = run(false);
        const auto runs = run(true);
        QCOMPARE(std::get<0>(runs), std::get<0>(single));
        QCOMPARE(std::get<1>(runs), std::get<1>(single));
        QCOMPARE(std::get<2>(runs), std::get<2>(single));
        // The tail is absent: it is not a record, and the first append overwrote it.
        const TBytes expected = initial.substr(0, std::size_t(records) * kRecordSize) +
                                (records > 0 ? RecordBytes(Rec("early", -records)) : TBytes()) +
                                RecordBytes(Rec("late", -late));
        QCOMPARE(std::get<1>(runs), expected);
    }

    void readRunFailuresMatchSingleReads_data() {
        QTest::addColumn<bool>("checked");
        QTest::newRow("checked") << true;
        QTest::newRow("unchecked") << false;
    }
    void readRunFailuresMatchSingleReads() {
        QFETCH(bool, checked);
        const TIoCheck check = checked ? TIoCheck::Checked : TIoCheck::Unchecked;
        WriteBytes("r.inf", Numbered(5));
        TRecordFile f;
        f.Bind("r.inf");
        f.Open();
        QVERIFY(!f.AtEnd());
        // A code pending from before: the run reads its first record and stops there,
        // and a checked one then raises the code, as a checked read does.
        SetPendingIOCode(42);
        const unsigned char *bytes = nullptr;
        std::size_t count = 0;
        // When the checked call raises, the assignment to count never happens. That is why count
        // and bytes are looked at only in the unchecked case.
        QCOMPARE(CodeOf([&] { count = f.ReadRun(bytes, check); }), checked ? 42 : 0);
        // Five records are there to read, yet the run moved on by just one.
        QCOMPARE(f.Position(), std::int64_t(kRecordSize));
        QCOMPARE(IOResult(), checked ? 0 : 42);
        if (!checked) {
            QCOMPARE(count, std::size_t(1));
            QCOMPARE(DecodePlayerRec(bytes).HighScore, 0);
        }
        // A failing read gives no record and leaves the position.
        f.Seek(2);
        {
            RecordFaults::TFaultPlan plan(1, EIO);
            QCOMPARE(CodeOf([&] { count = f.ReadRun(bytes, check); }), checked ? 1000 + EIO : 0);
            QVERIFY(plan.Fired());
        }
        QCOMPARE(IOResult(), checked ? 0 : 1000 + EIO);
        if (!checked)
            QCOMPARE(count, std::size_t(0));
        QCOMPARE(f.Position(), std::int64_t(2 * kRecordSize));
        // At the end of the file a run is a read beyond it.
        f.Seek(5);
        QCOMPARE(CodeOf([&] { count = f.ReadRun(bytes, check); }), checked ? 100 : 0);
        QCOMPARE(IOResult(), checked ? 0 : 100);
        f.Close();
    }

    // A run of writes against single writes of the same records: the same system
    // steps and the same file, with and without a write that fails part of the way.
    void writeRunsMatchSingleWrites_data() {
        QTest::addColumn<int>("bufferRecords");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("count");
        QTest::addColumn<long>("failAt");
        // failAt numbers the steps from 1 and Create is the first, so 2 hits the first write-out
        // and 3 the second. 0 matches no step and means no failure.
        QTest::newRow("1-record buffer") << 1 << 2 << 5 << 0L;
        QTest::newRow("3-record buffer, filled part-way") << 3 << 2 << 8 << 0L;
        QTest::newRow("default buffer") << 1820 << 0 << 5000 << 0L;
        QTest::newRow("3-record buffer, second write-out fails") << 3 << 2 << 8 << 3L;
        QTest::newRow("default buffer, first write-out fails") << 1820 << 1 << 5000 << 2L;
    }
    void writeRunsMatchSingleWrites() {
        QFETCH(int, bufferRecords);
        QFETCH(int, before);
        QFETCH(int, count);
        QFETCH(long, failAt);
        const TBytes records = Numbered(count);
        // The same bytes the single writes of "before" produce. They part-fill the buffer, so the
        // run under test does not begin at a buffer's start.
        const TBytes earlier = Roster(std::vector<TEntry>(std::size_t(before), {"before", 9}));

        const auto run = [&](bool inRuns) {
            ::unlink("w.inf");
            std::vector<std::string> steps;
            RecordFaults::SetHook([&](RecordFaults::TStep step, const std::string &) {
                steps.push_back(RecordFaults::StepName(step));
                RecordFaults::TFault fault;
                // The step has already been added to the list, so the size is its number counted
                // from 1.
                if (long(steps.size()) == failAt) {
                    fault.Errno = ENOSPC;
                    fault.Partial = true;
                }
                return fault;
            });
            TRecordFile f{std::size_t(bufferRecords)};
            f.Bind("w.inf");
            // A write that raises leaves the lambda at once and skips Close. The position and the
            // file are then compared as the failure left them.
            const int code = CodeOf([&] {
                f.Create();
                for (int i = 0; i < before; ++i)
                    f.Write(Rec("before", 9));
                const auto *bytes = reinterpret_cast<const unsigned char *>(records.data());
                if (inRuns) {
                    f.WriteRun(bytes, std::size_t(count));
                } else {
                    for (int i = 0; i < count; ++i)
                        f.Write(DecodePlayerRec(bytes + std::size_t(i) * kRecordSize));
                }
                f.Close();
            });
            const std::int64_t position = f.Position();
            // The hook refers to locals of this lambda, so it has to go before they do. From here
            // on, the handle's destructor adds no steps either.
            RecordFaults::SetHook({});
            return std::make_tuple(steps, code, position, ReadBytes("w.inf"));
        };
        const auto single = run(false);
        const auto runs = run(true);
        QCOMPARE(std::get<0>(runs), std::get<0>(single));
        QCOMPARE(std::get<1>(runs), std::get<1>(single));
        QCOMPARE(std::get<2>(runs), std::get<2>(single));
        QCOMPARE(std::get<3>(runs), std::get<3>(single));
        if (failAt == 0) {
            QCOMPARE(std::get<1>(runs), 0);
            QCOMPARE(std::get<3>(runs), earlier + records);
        } else {
            // ENOSPC maps to 101. The failing write sends out only a part of its bytes, and the
            // file must still end on a whole record.
            QCOMPARE(std::get<1>(runs), 101);
            QCOMPARE(std::get<3>(runs).size() % kRecordSize, std::size_t(0));
        }
    }

    void writeRunWithACodePending() {
        TRecordFile f;
        f.Bind("w.inf");
        f.Create();
        const TBytes records = Numbered(3);
        const auto *bytes = reinterpret_cast<const unsigned char *>(records.data());
        // Checked, the run writes its first record and raises, as a checked write does.
        SetPendingIOCode(42);
        QCOMPARE(CodeOf([&] { f.WriteRun(bytes, 3); }), 42);
        // The first record stays written although the call raised, so the position is 36.
        QCOMPARE(f.Position(), std::int64_t(kRecordSize));
        // Unchecked, it writes them all and leaves the code pending.
        SetPendingIOCode(42);
        f.WriteRun(bytes, 3, TIoCheck::Unchecked);
        QCOMPARE(IOResult(), 42);
        f.Close();
        // One record from the checked run and three from the unchecked one make four, with the
        // first record of the list appearing twice.
        QCOMPARE(ReadBytes("w.inf"), records.substr(0, kRecordSize) + records);
    }

    void handlesLetGoTheirDescriptors() {
        WriteBytes("d.inf", Roster({{"a", 1}}));
        // Taken before any handle exists, so the later count must match it exactly.
        const int before = OpenDescriptors();
        {
            TRecordFile f;
            f.Bind("d.inf");
            f.Open();
            f.Open(); // closes first
            // Binding and creating while the file is still open, then leaving the scope without
            // Close, must not leave a descriptor behind.
            f.Bind("d.inf");
            f.Create();
        }
        QCOMPARE(OpenDescriptors(), before);
    }

    void renameEraseAndDirectorySync() {
        TRecordFile f;
        f.Bind("x.inf");
        f.Create();
        f.Write(Rec("a", 1));
        f.Flush();
        f.Close();
        f.Rename("y.inf");
        // Rename also changes the name the handle is bound to, so the Erase further down removes
        // y.inf.
        QCOMPARE(f.FileName(), std::string("y.inf"));
        QVERIFY(!Exists("x.inf"));
        // A bare name stands for the current directory, and the next call names that directory by
        // its full path. Both forms must work, while a directory that does not exist gives 2.
        SyncDirectoryOf("y.inf");
        SyncDirectoryOf(Case->Path().toStdString() + "/y.inf");
        f.Erase();
        QVERIFY(!Exists("y.inf"));
        QCOMPARE(CodeOf([] { SyncDirectoryOf("nowhere/y.inf"); }), 2);
    }

    void faultPlanFailsTheKthStep() {
        TRecordFile f;
        f.Bind("f.inf");
        {
            RecordFaults::TFaultPlan plan(2, ENOSPC);
            f.Create();                                // step 1
            f.Write(Rec("a", 1));                      // collected: no step
            QCOMPARE(CodeOf([&] { f.Close(); }), 101); // step 2, the write, fails
            QVERIFY(plan.Fired());
            QCOMPARE(plan.FiredStep(), RecordFaults::TStep::Write);
            QCOMPARE(plan.StepsSeen(), 3L); // the close itself still ran
        }
        // The write failed outright, so only the empty file made by Create is left.
        QCOMPARE(ReadBytes("f.inf").size(), std::size_t(0));
        {
            RecordFaults::TFaultPlan plan(2, ENOSPC, true); // half a record goes out
            f.Create();
            f.Write(Rec("a", 1));
            QCOMPARE(CodeOf([&] { f.Close(); }), 101);
        }
        // 18 bytes went out; the half record they made at the end was cut off again.
        QCOMPARE(ReadBytes("f.inf").size(), std::size_t(0));
        {
            // Open is step 1 and the read step 2. The file is empty, so without the fault the read
            // would give 100; 1000 + EIO shows that the system error is reported first.
            RecordFaults::TFaultPlan plan(2, EIO);
            f.Open();
            TPlayerRec rec;
            QCOMPARE(CodeOf([&] { f.Read(rec); }), 1000 + EIO);
            QVERIFY(plan.Fired());
            QCOMPARE(QString::fromStdString(InOutErrorMessage(1000 + EIO)),
                     QString("I/O error %1").arg(1000 + EIO));
        }
        f.Close();
    }

    void skippedSyncsSucceed() {
        RecordFaults::SetHook([](RecordFaults::TStep step, const std::string &) {
            RecordFaults::TFault fault;
            // Only the two kinds of sync are skipped; creating, writing and closing really happen.
            // A skipped step counts as a success, so neither Flush nor SyncDirectoryOf raises and
            // the 36 bytes arrive.
            fault.Skip = step == RecordFaults::TStep::Sync || step == RecordFaults::TStep::SyncDir;
            return fault;
        });
        TRecordFile f;
        f.Bind("s.inf");
        f.Create();
        f.Write(Rec("a", 1));
        f.Flush();
        f.Close();
        SyncDirectoryOf("s.inf");
        RecordFaults::SetHook({});
        QCOMPARE(ReadBytes("s.inf").size(), std::size_t(36));
    }

private:
    // Set only between init and cleanup, so a test may use it but must not keep anything that
    // refers to it.
    std::unique_ptr<RosterCase::TCase> Case;
};

// Runs the tests without creating an application object, so nothing here may depend on an event
// loop.
QTEST_APPLESS_MAIN(TestRecordFile)
#include "tst_recordfile.moc"
