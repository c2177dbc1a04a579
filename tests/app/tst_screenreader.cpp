// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The score card as a screen reader hears it: the real program on a private X server
// with a window manager, in a D-Bus session of its own with the accessibility bus, and
// a listener on that bus that writes down every focus and name change the program
// sends. The keys come from the X server (xdotool), as a player's keyboard sends them.
// The program re-runs itself inside dbus-run-session, so no session bus is shared.
#include "DataFileNames.h"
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
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char *kInSession = "QUINTARO_SCREEN_READER_SESSION";
// Generous: a sanitizer build on a loaded machine is slow. Only a missing event waits
// this long.
constexpr int kWaitMs = 30000;

// The faces and the cues: what a game folder needs (the larger faces are optional).
const QStringList kDataFiles = DataFileNames::kFaces + DataFileNames::kCues;

QString BusLauncher() {
    for (const char *path :
         {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
        if (QFile::exists(QString::fromLatin1(path))) {
            return QString::fromLatin1(path);
        }
    }
    return {};
}

// The system's own Python, which the Debian package of pyatspi is installed for.
QString Python() {
    if (QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        return QStringLiteral("/usr/bin/python3");
    }
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

bool HasPyatspi() {
    QProcess probe;
    probe.start(Python(), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// One thing the listener heard: "focus", "note" (the game's news, told as the focus of a
// notification), "name" or "activate", the object's role and its name.
struct THeard {
    QString Kind;
    QString Role;
    QString Name;
};

} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void comingIntoTheCard();
    void movingThroughTheCard_data();
    void movingThroughTheCard();
    void scoreIsAnnounced();

private:
    // Sends one key (an xdotool key name) or types a text to the focused window.
    void Key(const QString &key);
    void Type(const QString &text);
    // The next thing heard of the kind, or nothing when none comes in time.
    std::optional<THeard> Next(const QString &kind);
    // Whether something of the kind with the name is heard in time.
    bool Heard(const QString &kind, const QString &name);
    // The name of the next object to take the focus.
    QString NextFocus();
    // Waits until the object named `name` has the focus.
    void WaitForFocus(const QString &name);
    // Presses the key until the object named `name` has the focus.
    void PressUntilFocus(const QString &key, const QString &name);
    // The focus on the score card's cursor in row 0, as a data row starts.
    void BackToTheNameRow();

    QTemporaryDir RuntimeDir;
    QTemporaryDir GameDir;
    std::unique_ptr<TXvfb> Desktop;
    QProcessEnvironment Env;
    QProcess Launcher;
    QProcess Listener;
    QProcess Game;
    std::deque<THeard> Queue;
    QByteArray Pending;
    QString Focus;
    // The score card's cursor row as the keys sent so far have left it.
    int CursorRow = 0;
    bool InCard = false;
};

void TestScreenReader::Key(const QString &key) {
    QProcess tool;
    tool.setProcessEnvironment(Env);
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    QVERIFY(tool.waitForFinished(kWaitMs));
    QCOMPARE(tool.exitCode(), 0);
}

void TestScreenReader::Type(const QString &text) {
    QProcess tool;
    tool.setProcessEnvironment(Env);
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
    QVERIFY(tool.waitForFinished(kWaitMs));
    QCOMPARE(tool.exitCode(), 0);
}

std::optional<THeard> TestScreenReader::Next(const QString &kind) {
    const QDeadlineTimer deadline(kWaitMs);
    for (;;) {
        while (!Queue.empty()) {
            THeard heard = Queue.front();
            Queue.pop_front();
            if (heard.Kind == QLatin1String("focus")) {
                Focus = heard.Name;
            }
            if (heard.Kind == kind) {
                return heard;
            }
        }
        if (deadline.hasExpired() || Listener.state() != QProcess::Running) {
            return std::nullopt;
        }
        Listener.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        Pending += Listener.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = Pending.indexOf('\n')) >= 0) {
            const QStringList fields =
                QString::fromUtf8(Pending.left(end)).split(QLatin1Char('\t'));
            Pending.remove(0, end + 1);
            if (fields.size() == 3) {
                // The game's news comes as the focus on a note in a status line, which
                // leaves the keyboard where it is: heard apart from the focus.
                const bool note = fields[0] == QLatin1String("focus") &&
                                  fields[1] == QLatin1String("notification");
                Queue.push_back({note ? QStringLiteral("note") : fields[0], fields[1], fields[2]});
            }
        }
    }
}

bool TestScreenReader::Heard(const QString &kind, const QString &name) {
    while (const std::optional<THeard> heard = Next(kind)) {
        if (heard->Name == name) {
            return true;
        }
    }
    return false;
}

QString TestScreenReader::NextFocus() {
    const std::optional<THeard> heard = Next(QStringLiteral("focus"));
    return heard ? heard->Name : QStringLiteral("(nothing heard)");
}

