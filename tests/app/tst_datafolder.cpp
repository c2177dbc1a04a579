// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The launcher's preparation of the player's data folder, in this process on scratch
// folders: where the folder is, the copies of earlier versions taken out of it, and the
// folder and reason reported when it cannot be made.
#include "DataFolder.h"
#include "Sha256.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Creates the file or cuts an existing one to nothing first, but makes no folders, so callers
// create the parent beforehand. False when the open fails or fewer bytes were taken than given.
// The QFile closes as it leaves scope, so the content is on disk for whatever the caller runs
// next.
bool Write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array, so callers compare with
// content that is known not to be empty, or check for emptiness first.
QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt's own implementation, independent of TSha256, which is why it can serve as the reference for
// it. The result is 64 lowercase hex digits, the form the digests in the shipped tables are
// compared in.
std::string Sha256Of(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name plus "_data", so the two names must change together. Tests that touch the disk make their
// own QTemporaryDir and share no state.
class TestDataFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void locate_data();
    void locate();
    void sha256_data();
    void sha256();
    void removesOnlyExactCopiesOfShippedFiles();
    void keepsTheInstallationsOwnFiles_data();
    void keepsTheInstallationsOwnFiles();
    void shippedBeforeHoldsWhatTheGameShipped();
    void prepareFailureNamesFolderAndReason_data();
    void prepareFailureNamesFolderAndReason();
};

void TestDataFolder::locate_data() {
    QTest::addColumn<QByteArray>("xdg"); // "-" for unset
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("folder"); // empty for a failure
    QTest::newRow("XDG_DATA_HOME absolute")
        << QByteArray("/d/x") << QByteArray("/h") << "/d/x/quintaro";
    // The slash already there must not be doubled: "/d/x/" and "/d/x" give the same folder.
    QTest::newRow("XDG_DATA_HOME with a slash at the end")
        << QByteArray("/d/x/") << QByteArray("/h") << "/d/x/quintaro";
    QTest::newRow("XDG_DATA_HOME unset")
        << QByteArray("-") << QByteArray("/h") << "/h/.local/share/quintaro";
    QTest::newRow("XDG_DATA_HOME empty")
        << QByteArray("") << QByteArray("/h") << "/h/.local/share/quintaro";
    QTest::newRow("XDG_DATA_HOME relative: ignored")
        << QByteArray("rel/x") << QByteArray("/h") << "/h/.local/share/quintaro";
    QTest::newRow("HOME unset") << QByteArray("-") << QByteArray("-") << QString();
    // The relative XDG_DATA_HOME is passed over, which leaves HOME to decide, and an empty HOME
    // counts as one that is not set.
    QTest::newRow("HOME empty") << QByteArray("rel") << QByteArray("") << QString();
}

void TestDataFolder::locate() {
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, home);
    QFETCH(QString, folder);
    DataFolder::TFailure failure;
    // constData() gives a pointer to an empty string even for a null QByteArray, never nullptr, so
    // an unset variable needs the "-" marker to be told apart from an empty one.
    const auto found = DataFolder::Locate(xdg == "-" ? nullptr : xdg.constData(),
                                          home == "-" ? nullptr : home.constData(), failure);
    if (folder.isEmpty()) {
        QVERIFY(!found);
        QCOMPARE(QString::fromStdString(failure.Reason), QStringLiteral("HOME is not set"));
    } else {
        // QVERIFY returns from the test when it fails, so the dereference below is reached only
        // with a folder found.
        QVERIFY(found);
        QCOMPARE(QString::fromStdString(*found), folder);
    }
}

