// Quintaro - a dice game. MIT licence, see LICENSE.
//
// A keyboard player sees where the keys go: each control that takes the focus looks
// clearly different focused and unfocused. "Clearly": at least as many pixels change,
// each by a large colour distance, as a solid one-pixel frame just inside the control
// would hold; a faint ring in the selection colour, or no mark at all, does not.
#include "GameFolder.h"
#include "GameScene.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace {

// Of 441, the distance from black to white: the mark must stand out, not shade.
constexpr int kStrongDistance = 128;

// Pixels that differ between the two grabs by at least `distance`.
int ChangedPixels(const QImage &a, const QImage &b, int distance = kStrongDistance) {
    int changed = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int dr = qRed(p) - qRed(q), dg = qGreen(p) - qGreen(q), db = qBlue(p) - qBlue(q);
            if (dr * dr + dg * dg + db * db >= std::max(1, distance * distance)) {
                ++changed;
            }
        }
    }
    return changed;
}

// A one-pixel frame one pixel inside the box.
int FramePixels(const QSize &size) {
    return std::max(0, 2 * (size.width() - 2) + 2 * (size.height() - 2) - 4);
}

// The control itself when it takes the focus, else the nearest parent in its window
// that does (a part of a compound control).
QWidget *FocusTaker(QWidget *control) {
    for (QWidget *w = control; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->focusPolicy() & Qt::TabFocus) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

class TestFocusMarks : public QObject, public GameFolder::TGame {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { TearDown(); }
    void mainWindowControl_data();
    void mainWindowControl();
    void dialogButtons_data();
    void dialogButtons();

private:
    // Grabs `box` of `shown` with the control unfocused and focused (by the Tab key's
    // reason, as a keyboard player moves it) and checks the two differ clearly.
    void CheckMark(QWidget &control, QWidget &shown, const QRect &box, const QString &what);
};

void TestFocusMarks::init() {
    Prepare();
    SetUp(GameFolder::TDialogs::All);
}

void TestFocusMarks::CheckMark(QWidget &control, QWidget &shown, const QRect &box,
                               const QString &what) {
    QWidget *window = control.window();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget *taker = FocusTaker(&control);
    QVERIFY2(taker, qPrintable(what + QStringLiteral(" cannot take the keyboard focus")));
    QVERIFY2(control.isEnabled(), qPrintable(what));
    // A Tab key press tells the window that the keyboard moves the focus: styles then
    // show their focus marks, which they leave off while the mouse is used.
    QTest::keyClick(window, Qt::Key_Tab);
    QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));

    taker->clearFocus();
    QApplication::processEvents();
    QVERIFY(!taker->hasFocus());
    const QImage unfocused = shown.grab(box).toImage().convertToFormat(QImage::Format_RGB32);

    taker->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QVERIFY2(taker->hasFocus(), qPrintable(what));
    const QImage focused = shown.grab(box).toImage().convertToFormat(QImage::Format_RGB32);

    const int changed = ChangedPixels(unfocused, focused);
    const int needed = FramePixels(box.size());
    qInfo("%s: %d pixels change strongly with the focus (%d needed, box %dx%d; %d change at all)",
          qPrintable(what), changed, needed, box.width(), box.height(),
          ChangedPixels(unfocused, focused, 0));
    QVERIFY2(changed >= needed,
             qPrintable(what + QStringLiteral(": %1 of %2").arg(changed).arg(needed)));
}

void TestFocusMarks::mainWindowControl_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("Roll button") << QStringLiteral("roll");
    for (int i = 1; i <= 5; ++i) {
        QTest::newRow(qPrintable(QStringLiteral("die %1").arg(i)))
            << QStringLiteral("die %1").arg(i);
    }
    QTest::newRow("browser up arrow") << QStringLiteral("up");
    QTest::newRow("browser down arrow") << QStringLiteral("down");
    QTest::newRow("score grid's current cell") << QStringLiteral("grid");
}

void TestFocusMarks::mainWindowControl() {
    QFETCH(QString, control);
    Win->show();
    QVERIFY(QTest::qWaitForWindowExposed(Win.get()));
    // Mid-game after a roll: the dice are on show and every control is enabled.
    GameScene::NewGame(*Win, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    GameScene::Roll(*Win);
    QVERIFY(Win->Game().RolledThisTurn());

    if (control == QLatin1String("grid")) {
        TStringGrid *grid = GameScene::Grid(*Win);
        QVERIFY(grid);
        grid->SetCurrentCell(2, 5);
        const QRect cell = grid->visualRect(grid->currentIndex());
        QVERIFY(!cell.isEmpty());
        CheckMark(*grid, *grid->viewport(), cell, control);
        return;
    }
    QWidget *widget = nullptr;
    if (control == QLatin1String("roll")) {
        widget = GameScene::RollButton(*Win);
    } else if (control == QLatin1String("up")) {
        widget = GameScene::Arrow(*Win, Qt::UpArrow);
    } else if (control == QLatin1String("down")) {
        widget = GameScene::Arrow(*Win, Qt::DownArrow);
    } else {
        widget = GameScene::Die(*Win, control.back().digitValue());
    }
    QVERIFY(widget && widget->isVisible());
    CheckMark(*widget, *widget, widget->rect(), control);
}

void TestFocusMarks::dialogButtons_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("player dialog") << QStringLiteral("players");
    QTest::newRow("About") << QStringLiteral("about");
}

void TestFocusMarks::dialogButtons() {
    QFETCH(QString, dialog);
    QWidget *shown = dialog == QLatin1String("players") ? static_cast<QWidget *>(Players.get())
                                                        : static_cast<QWidget *>(About.get());
    // Its controls are complete once it is shown.
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    int checked = 0;
    for (QPushButton *button : shown->findChildren<QPushButton *>()) {
        if (!button->isVisible() || !button->isEnabled()) {
            continue;
        }
        CheckMark(*button, *button, button->rect(), dialog + QLatin1Char(' ') + button->text());
        if (QTest::currentTestFailed()) {
            return;
        }
        ++checked;
    }
    QVERIFY(checked > 0);
}

QTEST_MAIN(TestFocusMarks)
#include "tst_focusmarks.moc"
