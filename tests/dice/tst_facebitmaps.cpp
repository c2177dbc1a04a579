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

#include <cstdint>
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

// A 24-bit Windows bitmap with the 40-byte header, written field by field so that
// the cases the game's own writer never makes (top-down rows, a gap before the
// pixels) can be had too. The pixels are a pattern that tells every row and column
// and every colour channel apart.
QByteArray Bitmap24(int width, int height, int gap, std::int32_t dotsPerMeter) {
    const int rows = height < 0 ? -height : height;
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int offBits = 14 + 40 + gap;
    QByteArray out(offBits + rowBytes * rows, '\0');
    auto put = [&out](int at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, static_cast<std::uint32_t>(out.size()), 4);
    put(10, static_cast<std::uint32_t>(offBits), 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, static_cast<std::uint32_t>(rowBytes * rows), 4);
    put(38, static_cast<std::uint32_t>(dotsPerMeter), 4);
    put(42, static_cast<std::uint32_t>(dotsPerMeter), 4);
    for (int r = 0; r < rows; ++r) {
        for (int x = 0; x < width; ++x) {
            const int at = offBits + r * rowBytes + 3 * x;
            out[at] = static_cast<char>(10 + x);          // blue
            out[at + 1] = static_cast<char>(100 + r);     // green
            out[at + 2] = static_cast<char>(200 + x + r); // red
        }
    }
    return out;
}

QStringList FaceNames(int from, int to) {
    QStringList names;
    for (int k = from; k <= to; ++k)
        names << QStringLiteral("face%1.bmp").arg(k);
    return names;
}

QStringList LargeFaceNames() {
    QStringList names;
    for (int k = 1; k <= 6; ++k)
        names << QStringLiteral("face%1@2x.bmp").arg(k);
    return names;
}