void TestDataFolder::sha256_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("piece"); // bytes fed at a time
    // With no input the loop in sha256() never runs, so this row takes the digest of a hash that
    // was never fed.
    QTest::newRow("empty") << QByteArray() << 1;
    QTest::newRow("abc") << QByteArray("abc") << 1;
    // 56 bytes: the length no longer fits the block, so padding takes a second one.
    QTest::newRow("two blocks") << QByteArray(
                                       "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                << 5;
    // The data fills one 64-byte block in a single call, which leaves the padding a block of its
    // own.
    QTest::newRow("one block exactly") << QByteArray(64, 'x') << 64;
    // 997 is 15 blocks and 37 bytes, so the pieces keep starting at different places within a
    // block. 1003 pieces cover 999,991 bytes and the last one holds the remaining 9.
    QTest::newRow("a million a, in odd pieces") << QByteArray(1000000, 'a') << 997;
}

void TestDataFolder::sha256() {
    QFETCH(QByteArray, input);
    QFETCH(int, piece);
    TSha256 hash;
    for (qsizetype at = 0; at < input.size(); at += piece) {
        // The last piece is cut to what is left: 56 bytes in fives end with a piece of 1.
        hash.Add(input.constData() + at,
                 std::size_t(std::min<qsizetype>(piece, input.size() - at)));
    }
    QCOMPARE(hash.HexDigest(), Sha256Of(input));
}

void TestDataFolder::removesOnlyExactCopiesOfShippedFiles() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("quintaro"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray face = "an old face", cue = "an old cue", other = "an old other face";
    // Named variables, because the table below is filled from their c_str() pointers, which must
    // stay valid for as long as the table is used.
    const std::string faceDigest = Sha256Of(face), cueDigest = Sha256Of(cue),
                      otherDigest = Sha256Of(other);
    const std::vector<DataFolder::TShippedFile> shipped = {
        {"face1.bmp", std::uintmax_t(face.size()), faceDigest.c_str()},
        {"dice.wav", std::uintmax_t(cue.size()), cueDigest.c_str()},
        {"face2.bmp", std::uintmax_t(face.size()), faceDigest.c_str()},
        // A second version of a name: either one is a copy.
        {"face3.bmp", std::uintmax_t(face.size()), faceDigest.c_str()},
        {"face3.bmp", std::uintmax_t(other.size()), otherDigest.c_str()},
        {"face4.bmp", std::uintmax_t(face.size()), faceDigest.c_str()},
    };
    QVERIFY(Write(folder + "/face1.bmp", face));
    QVERIFY(Write(folder + "/dice.wav", cue));
    QVERIFY(Write(folder + "/face3.bmp", other));
    // Changed by the player, if only in its last byte: kept.
    QByteArray changed = face;
    // back() detaches the copy from the shared data, so `face` keeps its bytes. The result has the
    // same 11 bytes in length as the shipped file, so size alone cannot tell them apart and the
    // digest has to.
    changed.back() = '!';
    QVERIFY(Write(folder + "/face2.bmp", changed));
    // The right bytes under another name, and a link to a copy: kept.
    QVERIFY(Write(folder + "/face5.bmp", face));
    QVERIFY(Write(scratch.filePath("elsewhere.bmp"), face));
    // face4.bmp is in the table and the bytes behind the link match its entry, so only its being a
    // link keeps it.
    QVERIFY(QFile::link(scratch.filePath("elsewhere.bmp"), folder + "/face4.bmp"));
    // A name outside the table, standing for the player's own data, which must come through
    // unchanged.
    const QByteArray roster(36, '\x01');
    QVERIFY(Write(folder + "/PlayRec.inf", roster));
    // The installation holds files of its own under every shipped name.
    const QString installation = scratch.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(installation));
    for (const DataFolder::TShippedFile &file : shipped) {
        // These bytes match no entry of the table: an old copy goes even when the installed file
        // of that name has different content. face3.bmp is listed twice and simply written twice.
        QVERIFY(Write(installation + '/' + QLatin1String(file.Name), "installed"));
    }
    const std::vector<std::string> installed = {installation.toStdString()};

    const std::vector<std::string> removed =
        DataFolder::RemoveOldCopies(folder.toStdString(), installed, shipped);
    // The comparison includes the order, which is that of the table. face3.bmp has two entries but
    // is reported once, since only its second version was there.
    QCOMPARE(removed, (std::vector<std::string>{"face1.bmp", "dice.wav", "face3.bmp"}));
    // Hidden and System widen the list to dot files and broken links, so anything unexpected left
    // in the folder shows up too.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // sort() compares by character code, which puts the capital P before the lower-case names.
    left.sort();
    QCOMPARE(left, QStringList({"PlayRec.inf", "face2.bmp", "face4.bmp", "face5.bmp"}));
    QCOMPARE(Read(folder + "/face2.bmp"), changed);
    QCOMPARE(Read(folder + "/PlayRec.inf"), roster);
    // Nothing is left to remove a second time.
    QVERIFY(DataFolder::RemoveOldCopies(folder.toStdString(), installed, shipped).empty());
}

