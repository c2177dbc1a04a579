// Quintaro - a dice game. MIT licence, see LICENSE.
//
// Every text of every window readable under any desktop theme: the contrast between a
// text and its own background is at least 4.5:1 (disabled texts at least 3:1) under the
// default theme, under Fusion with a dark palette set on the application, and under the
// gtk3 platform theme with Adwaita's dark variant. A theme is fixed when a Qt program
// starts, so each theme is measured by this program run again as a child that plays a
// game, shows each window in turn and reports every text's contrast; the gtk3 theme needs
// a real X server, so that child runs on a private Xvfb.
#include "Contrast.h"
#include "GameFolder.h"
#include "GameScene.h"
#include "PrivateScreen.h"

#include "ErrorBox.h"
#include "PlayerScores.h"
#include "RowTable.h"

#include <QApplication>
#include <QMap>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QStyleFactory>
#include <QTest>

namespace {

const char *const kThemeVariable = "QUINTARO_CONTRAST_THEME";
const QString kDefault = QStringLiteral("default");
const QString kFusionDark = QStringLiteral("fusion-dark");
const QString kGtkDark = QStringLiteral("gtk3-adwaita-dark");

using namespace GameScene::Windows;
const QString kMainRollsUsed = QStringLiteral("main window, rolls used up");

constexpr double kTextMinimum = 4.5;
constexpr double kDisabledMinimum = 3.0;

// The dark palette a desktop's dark theme sets: light text on dark fields.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(50, 50, 50), base(36, 36, 36), text(240, 240, 240), grey(128, 128, 128);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, disabled ? grey : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, disabled ? grey : text);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::ButtonText, disabled ? grey : text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, QColor(48, 140, 198));
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, grey);
        p.setColor(group, QPalette::Light, QColor(75, 75, 75));
        p.setColor(group, QPalette::Midlight, QColor(62, 62, 62));
        p.setColor(group, QPalette::Mid, QColor(37, 37, 37));
        p.setColor(group, QPalette::Dark, QColor(25, 25, 25));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    return p;
}

// ---- The child: shows the windows under one theme and reports their texts -----------

void Report(const QString &window, QWidget &shown) {
    QApplication::processEvents();
    const auto measured = Contrast::Measure(shown);
    // For a look at what was measured: QUINTARO_CONTRAST_PICTURES names a folder.
    if (const QString pictures = qEnvironmentVariable("QUINTARO_CONTRAST_PICTURES");
        !pictures.isEmpty()) {
        shown.grab().save(QStringLiteral("%1/%2-%3.png")
                              .arg(pictures, qEnvironmentVariable(kThemeVariable), window));
    }
    ChildRun::Report("window", {window});
    for (const Contrast::TMeasured &m : measured) {
        const QRect &box = m.Text.Box;
        ChildRun::Report("text",
                         {window, m.Text.Enabled ? QStringLiteral("1") : QStringLiteral("0"),
                          QString::number(m.Ratio, 'f', 3),
                          QStringLiteral("%1 on %2 at %3,%4 %5x%6")
                              .arg(m.Colours.Text.name(), m.Colours.Background.name())
                              .arg(box.x())
                              .arg(box.y())
                              .arg(box.width())
                              .arg(box.height()),
                          m.Text.What});
    }
}

// Measures a dialog or box a moment after it is up.
void ReportShown(const QString &window, QWidget &shown) {
    QTest::qWait(20);
    Report(window, shown);
}

// Measures a message box.
void ReportBox(const QString &window, QWidget &shown) {
    QVERIFY2(qobject_cast<QMessageBox *>(&shown), qPrintable(shown.objectName()));
    ReportShown(window, shown);
}

class TContrastChild : public QObject, public GameFolder::TGame {
    Q_OBJECT
private Q_SLOTS:
    void init() { Prepare(); }
    void cleanup() { TearDown(); }
    void everyWindow();
};

