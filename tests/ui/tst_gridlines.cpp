// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The score grid's lines on a screen of QT_SCALE_FACTOR device pixels a point (set by
// CTest): every grid line and every edge of a fixed cell is as wide as every other, in
// device pixels, and no strip of another colour shows between two cells. The pixels are
// read from a grab of the grid as the screen shows it.
#include "ScoreCard.h"
#include "StringGrid.h"

#include <QApplication>
#include <QImage>
#include <QMap>
#include <QTest>

#include <memory>

namespace {

// A stretch of one colour this long is a cell's face, not a line.
constexpr int kFaceRun = 5;

// The widths of the stretches of one colour along a line of pixels that are too short
// to be a cell's face: the lines crossed, by colour.
QMap<QRgb, QList<int>> LineRuns(const QList<QRgb> &pixels) {
    QMap<QRgb, QList<int>> runs;
    for (int i = 0; i < pixels.size();) {
        int j = i;
        while (j < pixels.size() && pixels[j] == pixels[i])
            ++j;
        if (j - i < kFaceRun)
            runs[pixels[i]] << (j - i);
        i = j;
    }
    return runs;
}

QString Describe(const QMap<QRgb, QList<int>> &runs) {
    QStringList parts;
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        QStringList widths;
        for (int w : it.value())
            widths << QString::number(w);
        parts << QStringLiteral("#%1: %2")
                     .arg(it.key() & RGB_MASK, 6, 16, QLatin1Char('0'))
                     .arg(widths.join(QLatin1Char(' ')));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

class tst_gridlines : public QObject {
    Q_OBJECT

    std::unique_ptr<TStringGrid> Grid;

private Q_SLOTS:
    void init() {
        Grid = std::make_unique<TStringGrid>();
        Grid->resize(185, 436);
        Grid->setEnabled(true);
        Grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
        // No row selected, no current cell, no focus mark: only cells and lines.
        Grid->setFocusPolicy(Qt::NoFocus);
        Grid->clearFocus();
        Grid->selectionModel()->clear();
    }

    void cleanup() { Grid.reset(); }

    // Down the middle of each column and across the middle of some rows, all cells empty:
    // every line crossed is one device pixel wide like all the others.
    void everyLineHasOneWidth_data() {
        QTest::addColumn<bool>("across"); // across the rows, or down the columns
        QTest::addColumn<int>("at");      // the column or the row crossed
        for (int c = 0; c < TStringGrid::kColCount; ++c)
            QTest::addRow("down column %d", c) << false << c;
        for (int r : {0, 1, 8, 17})
            QTest::addRow("across row %d", r) << true << r;
    }

    void everyLineHasOneWidth() {
        QFETCH(bool, across);
        QFETCH(int, at);
        const qreal ratio = Grid->devicePixelRatio();
        QVERIFY2(ratio > 1.0, "meant for a screen of more than one device pixel a point");
        const QImage grab =
            Grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QList<QRgb> pixels;
        if (!across) {
            const int mid = Grid->columnViewportPosition(at) + Grid->columnWidth(at) / 2;
            const int x = qFloor(mid * ratio);
            const int end = qFloor(
                (Grid->rowViewportPosition(TStringGrid::kGridRows - 1) + TStringGrid::kRowHeight) *
                ratio);
            for (int y = 0; y < end && y < grab.height(); ++y)
                pixels << grab.pixel(x, y);
        } else {
            const int mid = Grid->rowViewportPosition(at) + TStringGrid::kRowHeight / 2;
            const int y = qFloor(mid * ratio);
            const int end = qFloor((Grid->columnViewportPosition(TStringGrid::kColCount - 1) +
                                    TStringGrid::kColWidths[TStringGrid::kColCount - 1]) *
                                   ratio);
            for (int x = 0; x < end && x < grab.width(); ++x)
                pixels << grab.pixel(x, y);
        }
        const QMap<QRgb, QList<int>> runs = LineRuns(pixels);
        QVERIFY2(!runs.isEmpty(), "no line found");
        QSet<int> widths;
        for (const QList<int> &list : runs)
            for (int w : list)
                widths << w;
        QVERIFY2(widths.size() == 1, qPrintable(Describe(runs)));
        QCOMPARE(*widths.begin(), 1);
    }
};

QTEST_MAIN(tst_gridlines)
#include "tst_gridlines.moc"
