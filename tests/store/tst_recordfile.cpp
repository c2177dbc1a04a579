// Quintaro - a dice game. MIT licence, see LICENSE.
// The record-file primitives: the record's bytes, the pending code, checked and
// unchecked use, the message table, errno mapping, buffering and other handles.

#include "RecordFile.h"
#include "StoreTestUtil.h"

#include <QTest>

#include <cerrno>
#include <memory>

#include <dirent.h>

using namespace StoreTest;

namespace {

int OpenDescriptors() {
    int count = 0;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr)
            ++count;
        ::closedir(dir);
    }
    return count;
}

TPlayerRec Rec(const std::string &name, std::int32_t score) {
    TPlayerRec rec = TPlayerRec::FromName(name);
    rec.HighScore = score;
    return rec;
}

} // namespace

class TestRecordFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        Dir = std::make_unique<TScratchDir>();
        IOResult();
        RecordFaults::SetBufferRecords(1820);
    }
    void cleanup() {
        RecordFaults::SetBufferRecords(1820);
        Dir.reset();
    }

    void encodesTheFileLayout() {
        const TRecordBytes b = EncodePlayerRec(Rec("Ann", 0x01020304));
        QCOMPARE(int(b[0]), 3);
        QCOMPARE(char(b[1]), 'A');
        QCOMPARE(char(b[2]), 'n');
        QCOMPARE(char(b[3]), 'n');
        for (std::size_t i = 4; i < 32; ++i)
            QCOMPARE(int(b[i]), 0);
        QCOMPARE(int(b[32]), 0x04);
        QCOMPARE(int(b[33]), 0x03);
        QCOMPARE(int(b[34]), 0x02);
        QCOMPARE(int(b[35]), 0x01);
    }

    void encodesNegativeScoresInTwosComplement() {
        const TRecordBytes b = EncodePlayerRec(Rec("x", -2));
        QCOMPARE(int(b[32]), 0xFE);
        QCOMPARE(int(b[35]), 0xFF);
        QCOMPARE(DecodePlayerRec(b.data()).HighScore, -2);
    }

    void bytesThatCarryNothingPassThrough() {
        TRecordBytes in;
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<unsigned char>(0x5A + 7 * i);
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
        QTest::newRow("EIO") << EIO << 1000 + EIO;
        QTest::newRow("EINTR") << EINTR << 1000 + EINTR;
        QTest::newRow("EBADF") << EBADF << EBADF;
        QTest::newRow("EXDEV") << EXDEV << EXDEV;
    }
    void errnoMapping() {
        QFETCH(int, err);
        QFETCH(int, code);
        QCOMPARE(IoCodeForErrno(err), code);
    }

    void uncheckedLeavesTheCodePending() {
        TRecordFile f;
        f.Bind("missing.inf");
        f.Open(TIoCheck::Unchecked);
        QCOMPARE(PendingIOCode(), 2);
        QVERIFY(!f.IsOpen());
        f.Close(TIoCheck::Unchecked); // a later failure overwrites the code
        QCOMPARE(IOResult(), 103);
        QCOMPARE(IOResult(), 0); // taken and cleared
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
        QCOMPARE(PendingIOCode(), 0);
        QCOMPARE(CodeOf([&] { f.Close(); }), 103);
        QCOMPARE(CodeOf([&] { f.Read(*std::make_unique<TPlayerRec>()); }), 103);
        QCOMPARE(CodeOf([&] { f.Write(TPlayerRec()); }), 103);
        QCOMPARE(CodeOf([&] { f.AtEnd(); }), 103);
        QCOMPARE(CodeOf([&] { f.Seek(0); }), 103);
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
        QCOMPARE(ReadBytes("r.inf").size(), std::size_t(6 * 36));
        QCOMPARE(Entries(ReadBytes("r.inf")).at(2), TEntry("c", 3));
        QCOMPARE(Entries(ReadBytes("r.inf")).at(5), TEntry("f", 6));
    }

    void aTailIsNoRecord() {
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
        while (!mine.AtEnd())
            mine.Read(rec);
        // Another handle appends and rewrites record 0 while this one stays open.
        other.Open();
        other.Seek(2);
        other.Write(Rec("c", 3));
        other.Seek(0);
        other.Write(Rec("z", 26));
        other.Close();
        QVERIFY(!mine.AtEnd()); // "at end" asks again before it says yes
        mine.Read(rec);
        QCOMPARE(rec.Name(), std::string("c"));
        mine.Seek(0); // a seek drops the read-ahead
        mine.Read(rec);
        QCOMPARE(rec.Name(), std::string("z"));
        mine.Close();
    }

    void buffersCrossRecordsAndBoundaries_data() {
        QTest::addColumn<int>("bufferRecords");
        QTest::newRow("1 record") << 1;
        QTest::newRow("3 records") << 3;
        QTest::newRow("default") << 1820;
    }
    void buffersCrossRecordsAndBoundaries() {
        QFETCH(int, bufferRecords);
        RecordFaults::SetBufferRecords(std::size_t(bufferRecords));
        TRecordFile f;
        f.Bind("b.inf");
        f.Create();
        for (int i = 0; i < 20; ++i)
            f.Write(Rec("n" + std::to_string(i), i));
        // A read after writes sees them; a write in the middle lands where it should.
        f.Seek(7);
        TPlayerRec rec;
        f.Read(rec);
        QCOMPARE(rec.HighScore, 7);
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

    void handlesLetGoTheirDescriptors() {
        WriteBytes("d.inf", Roster({{"a", 1}}));
        const int before = OpenDescriptors();
        {
            TRecordFile f;
            f.Bind("d.inf");
            f.Open();
            f.Open(); // closes first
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
        QCOMPARE(f.FileName(), std::string("y.inf"));
        QVERIFY(!Exists("x.inf"));
        SyncDirectoryOf("y.inf");
        SyncDirectoryOf(Dir->Path().toStdString() + "/y.inf");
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
    std::unique_ptr<TScratchDir> Dir;
};

QTEST_APPLESS_MAIN(TestRecordFile)
#include "tst_recordfile.moc"
