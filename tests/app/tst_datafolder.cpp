// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The launcher's preparation of the player's data folder, in this process on scratch
// folders: where the folder is, what is copied into it, what is kept, and the folder and
// reason reported when it cannot be made or filled.
#include "DataFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kRequired = {"face1.bmp", "dice.wav"};
const std::vector<std::string> kOptional = {"face1@2x.bmp", "face2@2x.bmp"};

bool Write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What an installed game holds: each file's content is its own name.
void MakeInstalled(const QString &installed, const QStringList &names) {
    QVERIFY(QDir().mkpath(installed));
    for (const QString &name : names) {
        QVERIFY(Write(installed + '/' + name, name.toUtf8()));
    }
}

} // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void locate_data();
    void locate();
    void fillCopiesWhatIsMissingAndKeepsTheRest();
    void fillFailureNamesFolderAndReason_data();
    void fillFailureNamesFolderAndReason();
};

void TestDataFolder::locate_data() {
    QTest::addColumn<QByteArray>("xdg"); // "-" for unset
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("folder"); // empty for a failure
    QTest::newRow("XDG_DATA_HOME absolute")
        << QByteArray("/d/x") << QByteArray("/h") << "/d/x/quintaro";
    QTest::newRow("XDG_DATA_HOME with a slash at the end")
        << QByteArray("/d/x/") << QByteArray("/h") << "/d/x/quintaro";
    QTest::newRow("XDG_DATA_HOME unset")
        << QByteArray("-") << QByteArray("/h") << "/h/.local/share/quintaro";
    QTest::newRow("XDG_DATA_HOME empty")
        << QByteArray("") << QByteArray("/h") << "/h/.local/share/quintaro";
    QTest::newRow("XDG_DATA_HOME relative: ignored")
        << QByteArray("rel/x") << QByteArray("/h") << "/h/.local/share/quintaro";
    QTest::newRow("HOME unset") << QByteArray("-") << QByteArray("-") << QString();
    QTest::newRow("HOME empty") << QByteArray("rel") << QByteArray("") << QString();
}

void TestDataFolder::locate() {
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, home);
    QFETCH(QString, folder);
    DataFolder::TFailure failure;
    const auto found = DataFolder::Locate(xdg == "-" ? nullptr : xdg.constData(),
                                          home == "-" ? nullptr : home.constData(), failure);
    if (folder.isEmpty()) {
        QVERIFY(!found);
        QCOMPARE(QString::fromStdString(failure.Reason), QStringLiteral("HOME is not set"));
    } else {
        QVERIFY(found);
        QCOMPARE(QString::fromStdString(*found), folder);
    }
}

void TestDataFolder::fillCopiesWhatIsMissingAndKeepsTheRest() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString installed = scratch.filePath(QStringLiteral("share"));
    // Only one of the two optional files is installed.
    MakeInstalled(installed, {"face1.bmp", "dice.wav", "face1@2x.bmp"});
    const QString folder = scratch.filePath(QStringLiteral("a/b/quintaro"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(Write(folder + QStringLiteral("/dice.wav"), "the player's own"));

    DataFolder::TFailure failure;
    QVERIFY(DataFolder::Fill(folder.toStdString(), installed.toStdString(), kRequired, kOptional,
                             failure));
    QCOMPARE(Read(folder + QStringLiteral("/face1.bmp")), QByteArray("face1.bmp"));
    QCOMPARE(Read(folder + QStringLiteral("/face1@2x.bmp")), QByteArray("face1@2x.bmp"));
    QCOMPARE(Read(folder + QStringLiteral("/dice.wav")), QByteArray("the player's own"));
    // Nothing else: no scratch copies left behind, no file made up for the missing one.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({"dice.wav", "face1.bmp", "face1@2x.bmp"}));
}

void TestDataFolder::fillFailureNamesFolderAndReason_data() {
    QTest::addColumn<QString>("obstacle"); // what stands in the way
    QTest::addColumn<bool>(
        "reportsInstalled"); // the installed folder is named, not the data folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file where the data folder should be") << "file" << false << "Not a directory";
    QTest::newRow("a file where a parent folder should be")
        << "parent" << false << "Not a directory";
    QTest::newRow("a folder where a copy should go") << "copy" << false << "copying face1.bmp: ";
    QTest::newRow("a required file not installed")
        << "installed" << true << "face1.bmp is missing from the installed game";
}

void TestDataFolder::fillFailureNamesFolderAndReason() {
    QFETCH(QString, obstacle);
    QFETCH(bool, reportsInstalled);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString installed = scratch.filePath(QStringLiteral("share"));
    MakeInstalled(installed, {"face1.bmp", "dice.wav"});
    const QString folder = scratch.filePath(QStringLiteral("data/quintaro"));
    if (obstacle == "file") {
        QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("data"))));
        QVERIFY(Write(folder, "x"));
    } else if (obstacle == "parent") {
        QVERIFY(Write(scratch.filePath(QStringLiteral("data")), "x"));
    } else if (obstacle == "copy") {
        // The scratch name of the first copy is taken by a folder that holds a file.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/.face1.bmp.part/x")));
    } else if (obstacle == "installed") {
        QVERIFY(QFile::remove(installed + QStringLiteral("/face1.bmp")));
    } else {
        QFAIL(qPrintable("unknown obstacle " + obstacle));
    }

    DataFolder::TFailure failure;
    QVERIFY(!DataFolder::Fill(folder.toStdString(), installed.toStdString(), kRequired, kOptional,
                              failure));
    QCOMPARE(QString::fromStdString(failure.Folder), reportsInstalled ? installed : folder);
    QVERIFY2(QString::fromStdString(failure.Reason).startsWith(reason), failure.Reason.c_str());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/face1.bmp")));

    const QString message = QString::fromStdString(DataFolder::Message(failure));
    QVERIFY(message.contains(QString::fromStdString(failure.Folder)));
    QVERIFY(message.contains(QString::fromStdString(failure.Reason)));
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
