// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The score grid's lines at every scale from one to three device pixels a point: every
// grid line and every edge of a fixed cell is as wide as every other, in device pixels,
// and beside a line lies nothing but the faces and edges of the cells it parts, never a
// strip of a third colour. A scale is fixed when a Qt program starts, so each case runs
// this program again as a child on that scale (QT_SCALE_FACTOR on the offscreen screen,
// or an X server whose Xft.dpi asks for it), which reads the pixels from a grab of the
// grid as the screen shows it and reports what it found.
#include "ChildRun.h"
#include "PrivateScreen.h"
#include "StringGrid.h"

#include <QApplication>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QtMath>

#include <memory>

namespace {

// The child's variable: the device pixels a point the child must find itself on.
const char *const kScaleVariable = "QUINTARO_GRID_SCALE";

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

QString Hex(QRgb colour) {
    return QStringLiteral("#%1").arg(colour & RGB_MASK, 6, 16, QLatin1Char('0'));
}

QString Describe(const QMap<QRgb, QList<int>> &runs) {
    QStringList parts;
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        QStringList widths;
        for (int w : it.value())
            widths << QString::number(w);
        parts << Hex(it.key()) + QStringLiteral(": ") + widths.join(QLatin1Char(' '));
    }
    return parts.join(QStringLiteral("; "));
}

struct TRun {
    QRgb Colour;
    int Width;
};

QList<TRun> Runs(const QList<QRgb> &pixels) {
    QList<TRun> runs;
    for (const QRgb p : pixels) {
        if (!runs.isEmpty() && runs.back().Colour == p)
            ++runs.back().Width;
        else
            runs << TRun{p, 1};
    }
    return runs;
}

QString Describe(const QList<TRun> &runs) {
    QStringList parts;
    for (const TRun &run : runs)
        parts << QStringLiteral("%1x%2").arg(Hex(run.Colour)).arg(run.Width);
    return parts.join(QLatin1Char(' '));
}

// ---- The child: one grid on its scale -------------------------------------------------

class TGridChild : public QObject {
    Q_OBJECT

    std::unique_ptr<TStringGrid> Grid;
    QImage Grab;
    qreal Ratio = 1;

    // The grid with no row selected, or with one, and its grab.
    void Show(int selectedRow) {
        Grid = std::make_unique<TStringGrid>();
        Grid->resize(185, 436);
        Grid->setEnabled(true);
        Grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
        // No focus and no focus mark: only cells, lines and the selection.
        Grid->setFocusPolicy(Qt::NoFocus);
        Grid->clearFocus();
        Grid->selectionModel()->clear();
        if (selectedRow >= 0)
            Grid->SetCurrentCell(2, selectedRow);
        Ratio = Grid->devicePixelRatio();
        // The ratio is kept in single precision.
        QVERIFY2(qAbs(Ratio - qEnvironmentVariable(kScaleVariable).toDouble()) < 1e-3,
                 qPrintable(QString::number(Ratio)));
        Grab = Grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QRgb Colour(QPalette::ColorRole role) const {
        return Grid->palette().color(role).rgb() & RGB_MASK;
    }

    QRgb GridColour() const {
        QStyleOptionViewItem option;
        option.initFrom(Grid.get());
        return static_cast<QRgb>(
                   Grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, Grid.get())) &
               RGB_MASK;
    }

    // The device pixels down the middle of a column or across the middle of a row, from
    // the grid's first pixel to its last line, or a few pixels past it.
    QList<QRgb> Scan(bool across, int at, int past = 0) const {
        QList<QRgb> pixels;
        if (!across) {
            const int x =
                qFloor((Grid->columnViewportPosition(at) + Grid->columnWidth(at) / 2) * Ratio);
            const int end = qFloor(TStringGrid::kGridRows * TStringGrid::kRowHeight * Ratio) + past;
            for (int y = 0; y < end && y < Grab.height(); ++y)
                pixels << (Grab.pixel(x, y) & RGB_MASK);
        } else {
            const int y =
                qFloor((Grid->rowViewportPosition(at) + TStringGrid::kRowHeight / 2) * Ratio);
            int width = 0;
            for (int w : TStringGrid::kColWidths)
                width += w;
            const int end = qFloor(width * Ratio) + past;
            for (int x = 0; x < end && x < Grab.width(); ++x)
                pixels << (Grab.pixel(x, y) & RGB_MASK);
        }
        return pixels;
    }

