// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The Debian package as a player's system gets it: packed by CPack from this build's
// install rules into a scratch folder, unpacked there without installing (dpkg-deb -x),
// its files and control fields checked, its launcher started on a private virtual X
// server with a fresh data folder, and the whole judged by lintian and hardening-check.
// Also: packing refuses when the package's dependencies cannot be computed, packs the
// same bytes twice, and a second checkout elsewhere builds the same bytes.
#include "DataFileNames.h"
#include "ElfFiles.h"
#include "XSession.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// The faces and the cues: what a game folder needs (the larger faces are optional).
const QStringList kDataFiles = DataFileNames::kFaces + DataFileNames::kCues;

// Generous: a sanitizer build on a loaded machine is slow to pack and to start.
constexpr int kWaitMs = 300000;

struct TRun {
    bool Ok = false;
    QByteArray Output;
};

TRun Run(const QString &program, const QStringList &args,
         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    DieWithParent(process);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    TRun run;
    run.Ok = process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit &&
             process.exitCode() == 0;
    run.Output = process.readAll();
    return run;
}

// Every file under `root`, as paths relative to it.
QStringList FilesUnder(const QString &root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

// Packs this build into `out` with CPack; the package made, or an empty string.
QString Pack(const QString &out, TRun *run,
             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    *run = Run(QStringLiteral(QUINTARO_CPACK),
               {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                QStringLiteral(QUINTARO_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out},
               env);
    const QStringList debs =
        QDir(out).entryList({QStringLiteral("quintaro_*.deb")}, QDir::Files, QDir::Name);
    return debs.size() == 1 ? out + '/' + debs.first() : QString();
}

QByteArray Gunzip(const QString &file) {
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), file});
    gzip.waitForFinished(kWaitMs);
    return gzip.readAllStandardOutput();
}

// The (version, date) of every entry of the repository's change log, newest first.
QList<QPair<QString, QString>> ChangeLogEntries() {
    QFile f(QStringLiteral(QUINTARO_SOURCE_DIR "/CHANGELOG.md"));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QPair<QString, QString>> entries;
    static const QRegularExpression heading(
        QStringLiteral("^## ([0-9.]+(?:-[0-9]+)?) \\((\\d{4}-\\d\\d-\\d\\d)\\)$"),
        QRegularExpression::MultilineOption);
    for (auto m = heading.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) {
        const QRegularExpressionMatch e = m.next();
        entries.append({e.captured(1), e.captured(2)});
    }
    return entries;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void holdsTheGameItsDataAndDesktopFiles();
    void holdsWhatTheInstallRulesInstall();
    void controlFields_data();
    void controlFields();
    void changeLogAndReleasesFollowTheRepositoryChangeLog();
    void noProgramNamesALibrarySearchPath_data();
    void noProgramNamesALibrarySearchPath();
    void unpackedLauncherPlaysInFreshDataFolder();
    void lintianFindsNoError();
    void lintianFindsNoHardeningGap();
    void packingTwiceGivesTheSameBytes();
    void aCheckoutElsewhereAndLaterBuildsTheSameBytes();
    void programKeepsItsOwnVersion();
    void hardeningCheckPassesOnEveryElfFile_data();
    void hardeningCheckPassesOnEveryElfFile();
    void everyObjectIsBuiltForControlFlowProtection();
    void packingStopsWithoutTheDependencyTools_data();
    void packingStopsWithoutTheDependencyTools();

private:
    QString Lintian();

    QTemporaryDir Scratch;
    QString Package;
    QString Root;
    qint64 PackedAt = 0;
    std::optional<QString> LintianSaid;
};

void TestPackage::initTestCase() {
    for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps", "Xvfb"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (Debian packages dpkg-dev, xvfb)")
                                 .arg(QLatin1String(tool))));
        }
    }
    QVERIFY(Scratch.isValid());
    TRun pack;
    Package = Pack(Scratch.filePath(QStringLiteral("out")), &pack);
    QVERIFY2(pack.Ok, pack.Output.constData());
    QVERIFY2(!Package.isEmpty(), pack.Output.constData());
    PackedAt = QDateTime::currentSecsSinceEpoch();
    Root = Scratch.filePath(QStringLiteral("root"));
    const TRun unpack = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), Package, Root});
    QVERIFY2(unpack.Ok, unpack.Output.constData());
}