// How the data folder and the installation's folder meet.
enum class TMeeting {
    Separate,
    SameFolder,
    FolderLink,
    InstallationByLink,
    HardLinks,
    NotInstalled
};
// Lets the enum be a test data column and be read back by QFETCH. It has to stand at global scope,
// after the enum's definition and before the first use as a column.
Q_DECLARE_METATYPE(TMeeting)

void TestDataFolder::keepsTheInstallationsOwnFiles_data() {
    QTest::addColumn<TMeeting>("meeting");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a folder of its own: the copies go") << TMeeting::Separate << true;
    // Installed with the prefix ~/.local, the data folder is the installation's folder.
    QTest::newRow("the installation's folder") << TMeeting::SameFolder << false;
    QTest::newRow("a link to the installation's folder") << TMeeting::FolderLink << false;
    QTest::newRow("the installation named through a link") << TMeeting::InstallationByLink << false;
    QTest::newRow("hard links to the installed files") << TMeeting::HardLinks << false;
    // Without the installation's own file the copy is what the game reads.
    QTest::newRow("no installed file of that name") << TMeeting::NotInstalled << false;
}

// Builds one arrangement of the two folders, then runs the removal twice, as two starts of the
// game would. The installed file has exactly the bytes the table lists, so size and digest would
// allow its removal; what must prevent it is that it is the installation's own file.
void TestDataFolder::keepsTheInstallationsOwnFiles() {
    QFETCH(TMeeting, meeting);
    QFETCH(bool, removed);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QByteArray face = "the first version's face";
    const std::string digest = Sha256Of(face);
    const std::vector<DataFolder::TShippedFile> shipped = {
        {"face1.bmp", std::uintmax_t(face.size()), digest.c_str()}};
    const QString installation = scratch.filePath(QStringLiteral("prefix/share/quintaro"));
    QVERIFY(QDir().mkpath(installation));
    if (meeting != TMeeting::NotInstalled) {
        QVERIFY(Write(installation + "/face1.bmp", face));
    }
    // Only a path so far: each case below creates the folder, replaces it by a link, or points it
    // elsewhere.
    QString folder = scratch.filePath(QStringLiteral("data/quintaro"));
    QString installedAs = installation;
    switch (meeting) {
    case TMeeting::Separate:
    case TMeeting::NotInstalled:
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(Write(folder + "/face1.bmp", face));
        break;
    case TMeeting::SameFolder:
        folder = installation;
        break;
    case TMeeting::FolderLink:
        // Only the parent is made, because the link itself takes the name of the data folder.
        QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("data"))));
        QVERIFY(QFile::link(installation, folder));
        break;
    case TMeeting::InstallationByLink:
        folder = installation;
        installedAs = scratch.filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(installation, installedAs));
        break;
    case TMeeting::HardLinks:
        QVERIFY(QDir().mkpath(folder));
        // QFile::link makes symbolic links, so a hard link needs the system call. Both names then
        // stand for one file, though the two folders are separate.
        QCOMPARE(::link(QFile::encodeName(installation + "/face1.bmp").constData(),
                        QFile::encodeName(folder + "/face1.bmp").constData()),
                 0);
        break;
    }
    // The first folder is never created, so a missing entry in the list must not end the search
    // before the second, which is the one that counts.
    const std::vector<std::string> installed = {
        scratch.filePath(QStringLiteral("prefix/libexec/quintaro")).toStdString(),
        installedAs.toStdString()};

    for (int start = 1; start <= 2; ++start) {
        const std::vector<std::string> gone =
            DataFolder::RemoveOldCopies(folder.toStdString(), installed, shipped);
        // Where the copy may go, the first start reports face1.bmp and the second reports nothing;
        // elsewhere both report nothing.
        QCOMPARE(gone, removed && start == 1 ? std::vector<std::string>{"face1.bmp"}
                                             : std::vector<std::string>{});
        QCOMPARE(QFile::exists(folder + "/face1.bmp"), !removed);
        if (meeting != TMeeting::NotInstalled) {
            // Checked after each start, since in the linked cases a removal through the data
            // folder would take the installed file with it.
            QCOMPARE(Read(installation + "/face1.bmp"), face);
        }
    }
}

