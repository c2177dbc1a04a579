// Quintaro - a dice game. MIT licence, see LICENSE.
// The record layer's own rules on top of each system call, run over the real calls: a
// call broken off by a signal is made again, a short transfer goes on where it stopped,
// and a close that reports EINTR is no failure. The entries put in here pass every call
// on to the real one and only break it off or shorten it first, so what reaches the disk
// is what the program's own loops made of it. This program links no other stand-ins.
#include "SystemCalls.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How each call is disturbed: the first Interrupts calls fail with EINTR, and a read or
// write moves at most Chunk bytes a call.
struct TDisturbance {
    int Interrupts = 0;
    std::size_t Chunk = 0;
};

TDisturbance Disturb;
int Interrupted = 0;
int Calls = 0;

// Whether the record layer's real table still holds the descriptor open: fstat on
// every system, whose descriptors the table hands out.
bool IsOpen(int fd) {
    struct stat st {};
    return SystemCalls::Defaults().Fstat(fd, &st) == 0;
}

bool BreakOff() {
    ++Calls;
    if (Interrupted < Disturb.Interrupts) {
        ++Interrupted;
        errno = EINTR;
        return true;
    }
    return false;
}

std::size_t Shortened(std::size_t count) {
    return Disturb.Chunk != 0 && count > Disturb.Chunk ? Disturb.Chunk : count;
}

// The entries: each breaks off or shortens the call, then makes the real one.
void Install() {
    SystemCalls::TTable &table = SystemCalls::Calls();
    table = SystemCalls::Defaults();
    table.Open = [](const char *path, int flags, mode_t mode) {
        return BreakOff() ? -1 : SystemCalls::Defaults().Open(path, flags, mode);
    };
    table.Pread = [](int fd, void *buf, std::size_t count, off_t offset) -> ssize_t {
        return BreakOff() ? -1 : SystemCalls::Defaults().Pread(fd, buf, Shortened(count), offset);
    };
    table.Pwrite = [](int fd, const void *buf, std::size_t count, off_t offset) -> ssize_t {
        return BreakOff() ? -1 : SystemCalls::Defaults().Pwrite(fd, buf, Shortened(count), offset);
    };
    table.Ftruncate = [](int fd, off_t length) {
        return BreakOff() ? -1 : SystemCalls::Defaults().Ftruncate(fd, length);
    };
    // Linux lets the descriptor go before close reports EINTR: so does this one.
    table.Close = [](int fd) {
        const int r = SystemCalls::Defaults().Close(fd);
        if (r == 0 && BreakOff()) {
            return -1;
        }
        return r;
    };
}

std::string Pattern(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>('A' + (i * 7) % 26);
    }
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(TDisturbance)

class TestSystemCalls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loopsOverTheRealCalls_data();
    void loopsOverTheRealCalls();
    void failureIsNotRetried();

private:
    QTemporaryDir Dir;
};

void TestSystemCalls::init() {
    QVERIFY(Dir.isValid());
    Disturb = {};
    Interrupted = 0;
    Calls = 0;
    Install();
}

void TestSystemCalls::cleanup() {
    SystemCalls::Calls() = SystemCalls::Defaults();
}

void TestSystemCalls::loopsOverTheRealCalls_data() {
    QTest::addColumn<TDisturbance>("disturbance");
    QTest::newRow("undisturbed") << TDisturbance{};
    QTest::newRow("each call broken off once") << TDisturbance{1, 0};
    QTest::newRow("broken off three times") << TDisturbance{3, 0};
    QTest::newRow("7 bytes a call") << TDisturbance{0, 7};
    QTest::newRow("1 byte a call, broken off first") << TDisturbance{2, 1};
}

// Open, write, read back, cut and close one file through the layer: every byte lands
// where it belongs and every call reports success, however the system broke them up.
void TestSystemCalls::loopsOverTheRealCalls() {
    QFETCH(TDisturbance, disturbance);
    const std::string path = Dir.filePath(QStringLiteral("f.bin")).toStdString();
    const std::string bytes = Pattern(100);
    const std::int64_t offset = 36;
    int err = 0;

    Disturb = disturbance;
    Interrupted = 0;
    const int fd = SystemCalls::Open(path.c_str(), O_RDWR | O_CREAT, err);
    QVERIFY2(fd >= 0, qPrintable(QString::number(err)));

    Interrupted = 0;
    std::size_t done = 0;
    QCOMPARE(SystemCalls::WriteAt(fd, reinterpret_cast<const unsigned char *>(bytes.data()),
                                  bytes.size(), offset, done, err),
             0);
    QCOMPARE(done, bytes.size());

    Interrupted = 0;
    std::string back(bytes.size(), '\0');
    QCOMPARE(SystemCalls::ReadAt(fd, reinterpret_cast<unsigned char *>(&back[0]), back.size(),
                                 offset, back.size(), err),
             long(bytes.size()));
    QCOMPARE(back, bytes);

    Interrupted = 0;
    QCOMPARE(SystemCalls::Truncate(fd, offset + 50, err), 0);
    Interrupted = 0;
    QCOMPARE(SystemCalls::Close(fd, err), 0);
    // Let go once, though close reported EINTR.
    QVERIFY(!IsOpen(fd));

    // What the disk holds, read past the layer: the gap before the offset, then the
    // first 50 bytes of the pattern in order.
    SystemCalls::Calls() = SystemCalls::Defaults();
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    QCOMPARE(onDisk.size(), qsizetype(offset + 50));
    QCOMPARE(onDisk.left(int(offset)), QByteArray(int(offset), '\0'));
    QCOMPARE(onDisk.mid(int(offset)), QByteArray::fromStdString(bytes.substr(0, 50)));
}

// A failure other than EINTR ends the loop at once with its errno.
void TestSystemCalls::failureIsNotRetried() {
    int err = 0;
    const std::string missing = Dir.filePath(QStringLiteral("no/such")).toStdString();
    Disturb = {1, 0};
    QCOMPARE(SystemCalls::Open(missing.c_str(), O_RDONLY, err), -1);
    QCOMPARE(err, ENOENT);
    QCOMPARE(Calls, 2);

    const int bad = 1000;
    QVERIFY(!IsOpen(bad));
    unsigned char buf[4];
    Calls = 0;
    Interrupted = 0;
    QCOMPARE(SystemCalls::ReadAt(bad, buf, sizeof buf, 0, sizeof buf, err), -1L);
    QCOMPARE(err, EBADF);
    QCOMPARE(Calls, 2);
}

QTEST_GUILESS_MAIN(TestSystemCalls)
#include "tst_systemcalls.moc"
