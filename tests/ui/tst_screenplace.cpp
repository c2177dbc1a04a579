// Quintaro - a dice game. MIT licence, see LICENSE.
//
// Where ScreenFit puts a window: the nearest place to the designed one inside the
// screen's available area, and on a later showing the place where it stood.
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

class TestScreenPlace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fit_data() {
        QTest::addColumn<QPoint>("designed");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        const QRect laptop(0, 0, 1366, 768);
        QTest::newRow("fits: stays")
            << QPoint(292, 261) << QSize(392, 480) << laptop << QPoint(292, 261);
        QTest::newRow("past the bottom: moved up only")
            << QPoint(292, 261) << QSize(392, 528) << laptop << QPoint(292, 240);
        QTest::newRow("past the right and bottom")
            << QPoint(1200, 700) << QSize(392, 528) << laptop << QPoint(974, 240);
        QTest::newRow("before a panel on the left and top")
            << QPoint(10, 5) << QSize(200, 200) << QRect(64, 27, 1302, 741) << QPoint(64, 27);
        QTest::newRow("taller than the area: top edge inside")
            << QPoint(292, 261) << QSize(392, 900) << laptop << QPoint(292, 0);
    }
    void fit() {
        QFETCH(QPoint, designed);
        QFETCH(QSize, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        QCOMPARE(ScreenFit::Fit(designed, frame, available), expected);
    }

    // A window the player moved opens again where it stood, and one that no longer fits
    // there comes back inside the screen.
    void laterShowingKeepsThePlaceItStoodAt() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.resize(200, 150);
        ScreenFit::Keep(window, area.topLeft() + QPoint(40, 30));
        window.show();
        QCOMPARE(window.pos(), area.topLeft() + QPoint(40, 30));

        window.hide();
        window.move(area.topLeft() + QPoint(100, 80));
        window.show();
        QCOMPARE(window.pos(), area.topLeft() + QPoint(100, 80));

        window.hide();
        window.move(area.right() - 50, area.top() + 10);
        window.show();
        const QRect frame(window.pos(), ScreenFit::FrameSize(window));
        QVERIFY2(area.contains(frame), "the window was left partly off the screen");
        QCOMPARE(window.y(), area.top() + 10);
    }
};

QTEST_MAIN(TestScreenPlace)
#include "tst_screenplace.moc"