void TestPackage::holdsTheGameItsDataAndDesktopFiles() {
    // Debian keeps the commands of games in /usr/games.
    QStringList held = {
        "usr/games/quintaro",
        "usr/libexec/quintaro/quintaro",
        "usr/libexec/quintaro/quintaro-failure-box",
        "usr/libexec/quintaro/libquintaro_audio.so",
        "usr/share/applications/" QUINTARO_APP_ID ".desktop",
        "usr/share/metainfo/" QUINTARO_APP_ID ".metainfo.xml",
        "usr/share/doc/quintaro/copyright",
        "usr/share/doc/quintaro/changelog.Debian.gz",
        "usr/share/man/man6/quintaro.6.gz",
    };
    for (const QString &f : kDataFiles) {
        held << QStringLiteral("usr/share/quintaro/") + f;
    }
    // Whatever the media generator makes is packed: the larger faces and every icon size.
    const QDir media(QStringLiteral(QUINTARO_MEDIA_DIR));
    for (const QString &f : media.entryList({QStringLiteral("face?@2x.bmp")}, QDir::Files)) {
        held << QStringLiteral("usr/share/quintaro/") + f;
    }
    const QRegularExpression iconName(QStringLiteral("^icon(\\d+)\\.png$"));
    int icons = 0;
    for (const QString &f : media.entryList({QStringLiteral("icon*.png")}, QDir::Files)) {
        const QRegularExpressionMatch m = iconName.match(f);
        if (!m.hasMatch()) {
            continue;
        }
        const int size = m.captured(1).toInt();
        const QString icon =
            QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/quintaro.png").arg(size);
        QVERIFY2(QImage(Root + '/' + icon).size() == QSize(size, size), qPrintable(icon));
        ++icons;
    }
    QVERIFY(icons >= 2);
    if (media.exists(QStringLiteral("icon.svg"))) {
        held << QStringLiteral("usr/share/icons/hicolor/scalable/apps/quintaro.svg");
    }
    for (const QString &f : held) {
        QVERIFY2(QFileInfo::exists(Root + '/' + f), qPrintable(f));
    }
    QVERIFY(QFileInfo(Root + QStringLiteral("/usr/games/quintaro")).isExecutable());
    QVERIFY(QFileInfo(Root + QStringLiteral("/usr/libexec/quintaro/quintaro")).isExecutable());

    // The menu entry starts a command the package holds, with an icon it holds.
    QSettings entry(Root + QStringLiteral("/usr/share/applications/" QUINTARO_APP_ID ".desktop"),
                    QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QVERIFY(QFileInfo(Root + QStringLiteral("/usr/games/") + entry.value("Exec").toString())
                .isExecutable());
    QCOMPARE(entry.value("Icon").toString(), QStringLiteral("quintaro"));
}

void TestPackage::holdsWhatTheInstallRulesInstall() {
    // Every install rule of the build (the game's own and any module's) reaches the
    // package, under /usr, and nothing else does.
    const QString prefix = Scratch.filePath(QStringLiteral("prefix"));
    const TRun install = Run(QStringLiteral(QUINTARO_CMAKE),
                             {QStringLiteral("--install"), QStringLiteral(QUINTARO_BUILD_DIR),
                              QStringLiteral("--prefix"), prefix});
    QVERIFY2(install.Ok, install.Output.constData());
    QStringList expected;
    for (QString f : FilesUnder(prefix)) {
        f.replace(QRegularExpression(QStringLiteral("^bin/quintaro$")),
                  QStringLiteral("games/quintaro"));
        expected << QStringLiteral("usr/") + f;
    }
    expected.sort();
    QCOMPARE(FilesUnder(Root), expected);
}

void TestPackage::controlFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("Package") << "Package"
                             << "^quintaro$" << true;
    // The program's own version, and the package's revision: this package installs
    // other files than the first one of 2.0.0.0 did.
    QTest::newRow("Version") << "Version"
                             << "^2\\.0\\.0\\.0-2$" << true;
    QTest::newRow("Section") << "Section"
                             << "^games$" << true;
    // Computed from the libraries the programs link, not written by hand.
    QTest::newRow("Depends on Qt Widgets") << "Depends"
                                           << "(^|, )libqt6widgets6 \\(>= [0-9.]+\\)" << true;
    QTest::newRow("Depends on the C library") << "Depends"
                                              << "(^|, )libc6 \\(>= [0-9.]+\\)" << true;
    // The cues play through a light sound library, not the whole multimedia framework.
    QTest::newRow("no Qt Multimedia") << "Depends"
                                      << "libqt6multimedia" << false;
    const auto exactly = [](const char *text) {
        return '^' + QRegularExpression::escape(QString::fromUtf8(text)) + '$';
    };
    QTest::newRow("Maintainer") << "Maintainer" << exactly(QUINTARO_MAINTAINER) << true;
    QTest::newRow("Homepage") << "Homepage" << exactly(QUINTARO_HOMEPAGE) << true;
    QTest::newRow("Description") << "Description"
                                 << "^dice game .*\\n .+" << true;
}