void WriteFile(const QString &name, const QByteArray &content) {
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), qint64(content.size()));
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

    // A play folder holding all six shipped faces and their larger pictures, made the
    // current directory.
    void init() {
        Play = std::make_unique<QTemporaryDir>();
        QVERIFY(Play->isValid());
        for (const QString &name : FaceNames(1, 6) + LargeFaceNames())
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

        // The larger pictures are not read at the load at all.
        QTest::newRow("all six") << 0 << QByteArray() << FaceNames(1, 6);
        // A missing file is never opened, so nothing after face 2 is.
        QTest::newRow("face3 missing") << 3 << QByteArray("-") << FaceNames(1, 2);
        QTest::newRow("face1 missing") << 1 << QByteArray("-") << QStringList();
        QTest::newRow("face3 not a bitmap")
            << 3 << QByteArray("plain text, no picture") << FaceNames(1, 3);
        QTest::newRow("face3 empty") << 3 << QByteArray("") << FaceNames(1, 3);
        QTest::newRow("face5 cut short") << 5 << QByteArray("BM") << FaceNames(1, 5);
        QTest::newRow("face6 a PNG") << 6 << QByteArray("png") << FaceNames(1, 6);
        QTest::newRow("face6 a bitmap with one row missing")
            << 6 << QByteArray("row") << FaceNames(1, 6);
        // Header fields whose product overflows any 64-bit size.
        QByteArray huge = Bitmap24(1, 1, 0, 0);
        huge[18] = huge[19] = huge[20] = '\xff';
        huge[21] = '\x7f'; // width 2^31 - 1
        huge[22] = huge[23] = huge[24] = '\0';
        huge[25] = '\x80';            // height -2^31
        huge[28] = huge[29] = '\xff'; // 65535 bits a pixel
        QTest::newRow("face2 sizes past any file") << 2 << huge << FaceNames(1, 2);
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
            } else if (content == "row") {
                // All of the header, and all but the last row of pixels.
                QFile whole(DataDir + "/" + name);
                QVERIFY(whole.open(QIODevice::ReadOnly));
                content = whole.readAll();
                content.chop(48 * 3);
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

    // A face is loaded with its pixels where the file puts them: rows bottom-up, or
    // top-down with a negative height, padded to four bytes, after any gap the header
    // names; and with the file's resolution.
    void pixelsAsStored_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height"); // negative: top-down rows
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("dotsPerMeter");

        QTest::newRow("rows padded") << 5 << 3 << 0 << 2835;
        QTest::newRow("one pixel") << 1 << 1 << 0 << 1181;
        QTest::newRow("top-down rows") << 7 << -4 << 0 << 3780;
        QTest::newRow("gap before pixels") << 6 << 2 << 10 << 2835;
    }

    void pixelsAsStored() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, gap);
        QFETCH(int, dotsPerMeter);

        WriteFile(QStringLiteral("face2.bmp"), Bitmap24(width, height, gap, dotsPerMeter));
        FaceBitmaps::Load();
        const QImage &face = FaceBitmaps::Face(2);
        const int rows = height < 0 ? -height : height;
        QCOMPARE(face.size(), QSize(width, rows));
        for (int y = 0; y < rows; ++y) {
            // Row r of the file is picture line y.
            const int r = height < 0 ? y : rows - 1 - y;
            for (int x = 0; x < width; ++x)
                QCOMPARE(face.pixel(x, y), qRgb(200 + x + r, 100 + r, 10 + x));
        }
        QCOMPARE(face.dotsPerMeterX(), dotsPerMeter);
        QCOMPARE(face.dotsPerMeterY(), dotsPerMeter);
        QCOMPARE(FaceBitmaps::Face(1).size(), QSize(48, 48));
    }

    // Faces of other kinds the bitmap format allows load too.
    void palettedFace() {
        QImage indexed(9, 5, QImage::Format_Indexed8);
        const QList<QRgb> colours = {qRgb(1, 2, 3), qRgb(200, 100, 50), qRgb(7, 250, 9)};
        indexed.setColorTable(colours);
        for (int y = 0; y < indexed.height(); ++y)
            for (int x = 0; x < indexed.width(); ++x)
                indexed.setPixel(x, y, static_cast<uint>((x + y) % 3));
        QVERIFY(indexed.save(QStringLiteral("face2.bmp"), "BMP"));
        FaceBitmaps::Load();
        const QImage &face = FaceBitmaps::Face(2);
        QCOMPARE(face.size(), QSize(9, 5));
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                QCOMPARE(face.pixel(x, y), colours[(x + y) % 3]);
    }

    // The larger faces: each one that is there, valid and twice its face's size is
    // loaded; any other is left out without failing the load or touching the rest.
    void largeFaces_data() {
        QTest::addColumn<QString>("spoilt"); // how face3@2x.bmp is spoilt, empty for not
        QTest::newRow("all there") << QString();
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("not a bitmap") << QStringLiteral("text");
        QTest::newRow("pixels cut short") << QStringLiteral("short");
        QTest::newRow("same size as the face") << QStringLiteral("small");
    }

    void largeFaces() {
        QFETCH(QString, spoilt);
        const QString name = QStringLiteral("face3@2x.bmp");
        if (spoilt == "missing") {
            QVERIFY(QFile::remove(name));
        } else if (spoilt == "text") {
            WriteFile(name, "no picture at all");
        } else if (spoilt == "short") {
            QFile whole(name);
            QVERIFY(whole.open(QIODevice::ReadOnly));
            QByteArray content = whole.readAll();
            whole.close();
            content.chop(96 * 3);
            WriteFile(name, content);
        } else if (spoilt == "small") {
            QVERIFY(QFile::remove(name));
            QVERIFY(QFile::copy(QStringLiteral("face3.bmp"), name));
        }

        FaceBitmaps::Load();
        for (int k = 1; k <= 6; ++k) {
            QCOMPARE(FaceBitmaps::Face(k).size(), QSize(48, 48));
            const QImage &large = FaceBitmaps::Face2x(k);
            if (k == 3 && !spoilt.isEmpty()) {
                QVERIFY(large.isNull());
            } else {
                QCOMPARE(large.size(), QSize(96, 96));
                // The same face: its middle pixel has the small face's middle colour.
                QCOMPARE(large.pixel(48, 48), FaceBitmaps::Face(k).pixel(24, 24));
            }
        }
    }

    // A larger face is read at its first need, that one file alone and only once, and
    // looked for again after a new load.
    void largeFaceReadAtFirstNeed() {
        FaceBitmaps::Load();
        OpenWatch watch(Play->path());
        QVERIFY2(watch.Ok(), "inotify is needed to see which files are opened");
        const QStringList large{QStringLiteral("face4@2x.bmp")};
        QCOMPARE(FaceBitmaps::Face2x(4).size(), QSize(96, 96));
        QCOMPARE(watch.Opened(), large);
        QCOMPARE(FaceBitmaps::Face2x(4).size(), QSize(96, 96));
        QCOMPARE(watch.Opened(), QStringList());
        FaceBitmaps::Load();
        QCOMPARE(watch.Opened(), FaceNames(1, 6));
        QCOMPARE(FaceBitmaps::Face2x(4).size(), QSize(96, 96));
        QCOMPARE(watch.Opened(), large);
    }

    // Free empties every entry, also after a load that stopped half way.
    void freeAfterFailedLoad() {
        QVERIFY(QFile::remove("face4.bmp"));
        QVERIFY_THROWS_EXCEPTION(EFaceLoadError, FaceBitmaps::Load());
        QVERIFY(!FaceBitmaps::Face(3).isNull());
        FaceBitmaps::Free();
        for (int k = 1; k <= 6; ++k) {
            QVERIFY(FaceBitmaps::Face(k).isNull());
            QVERIFY(FaceBitmaps::Face2x(k).isNull());
        }
    }
};

QTEST_APPLESS_MAIN(TestFaceBitmaps)
#include "tst_facebitmaps.moc"