void TestScreenReader::WaitForFocus(const QString &name) {
    while (Focus != name && Next(QStringLiteral("focus"))) {
    }
    QVERIFY2(Focus == name,
             qPrintable(QStringLiteral("the focus is on \"%1\", not \"%2\"").arg(Focus, name)));
}

void TestScreenReader::PressUntilFocus(const QString &key, const QString &name) {
    for (int i = 0; i < 20 && Focus != name; ++i) {
        Key(key);
        if (NextFocus() == QLatin1String("(nothing heard)")) {
            break;
        }
    }
    QVERIFY2(Focus == name, qPrintable(QStringLiteral("the focus is on \"%1\"").arg(Focus)));
}

void TestScreenReader::initTestCase() {
    QVERIFY(RuntimeDir.isValid());
    QVERIFY(GameDir.isValid());
    for (const QString &f : kDataFiles) {
        QVERIFY(QFile::copy(QStringLiteral(QUINTARO_BIN_DIR "/") + f, GameDir.filePath(f)));
    }
    Desktop = std::make_unique<TXvfb>();
    QString error;
    QVERIFY2(Desktop->Start(&error, QStringLiteral("1280x1024"), true), qPrintable(error));

    Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("DISPLAY"), Desktop->Display());
    // The accessibility bus's socket goes here, not into a folder another run shares.
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir.path());
    Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    Env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));

    DieWithParent(Launcher);
    Launcher.setProcessEnvironment(Env);
    Launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Launcher.setStandardOutputFile(QProcess::nullDevice());
    Launcher.start(BusLauncher(), {QStringLiteral("--launch-immediately")});
    QVERIFY2(Launcher.waitForStarted(kWaitMs), qPrintable(Launcher.errorString()));

    DieWithParent(Listener);
    Listener.setProcessEnvironment(Env);
    Listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Listener.start(Python(), {QStringLiteral(QUINTARO_LISTENER)});
    QVERIFY2(Listener.waitForStarted(kWaitMs), qPrintable(Listener.errorString()));
    const QDeadlineTimer deadline(kWaitMs);
    while (!Pending.contains("READY\n") && !deadline.hasExpired() &&
           Listener.state() == QProcess::Running) {
        Listener.waitForReadyRead(100);
        Pending += Listener.readAllStandardOutput();
    }
    QVERIFY2(Pending.contains("READY\n"), "the listener did not come up");
    Pending.clear();

    QProcessEnvironment gameEnv = Env;
    gameEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    gameEnv.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // libxkbcommon-x11 hands strndup a buffer without a terminating zero, which is sound
    // but trips the sanitizers' strict string checks.
    if (gameEnv.contains(QStringLiteral("ASAN_OPTIONS"))) {
        gameEnv.insert(QStringLiteral("ASAN_OPTIONS"),
                       gameEnv.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":strict_string_checks=0"));
    }
    DieWithParent(Game);
    Game.setProcessEnvironment(gameEnv);
    Game.setWorkingDirectory(GameDir.path());
    Game.setProcessChannelMode(QProcess::ForwardedChannels);
    Game.start(QStringLiteral(QUINTARO_GAME), {});
    QVERIFY2(Game.waitForStarted(kWaitMs), qPrintable(Game.errorString()));
    QProcess search;
    search.setProcessEnvironment(Env);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                  QStringLiteral("^Quintaro$")});
    QVERIFY2(search.waitForFinished(kWaitMs) && search.exitCode() == 0,
             "the game's window did not come up");
    // The keys go to the window that has the keyboard: the game's, once it is active.
    QVERIFY2(Heard(QStringLiteral("activate"), QStringLiteral("Quintaro")),
             "the game's window did not become active");

    // Sound off (no sound server here), then New Game with one player, all by keys.
    Key(QStringLiteral("F10"));
    WaitForFocus(QStringLiteral("New Game"));
    Key(QStringLiteral("Right"));
    WaitForFocus(QStringLiteral("Turn Off"));
    Key(QStringLiteral("Return"));
    Key(QStringLiteral("F10"));
    WaitForFocus(QStringLiteral("New Game"));
    Key(QStringLiteral("Return"));
    WaitForFocus(QStringLiteral("Done"));
    for (const char *stop : {"Player Selection List", "New player's name"}) {
        Key(QStringLiteral("Tab"));
        WaitForFocus(QString::fromUtf8(stop));
    }
    Type(QStringLiteral("Ann"));
    for (const char *stop : {"Clear All", "Clear Selected", "Add Name To List"}) {
        Key(QStringLiteral("Tab"));
        WaitForFocus(QString::fromUtf8(stop));
    }
    Key(QStringLiteral("space"));
    for (const char *stop : {"Done", "Player Selection List"}) {
        Key(QStringLiteral("Tab"));
        WaitForFocus(QString::fromUtf8(stop));
    }
    Key(QStringLiteral("space"));
    Key(QStringLiteral("shift+Tab"));
    WaitForFocus(QStringLiteral("Done"));
    Key(QStringLiteral("space"));
    // The main window takes the keyboard back. Wherever it is, Shift+Tab and Tab bring
    // it to the Roll button by way of the browser's last arrow (the dice are hidden).
    Key(QStringLiteral("shift+Tab"));
    WaitForFocus(QStringLiteral("Next player"));
    Key(QStringLiteral("Tab"));
    WaitForFocus(QStringLiteral("Roll 1"));
    Key(QStringLiteral("space"));
    QVERIFY2(Heard(QStringLiteral("name"), QStringLiteral("PickUp")),
             "the Roll button did not become PickUp");
}