void TestPackage::controlFields() {
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    const TRun show = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), Package, field});
    QVERIFY2(show.Ok, show.Output.constData());
    const QString value = QString::fromUtf8(show.Output).trimmed();
    QVERIFY2(QRegularExpression(pattern).match(value).hasMatch() == matches, qPrintable(value));
}

void TestPackage::changeLogAndReleasesFollowTheRepositoryChangeLog() {
    const QList<QPair<QString, QString>> entries = ChangeLogEntries();
    QVERIFY(!entries.isEmpty());
    // The package's own version has the newest entry.
    QCOMPARE(entries.first().first, QStringLiteral(QUINTARO_PACKAGE_VERSION));
    const TRun packed =
        Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), Package, QStringLiteral("Version")});
    QVERIFY2(packed.Ok, packed.Output.constData());
    QCOMPARE(QString::fromUtf8(packed.Output).trimmed(), entries.first().first);

    // Debian's change log: "quintaro (<version>) ..." and a trailer line with the day.
    const QString debian = QString::fromUtf8(
        Gunzip(Root + QStringLiteral("/usr/share/doc/quintaro/changelog.Debian.gz")));
    static const QRegularExpression head(QStringLiteral("^quintaro \\(([^)]+)\\) "),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression trailer(QStringLiteral("^ -- (.+ <.+>)  (.+)$"),
                                            QRegularExpression::MultilineOption);
    QList<QPair<QString, QString>> debianEntries;
    auto t = trailer.globalMatch(debian);
    for (auto h = head.globalMatch(debian); h.hasNext();) {
        const QString version = h.next().captured(1);
        QVERIFY2(t.hasNext(), qPrintable(debian));
        const QRegularExpressionMatch signedOff = t.next();
        QCOMPARE(signedOff.captured(1), QStringLiteral(QUINTARO_MAINTAINER));
        debianEntries.append({version, signedOff.captured(2)});
    }
    QCOMPARE(debianEntries.size(), entries.size());

    // AppStream's releases.
    QFile metainfo(Root + QStringLiteral("/usr/share/metainfo/" QUINTARO_APP_ID ".metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    static const QRegularExpression release(
        QStringLiteral("<release version=\"([^\"]+)\" date=\"([^\"]+)\""));
    QList<QPair<QString, QString>> releases;
    for (auto r = release.globalMatch(QString::fromUtf8(metainfo.readAll())); r.hasNext();) {
        const QRegularExpressionMatch m = r.next();
        releases.append({m.captured(1), m.captured(2)});
    }
    QCOMPARE(releases, entries);

    for (int i = 0; i < entries.size(); ++i) {
        const QDateTime noon(QDate::fromString(entries[i].second, Qt::ISODate), QTime(12, 0),
                             Qt::UTC);
        QVERIFY(noon.isValid());
        QCOMPARE(debianEntries[i].first, entries[i].first);
        QCOMPARE(debianEntries[i].second,
                 QLocale::c().toString(noon, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss +0000")));
    }
}

void TestPackage::noProgramNamesALibrarySearchPath_data() {
    QTest::addColumn<QString>("file");
    const QStringList programs = ElfFiles::ProgramsUnder(Root);
    QVERIFY(programs.contains(QStringLiteral("usr/games/quintaro")));
    QVERIFY(programs.contains(QStringLiteral("usr/libexec/quintaro/quintaro")));
    for (const QString &f : programs) {
        QTest::newRow(qPrintable(f)) << f;
    }
}

void TestPackage::noProgramNamesALibrarySearchPath() {
    // Every library the package needs is in the system's folders.
    QFETCH(QString, file);
    QString error;
    const std::optional<QStringList> path = ElfFiles::SearchPath(Root + '/' + file, &error);
    QVERIFY2(path, qPrintable(error));
    QCOMPARE(path->join(QLatin1Char(':')), QString());
    QVERIFY(path->isEmpty());
}

void TestPackage::unpackedLauncherPlaysInFreshDataFolder() {
    TXvfb server;
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    TXClient client(server.Display());
    QVERIFY(client.IsConnected());

    QProcessEnvironment env = GameEnvironment(server.Display());
    const QString dataHome = Scratch.filePath(QStringLiteral("xdg"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    const QString folder = dataHome + QStringLiteral("/quintaro");

    QProcess game;
    DieWithParent(game);
    game.setProcessEnvironment(env);
    game.setWorkingDirectory(Scratch.path());
    game.setProcessChannelMode(QProcess::ForwardedChannels);
    game.start(Root + QStringLiteral("/usr/games/quintaro"), {});
    QVERIFY2(game.waitForStarted(kWaitMs), qPrintable(game.errorString()));
    std::optional<std::uint32_t> window;
    QElapsedTimer clock;
    clock.start();
    while (!window && clock.elapsed() < kWaitMs && game.state() == QProcess::Running) {
        for (const TXClient::TWindow &w : client.VisibleWindows()) {
            if (w.Title == QLatin1String("Quintaro")) {
                window = w.Id;
            }
        }
        game.waitForFinished(10);
    }
    QVERIFY(window);
    const QFileInfo roster(folder + QStringLiteral("/PlayRec.inf"));
    QVERIFY(roster.exists());
    QCOMPARE(roster.size(), qint64(0));
    // The pictures and sounds are read from /usr/share/quintaro, not copied.
    for (const QString &f : kDataFiles) {
        QVERIFY2(!QFileInfo::exists(folder + '/' + f), qPrintable(f));
    }
    client.Close(*window);
    QVERIFY(game.waitForFinished(kWaitMs));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
}

// What lintian says of the package with every tag shown, down to the informational and
// pedantic ones; judged once. Empty when lintian is missing or fails (the calling test
// has then failed or skipped).
QString TestPackage::Lintian() {
    if (LintianSaid) {
        return *LintianSaid;
    }
    LintianSaid = QString();
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty()) {
        return {};
    }
    QProcess judge;
    DieWithParent(judge);
    judge.setProcessChannelMode(QProcess::MergedChannels);
    judge.start(lintian, {QStringLiteral("--pedantic"), QStringLiteral("--display-info"),
                          QStringLiteral("--tag-display-limit"), QStringLiteral("0"), Package});
    if (!judge.waitForFinished(kWaitMs) || judge.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    const QString said = QString::fromUtf8(judge.readAll());
    if (judge.exitCode() != 0) {
        LintianSaid = QStringLiteral("E: lintian exit code %1\n").arg(judge.exitCode()) + said;
    } else {
        LintianSaid = said + QStringLiteral("\nlintian exit code 0");
    }
    return *LintianSaid;
}

void TestPackage::lintianFindsNoError() {
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty()) {
        QSKIP("lintian is not installed (Debian package lintian): the package is not judged");
    }
    const QString said = Lintian();
    QVERIFY2(said.endsWith(QLatin1String("lintian exit code 0")), qPrintable(said));
    QVERIFY2(!QRegularExpression(QStringLiteral("(^|\\n)E: ")).match(said).hasMatch(),
             qPrintable(said));
}

void TestPackage::lintianFindsNoHardeningGap() {
    // Fortified C library calls, stack protector, read-only relocations resolved at load
    // time, position independence: every program as Debian builds it.
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty()) {
        QSKIP("lintian is not installed (Debian package lintian): the package is not judged");
    }
    if (!QUINTARO_OPTIMISED) {
        QSKIP(
            "C library calls are checked only in optimised builds (the sanitizers' build is not)");
    }
    const QString said = Lintian();
    QVERIFY2(said.endsWith(QLatin1String("lintian exit code 0")), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String(" hardening-")), qPrintable(said));
}

void TestPackage::packingTwiceGivesTheSameBytes() {
    // Every time stamp a packing writes would differ from the first one's.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > PackedAt, 5000);
    TRun pack;
    const QString again = Pack(Scratch.filePath(QStringLiteral("again")), &pack);
    QVERIFY2(pack.Ok, pack.Output.constData());
    QVERIFY2(!again.isEmpty(), pack.Output.constData());
    QFile first(Package);
    QFile second(again);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QVERIFY(second.open(QIODevice::ReadOnly));
    const QByteArray a = first.readAll();
    const QByteArray b = second.readAll();
    QCOMPARE(a.size(), b.size());
    QVERIFY2(a == b, "two packings of one build differ");
}

void TestPackage::aCheckoutElsewhereAndLaterBuildsTheSameBytes() {
    // A second checkout of this one's files, at another path and with other file times,
    // built the way this build was: the look library, which holds the icons the resource
    // compiler writes into the program, comes out byte for byte the same. A path of
    // either checkout or build folder in its debugging information, or a file's time in
    // its resources, would differ.
    const QString source = QStringLiteral(QUINTARO_SOURCE_DIR);
    const QString relativeBuild = QDir(source).relativeFilePath(QStringLiteral(QUINTARO_BUILD_DIR));
    if (relativeBuild.startsWith(QLatin1String("..")) || relativeBuild == QLatin1String(".")) {
        QSKIP("this build folder is not a folder inside its checkout, where a second one could "
              "be placed alike");
    }
    if (QByteArray(QUINTARO_CXX_FLAGS).contains("-fsanitize")) {
        QSKIP("a sanitized build quotes each source file's path as given in its checks, which "
              "no prefix map reaches; such a build is never packed");
    }
    const QString checkout = Scratch.filePath(QStringLiteral("elsewhere/and/later/quintaro"));
    const QDateTime checkedOut(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    // Everything but the repository's history and the build folders.
    QStringList entries =
        QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    entries.removeAll(QStringLiteral(".git"));
    entries.removeAll(relativeBuild.section(QLatin1Char('/'), 0, 0));
    QVERIFY(entries.contains(QStringLiteral("CMakeLists.txt")));
    for (const QString &entry : entries) {
        const QString from = source + '/' + entry;
        const QStringList files =
            QFileInfo(from).isDir() ? FilesUnder(from) : QStringList{QString()};
        for (const QString &f : files) {
            const QString to = checkout + '/' + entry + (f.isEmpty() ? QString() : '/' + f);
            QVERIFY(QDir().mkpath(QFileInfo(to).path()));
            QVERIFY2(QFile::copy(f.isEmpty() ? from : from + '/' + f, to), qPrintable(to));
            QFile copied(to);
            QVERIFY(copied.open(QIODevice::ReadWrite));
            QVERIFY(copied.setFileTime(checkedOut, QFileDevice::FileModificationTime));
        }
    }
    const QString build = checkout + '/' + relativeBuild;
    // The time a build is given: the one this build was configured with.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
    if (QStringLiteral(QUINTARO_BUILD_EPOCH) != QStringLiteral(QUINTARO_CHANGELOG_EPOCH)) {
        env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral(QUINTARO_BUILD_EPOCH));
    }
    const TRun configure =
        Run(QStringLiteral(QUINTARO_CMAKE),
            {QStringLiteral("-S"), checkout, QStringLiteral("-B"), build, QStringLiteral("-G"),
             QStringLiteral(QUINTARO_GENERATOR),
             QStringLiteral("-DCMAKE_BUILD_TYPE=" QUINTARO_BUILD_TYPE),
             QStringLiteral("-DCMAKE_CXX_COMPILER=" QUINTARO_CXX_COMPILER),
             QStringLiteral("-DCMAKE_CXX_FLAGS=" QUINTARO_CXX_FLAGS),
             QStringLiteral("-DQUINTARO_TESTS=OFF"), QStringLiteral("-DQUINTARO_BENCH=OFF")},
            env);
    QVERIFY2(configure.Ok, configure.Output.constData());
    const TRun make =
        Run(QStringLiteral(QUINTARO_CMAKE),
            {QStringLiteral("--build"), build, QStringLiteral("--target"),
             QStringLiteral("quintaro_look"), QStringLiteral("-j"), QStringLiteral("2")},
            env);
    QVERIFY2(make.Ok, make.Output.constData());

    const QString library = QStringLiteral(QUINTARO_LOOK_LIBRARY);
    QFile mine(library);
    QFile theirs(build + '/' + QDir(QStringLiteral(QUINTARO_BUILD_DIR)).relativeFilePath(library));
    QVERIFY2(mine.open(QIODevice::ReadOnly), qPrintable(mine.fileName()));
    QVERIFY2(theirs.open(QIODevice::ReadOnly), qPrintable(theirs.fileName()));
    const QByteArray a = mine.readAll();
    const QByteArray b = theirs.readAll();
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    QVERIFY2(a == b, qPrintable(QStringLiteral("%1 and %2 (%3 and %4 bytes) differ from byte %5 on")
                                    .arg(mine.fileName(), theirs.fileName())
                                    .arg(a.size())
                                    .arg(b.size())
                                    .arg(at)));
}

void TestPackage::programKeepsItsOwnVersion() {
    // The package's revision is the package's alone: the program shows its own version.
    for (const QString &program :
         {QStringLiteral("usr/games/quintaro"), QStringLiteral("usr/libexec/quintaro/quintaro")}) {
        const TRun version = Run(Root + '/' + program, {QStringLiteral("--version")});
        QVERIFY2(version.Ok, version.Output.constData());
        QCOMPARE(version.Output, QByteArray("quintaro 2.0.0.0\n"));
    }
}

namespace {

// Whether the C library's start files, which the linker puts into every program, are
// marked for the processor's control-flow protection. A program is marked only when
// every part linked into it is.
bool StartFilesMarkedForCet() {
    QProcess compiler;
    compiler.start(QStringLiteral(QUINTARO_CXX_COMPILER),
                   {QStringLiteral("-print-file-name=crti.o")});
    if (!compiler.waitForFinished(kWaitMs) || compiler.exitCode() != 0) {
        return false;
    }
    const QString crti = QString::fromLocal8Bit(compiler.readAllStandardOutput()).trimmed();
    const TRun notes = Run(QStringLiteral("readelf"), {QStringLiteral("-n"), crti});
    return notes.Ok && notes.Output.contains("x86 feature: IBT, SHSTK");
}

} // namespace

void TestPackage::hardeningCheckPassesOnEveryElfFile_data() {
    QTest::addColumn<QString>("file");
    const QStringList elf = ElfFiles::ProgramsUnder(Root);
    QVERIFY(elf.contains(QStringLiteral("usr/libexec/quintaro/libquintaro_audio.so")));
    for (const QString &f : elf) {
        QTest::newRow(qPrintable(f)) << f;
    }
}

void TestPackage::hardeningCheckPassesOnEveryElfFile() {
    // Position independence, stack protector, checked C library calls, read-only
    // relocations resolved at load time, stack clash and control-flow protection, as
    // Debian's hardening-check reads them from the file.
    QFETCH(QString, file);
    const QString check = QStandardPaths::findExecutable(QStringLiteral("hardening-check"));
    if (check.isEmpty()) {
        QSKIP("hardening-check is not installed (Debian package devscripts)");
    }
    QStringList args;
    if (!QUINTARO_OPTIMISED) {
        // C library calls are checked only in optimised builds (the sanitizers' is not).
        args << QStringLiteral("--nofortify");
    }
    if (!StartFilesMarkedForCet()) {
        // Debian 12's C library start files (crti.o, crtn.o, Scrt1.o) are built without
        // the marks, so the linker can mark no program; every object of the game's own
        // carries them (everyObjectIsBuiltForControlFlowProtection).
        args << QStringLiteral("--nocfprotection");
    }
    const TRun run = Run(check, args << Root + '/' + file);
    QVERIFY2(run.Ok, run.Output.constData());
    for (const QByteArray &line : run.Output.split('\n')) {
        QVERIFY2(!line.contains(": no") || line.endsWith("(ignored)"), run.Output.constData());
    }
}

void TestPackage::everyObjectIsBuiltForControlFlowProtection() {
    // Every object file compiled for the programs marks its indirect branch targets and
    // keeps to shadow-stack calls and returns, so a program is marked as soon as the C
    // library's start files are.
    const QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu != QLatin1String("x86_64") && cpu != QLatin1String("i386")) {
        QSKIP("control-flow protection marks are those of x86 processors");
    }
    const QString objects = QStringLiteral(QUINTARO_BUILD_DIR "/src");
    const QStringList files = ElfFiles::ObjectFilesUnder(objects);
    QVERIFY(files.size() > 10);
    QStringList unmarked;
    for (const QString &f : files) {
        const TRun notes =
            Run(QStringLiteral("readelf"), {QStringLiteral("-n"), objects + '/' + f});
        QVERIFY2(notes.Ok, notes.Output.constData());
        if (!notes.Output.contains("x86 feature: IBT, SHSTK")) {
            unmarked << f;
        }
    }
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QLatin1Char('\n'))));
}

