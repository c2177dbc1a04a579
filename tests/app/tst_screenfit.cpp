// Quintaro - a dice game. MIT licence, see LICENSE.
//
// Every window on screen on common screen sizes: on a private Xvfb of each size (one of
// them with a window manager that gives real frames), this program runs again as a
// child that plays a game and reports where each window stands, frame included; every
// window must lie wholly inside the screen's available area, and on a screen large
// enough for the designed places, each window with one stands exactly at it.
#include "GameFolder.h"
#include "GameScene.h"
#include "PrivateScreen.h"

#include "ErrorBox.h"

#include <QApplication>
#include <QMap>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <map>
#include <optional>

namespace {

const char *const kScreenVariable = "QUINTARO_PLACES_SCREEN";

using namespace GameScene::Windows;

// Where the frame's top left corner is designed to stand; the others are placed by the
// window system or by Qt over their parent.
std::optional<QPoint> DesignedPlace(const QString &window) {
    if (window == kMainWindow) {
        return QPoint(292, 261);
    }
    if (window == kPlayerDialog) {
        return QPoint(269, 397);
    }
    if (window == kAboutDialog) {
        return QPoint(384, 387);
    }
    return std::nullopt;
}

// ---- The child: shows each window and reports its place -------------------------------

// Waits until the window is on screen and its frame has stopped moving: a window
// manager frames and may place it after it is mapped.
void Settle(QWidget &window) {
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QRect last = window.frameGeometry();
    int steady = 0;
    for (int i = 0; i < 40 && steady < 3; ++i) {
        QTest::qWait(50);
        const QRect now = window.frameGeometry();
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
}

void Report(const QString &name, QWidget &window) {
    Settle(window);
    const QRect frame = window.frameGeometry();
    const QRect area = window.screen()->availableGeometry();
    QStringList fields{name};
    for (const int n : {frame.x(), frame.y(), frame.width(), frame.height(), area.x(), area.y(),
                        area.width(), area.height()}) {
        fields << QString::number(n);
    }
    ChildRun::Report("place", fields);
}

class TPlacesChild : public QObject, public GameFolder::TGame {
    Q_OBJECT
private Q_SLOTS:
    void init() { Prepare(); }
    void cleanup() { TearDown(); }
    void everyWindow();
};

void TPlacesChild::everyWindow() {
    SET_UP(SetUp(GameFolder::TDialogs::All));
    Win->show();
    Report(kMainWindow, *Win);

    bool listed = false;
    GameScene::NewGame(*Win, {QStringLiteral("Ann")}, [&listed](QWidget &dialog) {
        Report(kPlayerDialog, dialog);
        listed = true;
    });
    QVERIFY(listed);

    SET_UP(GameScene::LookAtDialogs(this,
                                    {{GameScene::AboutAction(*Win), kAboutDialog},
                                     {GameScene::ScoresAction(*Win), kScoreTable}},
                                    Report));
    SET_UP(GameScene::LookAtErrorBox(this, Report));

    bool overSeen = false;
    GameScene::PlayToEnd(*Win, [&](bool last, const std::function<void()> &score) {
        if (last) {
            GameScene::LookAtNextModal(this, kGameOverBox, &overSeen, Report);
        }
        score();
    });
    QVERIFY(Win->Game().GameOver());
    QVERIFY(overSeen);
}

// ---- The test: a screen per case, judged from the child's report ----------------------

struct TPlace {
    QRect Frame;
    QRect Available;
};

using TPlaces = QMap<QString, TPlace>;

class TestScreenFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindowOnScreen_data();
    void everyWindowOnScreen();

private:
    ChildRun::TRuns<TPlaces> Runs;
};

void TestScreenFit::everyWindowOnScreen_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("windowManager");
    // Device pixels a point (QT_SCALE_FACTOR); 1 is the plain screen.
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("designedPlaceFits");
    QTest::addColumn<QString>("window");
    const struct {
        const char *Size;
        bool WindowManager;
        double Scale;
        bool Fits;
    } screens[] = {{"1024x768", false, 1, false},   {"1366x768", true, 1, false},
                   {"1280x1024", false, 1, true},   {"1280x1024", true, 1, true},
                   {"1366x768", true, 1.25, false}, {"1366x768", true, 1.5, false},
                   {"1366x768", false, 1.5, false}};
    for (const auto &screen : screens) {
        for (const QString &window :
             {kMainWindow, kPlayerDialog, kAboutDialog, kScoreTable, kErrorBox, kGameOverBox}) {
            QString name = QString::fromLatin1(screen.Size);
            if (screen.WindowManager)
                name += QStringLiteral(" openbox");
            if (screen.Scale != 1)
                name += QStringLiteral(" scale %1").arg(screen.Scale);
            QTest::newRow(qPrintable(name + QLatin1Char('/') + window))
                << QString::fromLatin1(screen.Size) << screen.WindowManager << screen.Scale
                << screen.Fits << window;
        }
    }
}

void TestScreenFit::everyWindowOnScreen() {
    QFETCH(QString, size);
    QFETCH(bool, windowManager);
    QFETCH(double, scale);
    QFETCH(bool, designedPlaceFits);
    QFETCH(QString, window);
    const QString key = size + (windowManager ? QStringLiteral("+wm") : QString()) +
                        QStringLiteral("x%1").arg(scale);
    const auto &run = Runs.Get(key, [&](auto &measured) {
        TPrivateScreen screen;
        QString error;
        if (!screen.Start(size, windowManager, &error)) {
            measured.Problem = error;
            return;
        }
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(kScreenVariable), size);
        if (scale != 1)
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        const ChildRun::TResult result = ChildRun::Run(screen.Child(env));
        measured.Problem = result.Problem();
        for (const QList<QByteArray> &f : result.Records("place", 9)) {
            measured.Figures[QString::fromUtf8(f[0])] = {
                QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()),
                QRect(f[5].toInt(), f[6].toInt(), f[7].toInt(), f[8].toInt())};
        }
    });
    QVERIFY2(run.Problem.isEmpty(), qPrintable(run.Problem));
    QVERIFY2(run.Figures.contains(window), "the window was never shown");
    const TPlace &place = run.Figures[window];
    qInfo("place on %s%s at scale %g: %s frame %d,%d %dx%d (available %d,%d %dx%d)",
          qPrintable(size), windowManager ? " with openbox" : "", scale, qPrintable(window),
          place.Frame.x(), place.Frame.y(), place.Frame.width(), place.Frame.height(),
          place.Available.x(), place.Available.y(), place.Available.width(),
          place.Available.height());
    QVERIFY2(place.Frame.isValid() && place.Available.isValid(), "no place reported");
    QVERIFY2(
        place.Available.contains(place.Frame),
        qPrintable(
            QStringLiteral("reaches to %1,%2").arg(place.Frame.right()).arg(place.Frame.bottom())));
    const std::optional<QPoint> designed = DesignedPlace(window);
    if (designedPlaceFits && designed) {
        QCOMPARE(place.Frame.topLeft(), *designed);
    }
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    return ChildRun::Main<TestScreenFit, TPlacesChild>(argc, argv, kScreenVariable);
}

#include "tst_screenfit.moc"