void TContrastChild::everyWindow() {
    // A theme that did not take would measure the light desktop twice.
    const QString theme = qEnvironmentVariable(kThemeVariable);
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    QCOMPARE(dark, theme != kDefault);

    SET_UP(SetUp(GameFolder::TDialogs::PlayerOnly));
    About = std::make_unique<TfrmAboutQuintaro>();
    Win->SetDialogs(Players.get(), About.get(), nullptr);
    Win->show();
    QVERIFY(QTest::qWaitForWindowExposed(Win.get()));

    // The player dialog with the names listed and the first one selected.
    bool listed = false;
    GameScene::NewGame(*Win, {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cyd")},
                       [&listed](QWidget &dialog) {
                           // A name typed but not added yet, so the edit box shows a text.
                           auto *entry = GameScene::NameEntry(dialog);
                           QVERIFY(entry);
                           entry->setText(QStringLiteral("Dee"));
                           Report(kPlayerDialog, dialog);
                           listed = true;
                       });
    QVERIFY(listed);

    // Mid-game: Ann has scored, Bob has rolled and saved a die, the browser shows a
    // player, and the upper sum's row is selected, so that a selected cell holds a text.
    GameScene::Roll(*Win);
    QTest::mouseClick(GameScene::Die(*Win, 1), Qt::LeftButton);
    GameScene::Score(*Win, 1);
    GameScene::Roll(*Win);
    QTest::mouseClick(GameScene::Die(*Win, 2), Qt::LeftButton);
    QTest::mouseClick(GameScene::Arrow(*Win, Qt::DownArrow), Qt::LeftButton);
    GameScene::SelectRow(*Win, RowTable::kUpperSum);
    QCOMPARE(Win->Game().CurPlayer(), 1);
    QTest::qWait(20);
    Report(kMainWindow, *Win);

    // The table reads the roster when it is made: now it holds the three names.
    Scores = std::make_unique<TfrmPlayerScores>();
    Win->SetDialogs(Players.get(), About.get(), Scores.get());
    SET_UP(GameScene::LookAtDialogs(this,
                                    {{GameScene::ScoresAction(*Win), kScoreTable},
                                     {GameScene::AboutAction(*Win), kAboutDialog}},
                                    ReportShown));

    // The application's error box, shown for real.
    SET_UP(GameScene::LookAtErrorBox(this, ReportBox));

    // The rest of the game, to the box that ends it.
    bool overSeen = false;
    GameScene::PlayToEnd(*Win, [&](bool last, const std::function<void()> &score) {
        if (Win->Game().CurPlayer() == 0 && GameScene::FreeRowCount(*Win) == 7) {
            // All three rolls used: the Roll button is disabled and reads "Have To Score".
            for (int click = 0; click < 8 && GameScene::RollButton(*Win)->isEnabled(); ++click) {
                GameScene::Roll(*Win);
            }
            QVERIFY(!GameScene::RollButton(*Win)->isEnabled());
            QTest::qWait(20);
            Report(kMainRollsUsed, *Win);
        }
        if (last) {
            GameScene::LookAtNextModal(this, kGameOverBox, &overSeen, ReportBox);
        }
        score();
    });
    QVERIFY(overSeen);
}

// ---- The test: runs a child per theme and judges its figures --------------------------

struct TWindowFigures {
    int Texts = 0;
    double LowestText = 99.0;
    QString LowestTextWhat;
    double LowestDisabled = 99.0;
    QString LowestDisabledWhat;
    QStringList Failures;
};

using TThemeFigures = QMap<QString, TWindowFigures>;

class TestThemes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contrastMeasure_data();
    void contrastMeasure();
    void boxColours_data();
    void boxColours();
    void everyTextReadable_data();
    void everyTextReadable();

private:
    const ChildRun::TRuns<TThemeFigures>::TRun &Run(const QString &theme);
    ChildRun::TRuns<TThemeFigures> Runs;
};

void TestThemes::contrastMeasure_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
    QTest::newRow("white on black, either order")
        << QColor(255, 255, 255) << QColor(0, 0, 0) << 21.0;
    QTest::newRow("the same colour") << QColor(166, 202, 240) << QColor(166, 202, 240) << 1.0;
    // The grey that just passes and the one that just fails the 4.5 threshold.
    QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("blue on sky blue") << QColor(0, 0, 255) << QColor(166, 202, 240) << 5.05;
    QTest::newRow("light text on cream") << QColor(240, 240, 240) << QColor(255, 251, 240) << 1.10;
}

void TestThemes::contrastMeasure() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(Contrast::Ratio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(Contrast::Ratio(a, b))));
}

void TestThemes::boxColours_data() {
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<int>("textPixels");
    QTest::newRow("a few antialiased pixels on a flat background") << false << 3;
    QTest::newRow("bold text outnumbering each shade of a gradient") << true << 40;
}