void TestPackage::packingStopsWithoutTheDependencyTools_data() {
    QTest::addColumn<QStringList>("tools"); // on the PATH of the packing
    QTest::addColumn<bool>("silentShlibdeps");
    QTest::addColumn<QString>("said");
    QTest::newRow("no dpkg-shlibdeps")
        << QStringList{"file", "tar"} << false << "dpkg-shlibdeps is not installed";
    QTest::newRow("no file") << QStringList{"dpkg-shlibdeps", "tar"} << false
                             << "file is not installed";
    // A dpkg-shlibdeps that finds no library.
    QTest::newRow("no dependency found")
        << QStringList{"file", "tar"} << true << "was packed without its library dependencies";
}

void TestPackage::packingStopsWithoutTheDependencyTools() {
    // A package packed without its computed dependencies would install and then fail to
    // start for want of Qt; packing refuses instead and says why.
    QFETCH(QStringList, tools);
    QFETCH(bool, silentShlibdeps);
    QFETCH(QString, said);
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    for (const QString &tool : tools) {
        const QString found = QStandardPaths::findExecutable(tool);
        QVERIFY2(!found.isEmpty(), qPrintable(tool));
        QVERIFY(QFile::link(found, bin.filePath(tool)));
    }
    if (silentShlibdeps) {
        QFile fake(bin.filePath(QStringLiteral("dpkg-shlibdeps")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\nexit 0\n");
        fake.close();
        QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin.path());
    const QString out = Scratch.filePath(QStringLiteral("refused-") + QTest::currentDataTag());
    TRun pack;
    const QString made = Pack(out, &pack, env);
    QVERIFY2(!pack.Ok, pack.Output.constData());
    QVERIFY2(made.isEmpty(), pack.Output.constData());
    QVERIFY2(pack.Output.simplified().contains(said.toUtf8()), pack.Output.constData());
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