    static void AddScans() {
        QTest::addColumn<bool>("across"); // across a row, or down a column
        QTest::addColumn<int>("at");      // the column or the row crossed
        for (int c = 0; c < TStringGrid::kColCount; ++c)
            QTest::addRow("down column %d", c) << false << c;
        for (int r = 0; r < TStringGrid::kGridRows; ++r)
            QTest::addRow("across row %d", r) << true << r;
    }

private Q_SLOTS:
    void cleanup() { Grid.reset(); }

    // All cells empty and none selected: every line crossed is one device pixel wide like
    // all the others.
    void everyLineHasOneWidth_data() { AddScans(); }

    void everyLineHasOneWidth() {
        QFETCH(bool, across);
        QFETCH(int, at);
        Show(-1);
        const QMap<QRgb, QList<int>> runs = LineRuns(Scan(across, at));
        QVERIFY2(!runs.isEmpty(), "no line found");
        QSet<int> widths;
        for (const QList<int> &list : runs)
            for (int w : list)
                widths << w;
        QVERIFY2(widths.size() == 1, qPrintable(Describe(runs)));
        QCOMPARE(*widths.begin(), 1);
    }

    // With a row selected, every stretch between two grid lines is one cell as it is drawn:
    // an Actual cell all cream, or all the selection's colour in the selected row; a fixed
    // cell its light edge, its button face and its dark edge, one device pixel each edge.
    // Past the last line lies the cream of the empty grid. Anything else is a seam.
    void nothingButCellsBetweenLines_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("across");
        QTest::addColumn<int>("at");
        for (int selected : {0, 5, TStringGrid::kGridRows - 1}) {
            for (int c = 0; c < TStringGrid::kColCount; ++c)
                QTest::addRow("row %d selected, down column %d", selected, c)
                    << selected << false << c;
            for (int r : {selected - 1, selected, selected + 1})
                if (r >= 0 && r < TStringGrid::kGridRows)
                    QTest::addRow("row %d selected, across row %d", selected, r)
                        << selected << true << r;
        }
    }

    void nothingButCellsBetweenLines() {
        QFETCH(int, selected);
        QFETCH(bool, across);
        QFETCH(int, at);
        Show(selected);
        const QRgb line = GridColour();
        const QRgb cream = Colour(QPalette::Base);
        const QRgb blue = Colour(QPalette::Highlight);
        const QRgb face = Colour(QPalette::Button);
        const QRgb light = Colour(QPalette::Light);
        const QRgb dark = Colour(QPalette::Dark);
        QVERIFY2(QSet<QRgb>({line, cream, blue, face, light, dark}).size() == 6,
                 "the grid's colours must differ to be told apart");

        // The stretches between the grid lines, in order.
        QList<QList<QRgb>> cells{{}};
        for (const QRgb p : Scan(across, at, 3)) {
            if (p == line) {
                if (!cells.back().isEmpty())
                    cells << QList<QRgb>();
            } else {
                cells.back() << p;
            }
        }
        if (cells.back().isEmpty())
            cells.removeLast();
        const int count = across ? TStringGrid::kColCount : TStringGrid::kGridRows;
        QVERIFY2(cells.size() == count + 1,
                 qPrintable(QStringLiteral("%1 stretches between lines").arg(cells.size())));

        // A strip of a colour that is not the cell's; and a fixed cell whose edges do not
        // stand against the lines, with its face showing between.
        int strips = 0;
        int gaps = 0;
        QStringList found;
        for (int i = 0; i < cells.size(); ++i) {
            const int col = across ? i : at;
            const int row = across ? at : i;
            const bool fixed = i < count && col < TStringGrid::kFixedCols;
            QSet<QRgb> allowed;
            if (i == count)
                allowed = {cream};
            else if (!fixed)
                allowed = {row == selected ? blue : cream};
            else
                allowed = {light, face, dark};
            const QList<TRun> runs = Runs(cells[i]);
            int stray = 0;
            for (const TRun &run : runs)
                stray += allowed.contains(run.Colour) ? 0 : 1;
            const bool edged =
                !fixed || (runs.size() == 3 && runs[0].Colour == light && runs[0].Width == 1 &&
                           runs[1].Colour == face && runs[2].Colour == dark && runs[2].Width == 1);
            strips += stray;
            gaps += stray == 0 && !edged ? 1 : 0;
            if (stray > 0 || !edged) {
                found << QStringLiteral("%1 %2: %3")
                             .arg(i == count ? QStringLiteral("past the last line")
                                             : QStringLiteral("cell %1,%2").arg(col).arg(row))
                             .arg(across ? QStringLiteral("left to right")
                                         : QStringLiteral("top to bottom"))
                             .arg(Describe(runs));
            }
        }
        ChildRun::Report("seams", {QString::number(strips), QString::number(gaps),
                                   found.join(QStringLiteral(" | "))});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

// ---- The test: a child per scale --------------------------------------------------------

class TestGridLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onEveryScale_data() {
        QTest::addColumn<double>("scale");
        // 0: QT_SCALE_FACTOR on the offscreen screen; else the X server's Xft.dpi.
        QTest::addColumn<int>("xftDpi");
        for (int step = 0; step <= 40; ++step) {
            const double scale = 1.0 + step * 0.05;
            QTest::addRow("QT_SCALE_FACTOR %g", scale) << scale << 0;
        }
        QTest::newRow("Xft.dpi 120") << 1.25 << 120;
        QTest::newRow("Xft.dpi 144") << 1.5 << 144;
        QTest::newRow("Xft.dpi 192") << 2.0 << 192;
    }

    void onEveryScale() {
        QFETCH(double, scale);
        QFETCH(int, xftDpi);
        ChildRun::TChild child;
        TPrivateScreen screen;
        // The X server forgets its root window's settings when its last client goes.
        std::unique_ptr<TXClient> holder;
        if (xftDpi == 0) {
            child.Env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        } else {
            QString error;
            QVERIFY2(screen.Start(QStringLiteral("1280x1024"), false, &error), qPrintable(error));
            holder = std::make_unique<TXClient>(screen.Display());
            QVERIFY(holder->IsConnected());
            // What xrdb would put on the root window for the desktop's font settings.
            QProcess xprop;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), screen.Display());
            xprop.setProcessEnvironment(env);
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("-f"),
                         QStringLiteral("RESOURCE_MANAGER"), QStringLiteral("8s"),
                         QStringLiteral("-set"), QStringLiteral("RESOURCE_MANAGER"),
                         QStringLiteral("Xft.dpi:\t%1\n").arg(xftDpi)});
            QVERIFY(xprop.waitForFinished(10000));
            QCOMPARE(xprop.exitCode(), 0);
            child = screen.Child();
            child.Env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        }
        child.Env.insert(QString::fromLatin1(kScaleVariable), QString::number(scale));
        child.MergeErrors = true;
        const ChildRun::TResult result = ChildRun::Run(child);
        // Summed over the child's scans; a stretch crossed by two scans counts twice.
        int strips = 0;
        int gaps = 0;
        QStringList where;
        for (const QList<QByteArray> &f : result.Records("seams", 3)) {
            strips += f[0].toInt();
            gaps += f[1].toInt();
            if (!f[2].isEmpty())
                where << QString::fromUtf8(f[2]);
        }
        qInfo("scale %g%s: %d strips of a third colour, %d fixed cells with a gap at their "
              "edge%s%s",
              scale, xftDpi ? qPrintable(QStringLiteral(" (Xft.dpi %1)").arg(xftDpi)) : "", strips,
              gaps, where.isEmpty() ? "" : ": ", qPrintable(where.join(QStringLiteral(" | "))));
        QVERIFY2(result.Problem().isEmpty(), qPrintable(result.Problem()));
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    return ChildRun::Main<TestGridLines, TGridChild>(argc, argv, kScaleVariable);
}

#include "tst_gridlines.moc"
