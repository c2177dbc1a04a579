// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The game as a blind player hears it through orca, the screen reader itself: the real
// program on a private X server with a window manager, in a D-Bus session of its own
// with the accessibility bus, orca with fresh settings, and keys from the X server
// (xdotool). Orca speaks through a stand-in speech server (OrcaSpeech.py) that writes
// each utterance to a file, which the test reads: one table of steps, each the keys a
// player presses and what orca must say for them, and then a whole game to its end.
// Orca's own debug log, which tells of every event it spoke or ignored and why, is kept
// when a step fails. The program re-runs itself inside dbus-run-session, so no session
// bus is shared.
#include "DataFileNames.h"
#include "RosterCodec.h"
#include "XSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char *kInSession = "QUINTARO_ORCA_SESSION";
// Generous: a sanitizer build under orca on a loaded machine is slow. Only words that
// never come wait this long.
constexpr int kWaitMs = 30000;

const QStringList kDataFiles = DataFileNames::kFaces + DataFileNames::kCues;

// Orca's settings: speech through the stand-in, no echo of keys or typed text (the test
// hears the game, not the keyboard).
const char kOrcaSettings[] = R"({
 "general": {"speechServerFactory": "OrcaSpeech", "enableSpeech": true,
             "enableKeyEcho": false, "enableEchoByCharacter": false,
             "enableEchoByWord": false, "enableEchoBySentence": false},
 "profiles": {"default": {"profile": ["Default", "default"]}},
 "pronunciations": {}, "keybindings": {}
})";

QString BusLauncher() {
    for (const char *path :
         {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
        if (QFile::exists(QString::fromLatin1(path))) {
            return QString::fromLatin1(path);
        }
    }
    return {};
}

using TPatterns = QList<QRegularExpression>;

QRegularExpression Words(const char *pattern) {
    return QRegularExpression(QString::fromUtf8(pattern));
}

// The scoring rows of a card, top to bottom, as Down presses from the name row.
const std::vector<int> kScoringRows = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15};
constexpr int kChanceRow = 15;

} // namespace

class TestOrca : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void heardThroughOrca_data();
    void heardThroughOrca();
    void gameOverNamesEveryTotal();

private:
    bool Send(const QStringList &args);
    // Reads what orca has said since the last call.
    void Drain();
    // Waits until the patterns are heard, in this order, in what was said from index
    // `from` on; the match of the last one in `last`, and where the search ended in
    // `from`. False when one does not come in time.
    bool Hear(qsizetype &from, const TPatterns &patterns, QRegularExpressionMatch *last = nullptr);
    // What was said from index `from` on, one utterance a line, for a failure message.
    QString SaidSince(qsizetype from) const;

    QTemporaryDir Dir;
    std::unique_ptr<TXvfb> Desktop;
    QProcessEnvironment Env;
    QProcess Launcher;
    QProcess Orca;
    QProcess Game;
    QFile Speech;
    QByteArray Pending;
    QStringList Said;
    // Where the next step's words are looked for.
    qsizetype Next = 0;
    // The players' totals as the game last told them.
    std::map<QString, int> Totals;
    bool AnyFailed = false;
};