// The game's own files today are what the first version copied into every folder.
void TestDataFolder::shippedBeforeHoldsWhatTheGameShipped() {
    QStringList names;
    for (const DataFolder::TShippedFile &file : DataFolder::ShippedBefore) {
        const QString name = QString::fromLatin1(file.Name);
        names << name;
        const QByteArray bytes = Read(QStringLiteral(QUINTARO_MEDIA_DIR "/") + name);
        // Read() gives nothing for a missing file, so this stops with the file's name instead of a
        // bare size mismatch.
        QVERIFY2(!bytes.isEmpty(), qPrintable(name));
        QCOMPARE(std::uintmax_t(bytes.size()), file.Size);
        QCOMPARE(Sha256Of(bytes), std::string(file.Sha256));
    }
    // Counts entries, not distinct names: a second version of a name would raise the number as
    // well.
    QCOMPARE(names.size(), 14);
    QVERIFY(names.contains("face6@2x.bmp") && names.contains("ding.wav"));
}

void TestDataFolder::prepareFailureNamesFolderAndReason_data() {
    QTest::addColumn<QString>("obstacle"); // what stands in the way
    QTest::addColumn<QString>("reason");
    // The reason is the system's text for the error and is matched only at its start, so more may
    // follow it.
    QTest::newRow("a file where the data folder should be") << "file"
                                                            << "Not a directory";
    QTest::newRow("a file where a parent folder should be") << "parent"
                                                            << "Not a directory";
}

void TestDataFolder::prepareFailureNamesFolderAndReason() {
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("data/quintaro"));
    if (obstacle == "file") {
        QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("data"))));
        QVERIFY(Write(folder, "x"));
    } else if (obstacle == "parent") {
        QVERIFY(Write(scratch.filePath(QStringLiteral("data")), "x"));
    } else {
        // Fails a row whose obstacle has no branch here, which would otherwise run Prepare() with
        // nothing in the way.
        QFAIL(qPrintable("unknown obstacle " + obstacle));
    }

    DataFolder::TFailure failure;
    QVERIFY(!DataFolder::Prepare(folder.toStdString(), failure));
    // The folder reported is the data folder asked for, also when it is the parent that is in the
    // way.
    QCOMPARE(QString::fromStdString(failure.Folder), folder);
    QVERIFY2(QString::fromStdString(failure.Reason).startsWith(reason), failure.Reason.c_str());

    const QString message = QString::fromStdString(DataFolder::Message(failure));
    QVERIFY(message.contains(QString::fromStdString(failure.Folder)));
    QVERIFY(message.contains(QString::fromStdString(failure.Reason)));
}

// Runs on a QCoreApplication, so the test needs no display. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