void TestThemes::boxColours() {
    QFETCH(bool, gradient);
    QFETCH(int, textPixels);
    // The box is 16 x 7 at 2, 2; a dark edge outside it must not count.
    QImage image(20, 11, QImage::Format_RGB32);
    image.fill(QColor(255, 251, 240));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (y == 0) {
                image.setPixelColor(x, y, Qt::black);
            } else if (gradient) {
                image.setPixelColor(x, y, QColor(250 - y, 250 - y, 250 - y));
            }
        }
    }
    const QColor background = image.pixelColor(2, 2);
    // Glyph pixels inside the box's edge, one of them only half covered.
    for (int i = 0; i < textPixels; ++i) {
        image.setPixelColor(4 + i % 12, 4 + i / 12 % 3,
                            i == 1 ? QColor(150, 150, 150) : QColor(60, 60, 60));
    }
    const Contrast::TColours colours = Contrast::BoxColours(image, QRect(2, 2, 16, 7));
    QCOMPARE(colours.Background, background);
    QCOMPARE(colours.Text, QColor(60, 60, 60));
}

const ChildRun::TRuns<TThemeFigures>::TRun &TestThemes::Run(const QString &theme) {
    return Runs.Get(theme, [&theme](auto &run) {
        QProcessEnvironment themed;
        themed.insert(QString::fromLatin1(kThemeVariable), theme);
        ChildRun::TChild child;
        TPrivateScreen screen;
        if (theme == kGtkDark) {
            QString error;
            if (!screen.Start(QStringLiteral("1280x1024"), false, &error)) {
                run.Problem = error;
                return;
            }
            themed.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
            themed.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
            child = screen.Child(themed);
        } else {
            child.Env.insert(themed);
        }
        const ChildRun::TResult result = ChildRun::Run(child);
        run.Problem = result.Problem();
        for (const QList<QByteArray> &f : result.Records("window", 1)) {
            run.Figures[QString::fromUtf8(f[0])];
        }
        for (const QList<QByteArray> &f : result.Records("text", 5)) {
            TWindowFigures &w = run.Figures[QString::fromUtf8(f[0])];
            const bool enabled = f[1] == "1";
            const double ratio = f[2].toDouble();
            const QString what = QString::fromUtf8(f[4]) + QStringLiteral(" (") +
                                 QString::fromUtf8(f[3]) + QStringLiteral(")");
            ++w.Texts;
            double &lowest = enabled ? w.LowestText : w.LowestDisabled;
            QString &lowestWhat = enabled ? w.LowestTextWhat : w.LowestDisabledWhat;
            if (ratio < lowest) {
                lowest = ratio;
                lowestWhat = what;
            }
            if (ratio < (enabled ? kTextMinimum : kDisabledMinimum)) {
                w.Failures << QStringLiteral("%1:1 %2%3")
                                  .arg(ratio, 0, 'f', 2)
                                  .arg(enabled ? QString() : QStringLiteral("disabled "), what);
            }
        }
    });
}

void TestThemes::everyTextReadable_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("window");
    for (const QString &theme : {kDefault, kFusionDark, kGtkDark}) {
        for (const QString &window : {kMainWindow, kMainRollsUsed, kPlayerDialog, kScoreTable,
                                      kAboutDialog, kGameOverBox, kErrorBox}) {
            QTest::newRow(qPrintable(theme + QLatin1Char('/') + window)) << theme << window;
        }
    }
}

void TestThemes::everyTextReadable() {
    QFETCH(QString, theme);
    QFETCH(QString, window);
    const auto &run = Run(theme);
    QVERIFY2(run.Problem.isEmpty(), qPrintable(run.Problem));
    QVERIFY2(run.Figures.contains(window), "the window was never shown");
    const TWindowFigures &w = run.Figures[window];
    QVERIFY2(w.Texts > 0, "no text found in the window");
    qInfo("lowest contrast %s / %s: %.2f:1 %s; disabled: %s", qPrintable(theme), qPrintable(window),
          w.LowestText, qPrintable(w.LowestTextWhat),
          w.LowestDisabledWhat.isEmpty()
              ? "none"
              : qPrintable(QString::number(w.LowestDisabled, 'f', 2) + QStringLiteral(":1 ") +
                           w.LowestDisabledWhat));
    QVERIFY2(w.Failures.isEmpty(), qPrintable(QStringLiteral("texts below %1:1 (disabled %2:1):\n")
                                                  .arg(kTextMinimum)
                                                  .arg(kDisabledMinimum) +
                                              w.Failures.join(QLatin1Char('\n'))));
}

} // namespace

int main(int argc, char **argv) {
    const QString theme = qEnvironmentVariable(kThemeVariable);
    if (theme == kFusionDark) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    QApplication app(argc, argv);
    if (theme == kFusionDark) {
        QApplication::setPalette(DarkPalette());
    }
    return ChildRun::Main<TestThemes, TContrastChild>(argc, argv, kThemeVariable);
}

#include "tst_themes.moc"