bool TestOrca::Send(const QStringList &args) {
    QProcess tool;
    tool.setProcessEnvironment(Env);
    tool.start(QStringLiteral("xdotool"), args);
    return tool.waitForFinished(kWaitMs) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

void TestOrca::Drain() {
    Pending += Speech.readAll();
    qsizetype end = 0;
    while ((end = Pending.indexOf('\n')) >= 0) {
        Said << QString::fromUtf8(Pending.left(end));
        Pending.remove(0, end + 1);
    }
}

bool TestOrca::Hear(qsizetype &from, const TPatterns &patterns, QRegularExpressionMatch *last) {
    const QDeadlineTimer deadline(kWaitMs);
    qsizetype at = from;
    for (const QRegularExpression &pattern : patterns) {
        for (;;) {
            Drain();
            bool found = false;
            for (; at < Said.size(); ++at) {
                const QRegularExpressionMatch match = pattern.match(Said[at]);
                if (match.hasMatch()) {
                    if (last) {
                        *last = match;
                    }
                    ++at;
                    found = true;
                    break;
                }
            }
            if (found) {
                break;
            }
            if (deadline.hasExpired() || Orca.state() != QProcess::Running) {
                from = at;
                return false;
            }
            QTest::qWait(20);
        }
    }
    from = at;
    return true;
}

QString TestOrca::SaidSince(qsizetype from) const {
    QStringList lines;
    for (qsizetype i = qMax<qsizetype>(0, from); i < Said.size(); ++i) {
        lines << QStringLiteral("  \"") + Said[i] + QLatin1Char('"');
    }
    return lines.isEmpty() ? QStringLiteral("  (nothing)") : lines.join(QLatin1Char('\n'));
}

void TestOrca::initTestCase() {
    QVERIFY(Dir.isValid());
    const QDir root(Dir.path());
    for (const char *sub : {"run", "config", "data/orca", "bin", "game"}) {
        QVERIFY(root.mkpath(QString::fromLatin1(sub)));
    }
    QVERIFY(QFile::setPermissions(root.filePath(QStringLiteral("run")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const QString &f : kDataFiles) {
        QVERIFY(QFile::copy(QStringLiteral(QUINTARO_BIN_DIR "/") + f,
                            root.filePath(QStringLiteral("game/") + f)));
    }
    // A roster from an earlier evening, so that the high scores have rows.
    {
        QFile roster(root.filePath(QStringLiteral("game/PlayRec.inf")));
        QVERIFY(roster.open(QIODevice::WriteOnly));
        const std::string bytes = RosterCodec::Encode({{"Ann", 120}, {"Cid", 95}});
        QCOMPARE(roster.write(bytes.data(), static_cast<qint64>(bytes.size())),
                 static_cast<qint64>(bytes.size()));
    }
    {
        QFile settings(root.filePath(QStringLiteral("data/orca/user-settings.conf")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        QVERIFY(settings.write(kOrcaSettings) > 0);
    }
    // Orca will not start while another orca of the same user runs (it asks pgrep),
    // such as another run of this test or the user's own screen reader; this one has
    // a bus and a display of its own and meets no other.
    {
        QFile pgrep(root.filePath(QStringLiteral("bin/pgrep")));
        QVERIFY(pgrep.open(QIODevice::WriteOnly));
        QVERIFY(pgrep.write("#!/bin/sh\nexit 1\n") > 0);
        pgrep.close();
        QVERIFY(pgrep.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    Speech.setFileName(root.filePath(QStringLiteral("speech.txt")));
    QVERIFY(Speech.open(QIODevice::ReadWrite));

    Desktop = std::make_unique<TXvfb>();
    QString error;
    QVERIFY2(Desktop->Start(&error, QStringLiteral("1280x1024"), true), qPrintable(error));

    Env = GameEnvironment(Desktop->Display());
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    Env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    Env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));

    DieWithParent(Launcher);
    Launcher.setProcessEnvironment(Env);
    // In a file, not this test's own output: the bus the launcher starts outlives a
    // test that is killed, and would keep CTest waiting for that output to end.
    Launcher.setProcessChannelMode(QProcess::MergedChannels);
    Launcher.setStandardOutputFile(root.filePath(QStringLiteral("bus-output.txt")));
    Launcher.start(BusLauncher(), {QStringLiteral("--launch-immediately")});
    QVERIFY2(Launcher.waitForStarted(kWaitMs), qPrintable(Launcher.errorString()));

    QProcessEnvironment orcaEnv = Env;
    orcaEnv.insert(QStringLiteral("PATH"), root.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                               Env.value(QStringLiteral("PATH")));
    orcaEnv.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(QUINTARO_ORCA_SPEECH_DIR));
    orcaEnv.insert(QStringLiteral("QUINTARO_SPEECH_FILE"), Speech.fileName());
    DieWithParent(Orca);
    Orca.setProcessEnvironment(orcaEnv);
    Orca.setProcessChannelMode(QProcess::MergedChannels);
    Orca.setStandardOutputFile(root.filePath(QStringLiteral("orca-output.txt")));
    Orca.start(QStandardPaths::findExecutable(QStringLiteral("orca")),
               {QStringLiteral("--debug-file"), root.filePath(QStringLiteral("orca-debug.txt"))});
    QVERIFY2(Orca.waitForStarted(kWaitMs), qPrintable(Orca.errorString()));
    QVERIFY2(Hear(Next, {Words("^Screen reader on")}),
             qPrintable(QStringLiteral("orca did not come up; it said:\n") + SaidSince(0)));

    QProcessEnvironment gameEnv = Env;
    gameEnv.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    DieWithParent(Game);
    Game.setProcessEnvironment(gameEnv);
    Game.setWorkingDirectory(root.filePath(QStringLiteral("game")));
    Game.setProcessChannelMode(QProcess::ForwardedChannels);
    Game.start(QStringLiteral(QUINTARO_GAME), {});
    QVERIFY2(Game.waitForStarted(kWaitMs), qPrintable(Game.errorString()));
    QVERIFY2(Send({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                   QStringLiteral("^Quintaro$")}),
             "the game's window did not come up");
    // The keys go to the window that has the keyboard: the game's, once orca has it.
    QVERIFY2(Hear(Next, {Words("^Quintaro frame")}),
             qPrintable(QStringLiteral("orca did not hear the game's window; it said:\n") +
                        SaidSince(0)));
}

void TestOrca::cleanup() {
    AnyFailed = AnyFailed || QTest::currentTestFailed();
}

void TestOrca::cleanupTestCase() {
    StopProcess(Game);
    StopProcess(Orca);
    StopProcess(Launcher);
    Desktop.reset();
    if (AnyFailed) {
        Dir.setAutoRemove(false);
        qInfo("orca's debug log and all it said are kept in %s", qPrintable(Dir.path()));
    }
    Drain();
    qInfo("orca said:\n%s", qPrintable(SaidSince(0)));
}

// Each step: the text typed first (or none), the keys pressed, then what orca must say,
// in this order (each a pattern that one utterance matches). The steps run in order, as
// one evening: the high scores, the Players dialog with a roster of Ann and Cid, then a
// turn of Ann's in a game of Ann and Bob, the hand-over and the menus in the game.
void TestOrca::heardThroughOrca_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<TPatterns>("heard");
    const QString none;
    const auto row = [](const char *name, const QString &typed, const QStringList &keys,
                        const TPatterns &heard) { QTest::newRow(name) << typed << keys << heard; };

    // The menus, from F10: the item under the key, the next menu's first item.
    row("F10 opens the File menu", none, {"F10"}, {Words("^New Game")});
    row("Right: the Sound menu", none, {"Right"}, {Words("^Turn Off")});
    row("sound off, F10 again", none, {"Return", "F10"}, {Words("^New Game")});
    row("Right, Right: the Scores menu", none, {"Right", "Right"}, {Words("^Display")});
    row("the high scores: the first row", none, {"Return"}, {Words("^High scores, Ann, 120")});
    row("the next row", none, {"Down"}, {Words("^Cid")});
    row("back to the first row", none, {"Up"}, {Words("^Ann")});
    row("high scores closed", none, {"alt+F4"}, {Words("^Quintaro frame")});

    // The Players dialog.
    row("New Game: the Players dialog", none, {"F10", "Return"},
        {Words("Players dialog"), Words("^Done push button")});
    row("into the list: its name and its current name", none, {"Tab"},
        {Words("^Player Selection List, Ann, not selected")});
    row("into the name box", none, {"Tab"}, {Words("^New player's name text")});
    row("a name typed, on to Add Name To List", QStringLiteral("Bob"), {"Tab", "Tab", "Tab"},
        {Words("^Add Name To List push button")});
    row("a name added", none, {"space"}, {Words("^Bob added to the list")});
    row("back to the name box", none, {"shift+Tab", "shift+Tab", "shift+Tab"},
        {Words("^New player's name text")});
    row("a name listed already", QStringLiteral("Ann"), {"Tab", "Tab", "Tab", "space"},
        {Words("^Ann is listed already and is now the current name")});
    row("an empty name", none,
        {"shift+Tab", "shift+Tab", "shift+Tab", "BackSpace", "Tab", "Tab", "Tab", "space"},
        {Words("^Nothing added: the name box is empty")});
    row("on to Done", none, {"Tab"}, {Words("^Done push button")});
    row("into the list again: on the name made current", none, {"Tab"},
        {Words("^Player Selection List, Ann, not selected")});
    row("Space selects", none, {"space"}, {Words("^Ann, selected")});
    row("Down moves and selects", none, {"Down"}, {Words("^Cid, selected")});
    row("Ctrl+Up moves only", none, {"ctrl+Up"}, {Words("^Ann, not selected")});
    row("Ctrl+Space adds", none, {"ctrl+space"}, {Words("^Ann, selected")});
    row("Ctrl+Down to the end", none, {"ctrl+Down", "ctrl+Down"}, {Words("^Bob, not selected")});
    row("Ctrl+Space adds the last", none, {"ctrl+space"}, {Words("^Bob, selected")});
    row("Ctrl+Up", none, {"ctrl+Up"}, {Words("^Cid, selected")});
    row("Ctrl+Space takes one out", none, {"ctrl+space"}, {Words("^Cid, not selected")});
    row("back to Done", none, {"shift+Tab"}, {Words("^Done push button")});

    // A turn of Ann's.
    row("Done: whose turn it is", none, {"space"}, {Words("^Ann's turn, total 0")});
    row("the first roll: the caption and the dice", none, {"space"},
        {Words("^PickUp\\. Rolled: [1-6](, [1-6]){4}\\.?$")});
    row("on to the score card", none, {"Tab"}, {Words("^Score card")});
    row("on to the first die", none, {"Tab", "Tab", "Tab", "Tab", "Tab"},
        {Words("^[1-6], Rolled push button")});
    row("a die saved", none, {"space"}, {Words("^[1-6], Saved\\.?$")});
    row("the next die", none, {"Tab"}, {Words("^[1-6], Rolled push button")});
    row("another saved", none, {"space"}, {Words("^[1-6], Saved\\.?$")});
    row("back to the Roll button", none,
        {"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"},
        {Words("^PickUp push button")});
    row("picked up: the caption and the saved dice", none, {"space"},
        {Words("^Roll 2\\. Saved: [1-6], [1-6]\\.?$")});
    row("the second roll", none, {"space"},
        {Words("^PickUp\\. Rolled: [1-6], [1-6], [1-6]; saved: [1-6], [1-6]\\.?$")});
    row("picked up again", none, {"space"}, {Words("^Roll 3\\. Saved: [1-6], [1-6]\\.?$")});
    row("the third roll: Have To Score, and the keyboard on the card", none, {"space"},
        {Words("^Have To Score\\. Rolled: [1-6], [1-6], [1-6]; saved: [1-6], [1-6]\\. "
               "Score card")});
    row("End: the total", none, {"End"}, {Words("^TOTAL")});
    row("Up: the lower sum", none, {"Up"}, {Words("^SUM")});
    row("Up: Chance, free", none, {"Up"}, {Words("^Chance, max 30, free")});
    // A card's first score is its total.
    row("scored: the row, its points, the total", none, {"Return"},
        {Words("^Chance: ([1-9][0-9]?), total \\1\\.?$")});
    row("the hand-over: whose turn it is", none, {}, {Words("^Bob's turn, total 0")});

    // The menus in a game, from F10 and from Alt with a letter.
    row("F10 in a game", none, {"F10"}, {Words("^New Game")});
    row("Right in a game: the next menu, not the Roll button", none, {"Right"},
        {Words("^Turn On")});
    row("Escape: the menu bar", none, {"Escape"}, {Words("^Sound")});
    row("Escape: back on the Roll button", none, {"Escape"}, {Words("Roll 1 push button")});
    row("Alt+H opens Help", none, {"alt+h"}, {Words("^About")});
    row("Escape: the menu bar's Help", none, {"Escape"}, {Words("^Help")});
    row("Escape: back again", none, {"Escape"}, {Words("Roll 1 push button")});
}

void TestOrca::heardThroughOrca() {
    QFETCH(QString, typed);
    QFETCH(QStringList, keys);
    QFETCH(TPatterns, heard);
    Drain();
    const qsizetype before = Said.size();
    if (!typed.isEmpty()) {
        QVERIFY(
            Send({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), typed}));
    }
    for (const QString &key : keys) {
        QVERIFY(Send({QStringLiteral("key"), key}));
    }
    qsizetype at = before;
    QRegularExpressionMatch last;
    const bool ok = Hear(at, heard, &last);
    Next = at;
    qInfo("heard:\n%s", qPrintable(SaidSince(before)));
    QVERIFY2(ok, qPrintable(QStringLiteral("orca said:\n") + SaidSince(before)));
    // Nothing said twice in a row.
    for (qsizetype i = qMax<qsizetype>(1, before); i < at; ++i) {
        QVERIFY2(Said[i] != Said[i - 1],
                 qPrintable(QStringLiteral("said twice in a row: \"%1\"").arg(Said[i])));
    }
    if (last.captured(0).startsWith(QLatin1String("Chance"))) {
        Totals[QStringLiteral("Ann")] = last.captured(1).toInt();
    }
}

// The rest of the game, every score heard and every hand-over, up to the box at its end,
// which must name every player with the total the game last told for them.
void TestOrca::gameOverNamesEveryTotal() {
    QVERIFY2(Totals.count(QStringLiteral("Ann")) == 1, "Ann's first score was not heard");
    Totals[QStringLiteral("Bob")] = 0;
    // Ann has her Chance; the turn is Bob's. Each scores the rows left from the top.
    std::map<QString, std::vector<int>> rows;
    rows[QStringLiteral("Bob")] = kScoringRows;
    rows[QStringLiteral("Ann")] = kScoringRows;
    rows[QStringLiteral("Ann")].pop_back();
    QCOMPARE(kScoringRows.back(), kChanceRow);
    QString player = QStringLiteral("Bob");
    const QRegularExpression scored(QStringLiteral("^[A-Za-z0-9 .]+: (\\d+), total (\\d+)"));
    const QRegularExpression turn(QStringLiteral("^(Ann|Bob)'s turn, total (\\d+)"));
    Drain();
    qsizetype at = Said.size();
    const qsizetype start = at;
    while (!rows[player].empty()) {
        const int row = rows[player].front();
        rows[player].erase(rows[player].begin());
        QStringList keys = {QStringLiteral("key"), QStringLiteral("--delay"),
                            QStringLiteral("40"),  QStringLiteral("space"),
                            QStringLiteral("Tab"), QStringLiteral("Home")};
        for (int i = 0; i < row; ++i) {
            keys << QStringLiteral("Down");
        }
        keys << QStringLiteral("Return");
        const qsizetype before = at;
        QVERIFY(Send(keys));
        // The last score is told with the box that ends the game.
        if (rows[QStringLiteral("Ann")].empty() && rows[QStringLiteral("Bob")].empty()) {
            break;
        }
        QRegularExpressionMatch score;
        QVERIFY2(Hear(at, {scored}, &score),
                 qPrintable(QStringLiteral("%1's score in row %2 was not heard; orca said:\n%3")
                                .arg(player)
                                .arg(row)
                                .arg(SaidSince(before))));
        Totals[player] = score.captured(2).toInt();
        QRegularExpressionMatch next;
        QVERIFY2(Hear(at, {turn}, &next),
                 qPrintable(QStringLiteral("the hand-over was not heard; orca said:\n") +
                            SaidSince(before)));
        player = next.captured(1);
        QCOMPARE(next.captured(2).toInt(), Totals[player]);
    }
    const qsizetype end = at;
    QRegularExpressionMatch box;
    QVERIFY2(Hear(at,
                  {Words("Ok, game is over"), Words("^OK push button"),
                   Words("^Chance: (\\d+), total (\\d+)\\. Totals: Ann (\\d+), Bob (\\d+)")},
                  &box),
             qPrintable(QStringLiteral("the end of the game was not heard; orca said:\n") +
                        SaidSince(end)));
    QCOMPARE(box.captured(3).toInt(), Totals[QStringLiteral("Ann")]);
    QCOMPARE(box.captured(4).toInt(), box.captured(2).toInt());
    QCOMPARE(box.captured(2).toInt(), Totals[QStringLiteral("Bob")] + box.captured(1).toInt());
    // Nothing said twice in a row, all game long.
    for (qsizetype i = start + 1; i < at; ++i) {
        QVERIFY2(Said[i] != Said[i - 1],
                 qPrintable(QStringLiteral("said twice in a row: \"%1\"").arg(Said[i])));
    }
    QVERIFY(Send({QStringLiteral("key"), QStringLiteral("Return")}));
}

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet(kInSession)) {
        // A D-Bus session of its own, which ends with the test.
        const QByteArray runner =
            QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).toLocal8Bit();
        if (runner.isEmpty()) {
            std::fprintf(stderr, "dbus-run-session is not installed (Debian package dbus)\n");
            return 1;
        }
        qputenv(kInSession, "1");
        std::vector<char *> args = {const_cast<char *>(runner.constData()),
                                    const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i) {
            args.push_back(argv[i]);
        }
        args.push_back(nullptr);
        execv(runner.constData(), args.data());
        std::perror("dbus-run-session");
        return 1;
    }
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "orca"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is not installed\n", tool);
            return 1;
        }
    }
    if (BusLauncher().isEmpty()) {
        std::fprintf(stderr,
                     "at-spi-bus-launcher is not installed (Debian package at-spi2-core)\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    TestOrca test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_orca.moc"