void TestScreenReader::cleanupTestCase() {
    StopProcess(Game);
    StopProcess(Listener);
    StopProcess(Launcher);
    Desktop.reset();
}

// From the Roll button into the card: the card, then the row the cursor is on, which
// in a turn with no row chosen is the first free row of the card.
void TestScreenReader::comingIntoTheCard() {
    QCOMPARE(Focus, QStringLiteral("Roll 1"));
    Key(QStringLiteral("Tab"));
    const QString table = NextFocus();
    const QString cell = NextFocus();
    InCard = true;
    CursorRow = 1;
    QCOMPARE(table, QStringLiteral("Score card"));
    QCOMPARE(cell, QStringLiteral("Ones, max 5, free"));
}

void TestScreenReader::BackToTheNameRow() {
    if (!InCard) {
        PressUntilFocus(QStringLiteral("Tab"), QStringLiteral("Score card"));
        InCard = true;
    }
    if (CursorRow != 0) {
        Key(QStringLiteral("Home"));
        NextFocus();
        CursorRow = 0;
    }
}

void TestScreenReader::movingThroughTheCard_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("Down through the upper rows")
        << QStringList{"Down", "Down", "Down", "Down"} << 4
        << QStringList{"Ones, max 5, free", "Twos, max 10, free", "Threes, max 15, free",
                       "Fours, max 20, free"};
    QTest::newRow("Down to the upper sum and the bonus")
        << QStringList{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"} << 8
        << QStringList{"Ones, max 5, free",   "Twos, max 10, free",  "Threes, max 15, free",
                       "Fours, max 20, free", "Fives, max 25, free", "Sixes, max 30, free",
                       "SUM, max 105",        "BONUS, max 35"};
    QTest::newRow("End to the total, then up")
        << QStringList{"End", "Up", "Up"} << 15
        << QStringList{"TOTAL, max 1355", "SUM, max 1250", "Chance, max 30, free"};
    QTest::newRow("Home back to the name row")
        << QStringList{"Down", "Home"} << 0 << QStringList{"Ones, max 5, free", "Actual, Ann"};
}

// Each key that moves the cursor is heard as the focus on its new cell, named by its
// row: never "blank".
void TestScreenReader::movingThroughTheCard() {
    QFETCH(QStringList, keys);
    QFETCH(int, lastRow);
    QFETCH(QStringList, heard);
    BackToTheNameRow();
    QStringList names;
    for (const QString &key : keys) {
        Key(key);
        names << NextFocus();
    }
    CursorRow = lastRow;
    QCOMPARE(names, heard);
}

// Enter on a free row: the row's cell is heard with its score, and the cursor's move to
// the name row is heard with the player's new total.
void TestScreenReader::scoreIsAnnounced() {
    BackToTheNameRow();
    for (int row = 1; row <= 4; ++row) {
        Key(QStringLiteral("Down"));
        NextFocus();
    }
    QCOMPARE(Focus, QStringLiteral("Fours, max 20, free"));
    Key(QStringLiteral("Return"));
    const std::optional<THeard> score = Next(QStringLiteral("name"));
    QVERIFY2(score, "the score was not announced");
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Fours, (\\d+)$")).match(score->Name);
    QVERIFY2(match.hasMatch(), qPrintable(score->Name));
    QCOMPARE(score->Role, QStringLiteral("table cell"));
    QCOMPARE(NextFocus(), QStringLiteral("Actual, Ann, total ") + match.captured(1));
    // And told as news: the row, its points and the total.
    const std::optional<THeard> news = Next(QStringLiteral("note"));
    QVERIFY2(news, "the score was not told as news");
    QCOMPARE(news->Name, QStringLiteral("Fours: %1, total %1").arg(match.captured(1)));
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
    for (const char *tool : {"Xvfb", "openbox", "xdotool"}) {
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
    if (!HasPyatspi()) {
        std::fprintf(stderr, "%s cannot import pyatspi (Debian package python3-pyatspi)\n",
                     qPrintable(Python()));
        return 1;
    }
    TestScreenReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenreader.moc"
