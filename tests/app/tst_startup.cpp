// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The start-up and shutdown sequence in this process, on the offscreen platform:
// RunQuintaro makes its own application object, so the probe that looks at the
// running program is posted from a Qt start-up routine as that object comes up.
#include "About.h"
#include "Application.h"
#include "Controls.h"
#include "ErrorBox.h"
#include "GameFolder.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "RosterCase.h"
#include "StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Run while the next application object is being made.
std::function<void()> OnApplication;

void CallOnApplication() {
    if (OnApplication) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), OnApplication,
                                  Qt::QueuedConnection);
    }
}

// Calls `look` every few milliseconds inside the running program until it returns true;
// after `limit` milliseconds every window is closed so that a broken start-up fails the
// test instead of hanging it.
void Probe(std::function<bool()> look, int limit = 20000) {
    OnApplication = [look = std::move(look), limit] {
        auto *timer = new QTimer(QCoreApplication::instance());
        auto *elapsed = new QElapsedTimer;
        elapsed->start();
        QObject::connect(timer, &QTimer::timeout, [timer, elapsed, look, limit] {
            if (look() || elapsed->elapsed() > limit) {
                timer->stop();
                delete elapsed;
                QApplication::closeAllWindows();
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    modal->close();
                }
            }
        });
        timer->start(5);
    };
}

QStringList VisibleTopLevels() {
    QStringList titles;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            titles << w->windowTitle();
        }
    }
    return titles;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void startsWithMainWindowAndShutsDownInReverse();
    void dialogErrorsAtStartUpAreShownAndStartUpGoesOn();
    void faceFailureEndsWithRuntimeError_data();
    void faceFailureEndsWithRuntimeError();

private:
    int Run();
    std::unique_ptr<RosterCase::TScratchDir> Folder;
};

void TestStartup::initTestCase() {
    qAddPreRoutine(CallOnApplication);
}

void TestStartup::init() {
    Folder = std::make_unique<RosterCase::TScratchDir>();
    QVERIFY(Folder->IsValid());
    for (const QString &f : GameFolder::kFaceFiles + GameFolder::kCueFiles) {
        GameFolder::CopyData(f);
    }
}

void TestStartup::cleanup() {
    OnApplication = nullptr;
    ErrorBox::SetHook({});
    Folder.reset();
}

int TestStartup::Run() {
    char name[] = "quintaro";
    char *argv[] = {name, nullptr};
    return RunQuintaro(1, argv);
}

void TestStartup::startsWithMainWindowAndShutsDownInReverse() {
    bool seen = false;
    QStringList visible;
    QString version;
    qint64 rosterSize = -1;
    bool everyWindowHasIcon = false;
    QStringList destroyed;
    int namesWhenMainDestroyed = -1;
    bool gridMade = true;

    Probe([&] {
        // The window icon follows the first frame.
        if (!frmNuboMain || !frmNuboMain->isVisible() || frmNuboMain->windowIcon().isNull()) {
            return false;
        }
        seen = true;
        // The score grid, hidden until a game is set up, is not made at start-up.
        gridMade =
            Controls::Find<TStringGrid>(*frmNuboMain, QStringLiteral("sgScoreDisplay")) != nullptr;
        visible = VisibleTopLevels();
        version = QCoreApplication::applicationVersion();
        QFileInfo roster(QStringLiteral("PlayRec.inf"));
        rosterSize = roster.exists() ? roster.size() : -1;
        const QList<QWidget *> windows = {frmNuboMain, frmPlayerEntry, frmAboutQuintaro,
                                          frmPlayerScores};
        everyWindowHasIcon = !windows.contains(nullptr);
        for (QWidget *w : windows) {
            if (!w) {
                continue;
            }
            everyWindowHasIcon = everyWindowHasIcon && !w->windowIcon().isNull();
            const QString name = QString::fromLatin1(w->metaObject()->className());
            QObject::connect(w, &QObject::destroyed, [&destroyed, &namesWhenMainDestroyed, name] {
                destroyed << name;
                if (name == QLatin1String("TfrmNuboMain")) {
                    namesWhenMainDestroyed = static_cast<int>(SelectedPlayers.size());
                }
            });
        }
        // As if a game had been set up: its names must outlive the windows.
        SelectedPlayers = {"Ann", "Bob"};
        return true;
    });

    QCOMPARE(Run(), 0);
    QVERIFY(seen);
    QVERIFY(!gridMade);
    QCOMPARE(visible, QStringList{"Quintaro"});
    QCOMPARE(version, QStringLiteral("2.0.0.0"));
    QCOMPARE(rosterSize, qint64(0));
    QVERIFY(everyWindowHasIcon);
    QCOMPARE(destroyed, (QStringList{"TfrmPlayerScores", "TfrmAboutQuintaro", "TfrmPlayerEntry",
                                     "TfrmNuboMain"}));
    QCOMPARE(namesWhenMainDestroyed, 2);
    QVERIFY(SelectedPlayers.empty());
    QVERIFY(!frmNuboMain);
    QVERIFY(!frmPlayerEntry);
    QVERIFY(!frmAboutQuintaro);
    QVERIFY(!frmPlayerScores);
}

// A roster that can be neither opened nor made (a folder in its place) fails both
// dialogs' creation handlers; each error is shown, and the game still comes up.
void TestStartup::dialogErrorsAtStartUpAreShownAndStartUpGoesOn() {
    QVERIFY(QDir().mkdir(QStringLiteral("PlayRec.inf")));
    QStringList shown;
    ErrorBox::SetHook([&shown](const QString &message) { shown << message; });
    bool seen = false;
    Probe([&] {
        seen = frmNuboMain && frmNuboMain->isVisible();
        return seen;
    });
    QCOMPARE(Run(), 0);
    QVERIFY(seen);
    QCOMPARE(shown, (QStringList{QStringLiteral("File access denied"),
                                 QStringLiteral("File access denied")}));
}

void TestStartup::faceFailureEndsWithRuntimeError_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("corrupt");
    QTest::newRow("face1 missing") << "face1.bmp" << false;
    QTest::newRow("face3 missing") << "face3.bmp" << false;
    QTest::newRow("face6 missing") << "face6.bmp" << false;
    QTest::newRow("face4 not a picture") << "face4.bmp" << true;
}

void TestStartup::faceFailureEndsWithRuntimeError() {
    QFETCH(QString, face);
    QFETCH(bool, corrupt);
    QVERIFY(QFile::remove(face));
    if (corrupt) {
        QFile file(face);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BM not a bitmap");
    }

    bool seen = false;
    QString title;
    QString text;
    QStringList visible;
    bool windowMade = true;
    Probe([&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return false;
        }
        seen = true;
        title = box->windowTitle();
        text = box->text();
        visible = VisibleTopLevels();
        windowMade = frmNuboMain || frmPlayerEntry || frmAboutQuintaro || frmPlayerScores;
        return true;
    });

    QCOMPARE(Run(), RuntimeErrorExitCode);
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("Error"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Runtime error 217 at [0-9A-F]{8}$"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
    QCOMPARE(visible, QStringList{"Error"});
    QVERIFY(!windowMade);
    QVERIFY(!QFile::exists(QStringLiteral("PlayRec.inf")));
}

QTEST_APPLESS_MAIN(TestStartup)
#include "tst_startup.moc"
