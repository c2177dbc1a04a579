// Quintaro - a dice game. MIT licence, see LICENSE.
//
// Loading the six face pictures: in order from the current directory, stopping at the
// first missing or invalid one without opening the later files. Which files were opened
// is watched with inotify, from outside the loader. Runs without an application object,
// as the game loads its faces before it makes one.

#include "Die.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

#include <memory>

namespace {

// Names of the files opened in one folder, in the order of their first opening.
class OpenWatch {
public:
    explicit OpenWatch(const QString &dir) {
        Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (Fd >= 0)
            Watch = inotify_add_watch(Fd, QFile::encodeName(dir).constData(), IN_OPEN);
    }
    ~OpenWatch() {
        if (Fd >= 0)
            close(Fd);
    }
    bool Ok() const { return Fd >= 0 && Watch >= 0; }

    QStringList Opened() {
        QStringList names;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = read(Fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *ev = reinterpret_cast<const inotify_event *>(buf + at);
                if (ev->len > 0) {
                    const QString name = QFile::decodeName(ev->name);
                    if (!names.contains(name))
                        names << name;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
        return names;
    }

private:
    int Fd = -1;
    int Watch = -1;
};

QStringList FaceNames(int from, int to) {
    QStringList names;
    for (int k = from; k <= to; ++k)
        names << QStringLiteral("face%1.bmp").arg(k);
    return names;
}

} // namespace

class TestFaceBitmaps : public QObject {
    Q_OBJECT

    QString PreviousDir;
    QString DataDir;
    std::unique_ptr<QTemporaryDir> Play;

private Q_SLOTS:
    void initTestCase() {
        PreviousDir = QDir::currentPath();
        DataDir = QString::fromLocal8Bit(qgetenv("QUINTARO_DATA_DIR"));
        QVERIFY2(!DataDir.isEmpty(), "QUINTARO_DATA_DIR must name the folder with the faces");
    }

    // A play folder holding all six shipped faces, made the current directory.
    void init() {
        Play = std::make_unique<QTemporaryDir>();
        QVERIFY(Play->isValid());
        for (const QString &name : FaceNames(1, 6))
            QVERIFY(QFile::copy(DataDir + "/" + name, Play->filePath(name)));
        QVERIFY(QDir::setCurrent(Play->path()));
    }

    void cleanup() {
        FaceBitmaps::Free();
        QDir::setCurrent(PreviousDir);
        Play.reset();
    }

    void loadOrder_data() {
        QTest::addColumn<int>("broken"); // face number spoilt, 0 for none
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("opened");

        QTest::newRow("all six") << 0 << QByteArray() << FaceNames(1, 6);
        // A missing file is never opened, so nothing after face 2 is.
        QTest::newRow("face3 missing") << 3 << QByteArray("-") << FaceNames(1, 2);
        QTest::newRow("face1 missing") << 1 << QByteArray("-") << QStringList();
        QTest::newRow("face3 not a bitmap")
            << 3 << QByteArray("plain text, no picture") << FaceNames(1, 3);
        QTest::newRow("face3 empty") << 3 << QByteArray("") << FaceNames(1, 3);
        QTest::newRow("face5 cut short") << 5 << QByteArray("BM") << FaceNames(1, 5);
        QTest::newRow("face6 a PNG") << 6 << QByteArray("png") << FaceNames(1, 6);
    }

    void loadOrder() {
        QFETCH(int, broken);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, opened);

        if (broken != 0) {
            const QString name = QStringLiteral("face%1.bmp").arg(broken);
            QVERIFY(QFile::remove(name));
            if (content == "BM") {
                // A real bitmap header whose pixels are missing.
                QFile whole(DataDir + "/" + name);
                QVERIFY(whole.open(QIODevice::ReadOnly));
                content = whole.read(80);
            } else if (content == "png") {
                // A valid picture, but not a Windows bitmap.
                QImage other(48, 48, QImage::Format_RGB32);
                other.fill(Qt::white);
                QVERIFY(other.save(name, "PNG"));
            }
            if (content != "-" && content != "png") {
                QFile f(name);
                QVERIFY(f.open(QIODevice::WriteOnly));
                QCOMPARE(f.write(content), qint64(content.size()));
            }
        }

        OpenWatch watch(Play->path());
        QVERIFY2(watch.Ok(), "inotify is needed to see which files are opened");
        QString error;
        try {
            FaceBitmaps::Load();
        } catch (const EFaceLoadError &e) {
            error = QString::fromStdString(e.what());
        }

        QCOMPARE(watch.Opened(), opened);
        QCOMPARE(error.isEmpty(), broken == 0);
        for (int k = 1; k <= 6; ++k) {
            const bool loaded = broken == 0 || k < broken;
            QCOMPARE(FaceBitmaps::Face(k).isNull(), !loaded);
            if (loaded)
                QCOMPARE(FaceBitmaps::Face(k).size(), QSize(48, 48));
        }
    }

    // Free empties every entry, also after a load that stopped half way.
    void freeAfterFailedLoad() {
        QVERIFY(QFile::remove("face4.bmp"));
        QVERIFY_THROWS_EXCEPTION(EFaceLoadError, FaceBitmaps::Load());
        QVERIFY(!FaceBitmaps::Face(3).isNull());
        FaceBitmaps::Free();
        for (int k = 1; k <= 6; ++k)
            QVERIFY(FaceBitmaps::Face(k).isNull());
    }
};

QTEST_APPLESS_MAIN(TestFaceBitmaps)
#include "tst_facebitmaps.moc"
