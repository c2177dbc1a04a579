// Quintaro - a dice game. MIT licence, see LICENSE.
//
// Where the pictures and sounds are read from: a file of the current folder comes
// first, the shipped one next; and the faces loaded that way, a player's own face
// winning over the shipped one. Runs without an application object, as the loading does
// at start-up.
#include "DataFiles.h"
#include "Die.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QStringList FaceNames() {
    QStringList names;
    for (int k = 1; k <= 6; ++k)
        names << QStringLiteral("face%1.bmp").arg(k) << QStringLiteral("face%1@2x.bmp").arg(k);
    return names;
}

bool Touch(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestDataFiles : public QObject {
    Q_OBJECT

    QString PreviousDir;
    QString DataDir;
    std::unique_ptr<QTemporaryDir> Scratch;
    QString Play, ShippedA, ShippedB;

private Q_SLOTS:
    void initTestCase() {
        PreviousDir = QDir::currentPath();
        DataDir = QString::fromLocal8Bit(qgetenv("QUINTARO_DATA_DIR"));
        QVERIFY2(!DataDir.isEmpty(), "QUINTARO_DATA_DIR must name the folder with the faces");
    }

    // An empty play folder made the current one, and two empty shipped folders.
    void init() {
        Scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(Scratch->isValid());
        Play = Scratch->filePath(QStringLiteral("play"));
        ShippedA = Scratch->filePath(QStringLiteral("a"));
        ShippedB = Scratch->filePath(QStringLiteral("b"));
        for (const QString &folder : {Play, ShippedA, ShippedB})
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir::setCurrent(Play));
        DataFiles::SetShippedFolders({ShippedA, ShippedB});
    }

    void cleanup() {
        FaceBitmaps::Free();
        DataFiles::SetShippedFolders({});
        QDir::setCurrent(PreviousDir);
        Scratch.reset();
    }

    void path_data() {
        QTest::addColumn<QStringList>("holders"); // "play", "a", "b"
        QTest::addColumn<QString>("found");       // the holder whose file is taken
        QTest::newRow("in the current folder only") << QStringList{"play"} << "play";
        QTest::newRow("shipped only") << QStringList{"a"} << "a";
        QTest::newRow("in the current folder and shipped: the current folder's")
            << QStringList{"play", "a", "b"} << "play";
        QTest::newRow("in the second shipped folder only") << QStringList{"b"} << "b";
        QTest::newRow("in both shipped folders: the first's") << QStringList{"a", "b"} << "a";
        QTest::newRow("nowhere: the plain name, which fails to open") << QStringList{} << "play";
    }

    void path() {
        QFETCH(QStringList, holders);
        QFETCH(QString, found);
        for (const QString &holder : holders)
            QVERIFY(Touch(Scratch->filePath(holder) + QStringLiteral("/dice.wav")));
        const QString expected = found == QLatin1String("play")
                                     ? QStringLiteral("dice.wav")
                                     : Scratch->filePath(found) + QStringLiteral("/dice.wav");
        QCOMPARE(DataFiles::Path(QStringLiteral("dice.wav")), expected);
    }

    // The shipped faces, and a player's own face 1 (here: the shipped face 2) in the
    // current folder. The larger face 1 is not taken from the installation, so the
    // player's face shows on a HiDPI screen too.
    void playersOwnFaceWins() {
        for (const QString &name : FaceNames())
            QVERIFY(QFile::copy(DataDir + "/" + name, ShippedA + "/" + name));
        QVERIFY(QFile::copy(DataDir + "/face2.bmp", Play + "/face1.bmp"));

        FaceBitmaps::Load(&DataFiles::Path);
        const QImage two(DataDir + "/face2.bmp");
        QVERIFY(!two.isNull());
        QCOMPARE(FaceBitmaps::Face(1), two);
        QCOMPARE(FaceBitmaps::Face(2), two);
        QCOMPARE(FaceBitmaps::Face(3), QImage(DataDir + "/face3.bmp"));
        QVERIFY(FaceBitmaps::Face2x(1).isNull());
        QCOMPARE(FaceBitmaps::Face2x(3).size(), FaceBitmaps::Face(3).size() * 2);
    }

    void faceMissingEverywhereFails() {
        for (const QString &name : FaceNames()) {
            if (name != QLatin1String("face3.bmp"))
                QVERIFY(QFile::copy(DataDir + "/" + name, ShippedA + "/" + name));
        }
        QVERIFY_THROWS_EXCEPTION(EFaceLoadError, FaceBitmaps::Load(&DataFiles::Path));
    }
};

QTEST_APPLESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
