// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Controls.h"
#include "ErrorBox.h"
#include "Models.h"
#include "PlayerFile.h"
#include "PlayerScores.h"
#include "RecordFile.h"
#include "RosterBytes.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <cerrno>

using RosterBytes::Rec;
using Recs = std::vector<Rec>;
Q_DECLARE_METATYPE(Recs)

namespace {

QTableView *Grid(TfrmPlayerScores &dlg) {
    return Controls::Find<QTableView>(dlg, QStringLiteral("sgScores"));
}

// The grid as rows of "name|score", the header row included, read from the dialog's table
// model, so that it works before the dialog has first been shown. Once it has, the view
// must show that model: its header the header row, its rows the records.
QStringList Rows(TfrmPlayerScores &dlg) {
    QStringList rows;
    for (const QStringList &cells : Models::TableRows(dlg)) {
        rows << cells.join(QLatin1Char('|'));
    }
    if (QTableView *grid = Grid(dlg); grid && grid->model() != Models::ScoreTable(dlg)) {
        return QStringList{QStringLiteral("the view shows another model")};
    }
    return rows;
}

// The dialog with its controls built as its first showing builds them, without showing it.
class TBuiltScores : public TfrmPlayerScores {
public:
    void Build() { BuildControls(); }
};

// The grid while the dialog is on show: it is shown modally, read, and closed.
QStringList RowsWhileShown(TfrmPlayerScores &dlg) {
    QStringList rows;
    QTimer::singleShot(0, [&] {
        rows = Rows(dlg);
        dlg.close();
    });
    dlg.exec();
    return rows;
}

} // namespace

// The high-score table, filled from a roster file in a fresh directory for each case.
class TestPlayerScores : public QObject, private RosterBytes::TRosterCase {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(BeginCase()); }
    void cleanup() { EndCase(); }

    void filledAtCreation_data() {
        QTest::addColumn<Recs>("roster");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("empty: header and one empty row")
            << Recs{} << QStringList{"Player|High", "|"};
        QTest::newRow("file order, not sorted, new player 0")
            << Recs{{"Cleo", 120}, {"Anna", 310}, {"Bert", 0}}
            << QStringList{"Player|High", "Cleo|120", "Anna|310", "Bert|0"};
        QTest::newRow("name as stored, latin-1, 30 bytes, negative score")
            << Recs{{"<b>Zo\xEB</b>", -5}, {std::string(30, 'x'), 2147483647}}
            << QStringList{"Player|High", QString::fromUtf8("<b>Zoë</b>|-5"),
                           QString(30, QLatin1Char('x')) + "|2147483647"};
    }
    // Made, the dialog opens the roster and holds only the header; its rows are read
    // when it is shown and given back when it is hidden.
    void filledAtCreation() {
        QFETCH(Recs, roster);
        QFETCH(QStringList, rows);
        RosterBytes::Write(roster);
        TBuiltScores dlg;
        QCOMPARE(Rows(dlg), (QStringList{"Player|High", "|"}));
        QCOMPARE(Messages, QStringList{});
        // Its controls wait for the first showing, which shows the rows.
        QVERIFY(dlg.findChildren<QWidget *>().isEmpty());
        // The columns as made at creation, before any showing has read the roster.
        dlg.Build();
        QCOMPARE(Grid(dlg)->columnWidth(0), 100);
        QCOMPARE(Grid(dlg)->columnWidth(1), 64);
        QCOMPARE(Rows(dlg), (QStringList{"Player|High", "|"}));
        dlg.show();
        QCOMPARE(Rows(dlg), rows);
        QCOMPARE(Grid(dlg)->model()->columnCount(), 2);
        QCOMPARE(Grid(dlg)->columnWidth(0), 100);
        QCOMPARE(Grid(dlg)->columnWidth(1), 64);
        QCOMPARE(Grid(dlg)->horizontalHeader()->height(), 24);
        QCOMPARE(Grid(dlg)->rowHeight(Grid(dlg)->model()->rowCount() - 1), 24);
        QCOMPARE(Messages, QStringList{});
        dlg.hide();
        QCOMPARE(Rows(dlg), (QStringList{"Player|High", "|"}));
    }

    // A name cut short with "…" in its column shows whole as the mouse rests on it; a
    // name that fits shows no tooltip.
    void elidedNameShowsWholeAsTooltip_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("tip");
        QTest::newRow("cut short")
            << QByteArray("Anne-Sophie Lefebvre-Moreaux") << "Anne-Sophie Lefebvre-Moreaux";
        QTest::newRow("cut short, UTF-8")
            << QByteArray("\xD0\xAF\xD1\x80\xD0\xBE\xD1\x81\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 "
                          "\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x81\xD1\x82\xD0\xB0")
            << QString::fromUtf8("Ярослава Конста");
        QTest::newRow("fits") << QByteArray("Al") << QString();
    }
    void elidedNameShowsWholeAsTooltip() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, tip);
        RosterBytes::Write({{stored.toStdString(), 12}});
        TfrmPlayerScores dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTableView *grid = Grid(dlg);
        const QPoint at = grid->visualRect(grid->model()->index(0, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        if (tip.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
            return;
        }
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void missingRosterKeepsDesignedGrid() {
        TBuiltScores dlg;
        QCOMPARE(Messages, QStringList{"File not found"});
        QCOMPARE(Rows(dlg), (QStringList{"|", "|"}));
        dlg.Build();
        QCOMPARE(Grid(dlg)->columnWidth(0), 64);
    }

    void layout() {
        RosterBytes::Write({});
        TfrmPlayerScores dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Player Scores"));
        QCOMPARE(dlg.minimumSize(), QSize(186, 309));
        QCOMPARE(dlg.maximumSize(), QSize(186, 309));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(!dlg.windowIcon().isNull());
        QCOMPARE(dlg.palette().color(QPalette::Window), QColor(166, 202, 240));
        QCOMPARE(Grid(dlg)->geometry(), QRect(8, 8, 169, 289));
        QCOMPARE(Grid(dlg)->palette().color(QPalette::Base), QColor(192, 220, 192));
        QVERIFY(Grid(dlg)->font().bold());
        QCOMPARE(Grid(dlg)->font().pixelSize(), 13);
        QCOMPARE(Grid(dlg)->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // A game ends, its high scores are written, a player was added and one deleted: the
    // next showing lists the roster as it now stands.
    void showingRefillsAfterGame() {
        RosterBytes::Write({{"Anna", 100}, {"Bert", 200}, {"Cleo", 0}});
        TfrmPlayerScores dlg;
        QCOMPARE(RowsWhileShown(dlg),
                 (QStringList{"Player|High", "Anna|100", "Bert|200", "Cleo|0"}));
        UpdateHighScores({{"Anna", 250}, {"Bert", 150}});
        QCOMPARE(RowsWhileShown(dlg),
                 (QStringList{"Player|High", "Anna|250", "Bert|200", "Cleo|0"}));

        RosterBytes::Write({{"Bert", 200}, {"Dora", 0}});
        QCOMPARE(RowsWhileShown(dlg), (QStringList{"Player|High", "Bert|200", "Dora|0"}));

        // A roster gone between showings shows the error and no stale rows.
        QVERIFY(QFile::remove(QStringLiteral("PlayRec.inf")));
        QCOMPARE(RowsWhileShown(dlg), (QStringList{"|", "|"}));
        QCOMPARE(Messages, QStringList{"File not found"});
    }

    // A record of the roster cannot be read at the next showing: the records before it
    // are listed, the row added for it stays empty, nothing after it, and the error is
    // shown. The roster holds more players than two reads take in, so a failed read
    // comes after the whole reads before it.
    void readErrorDuringRefillKeepsRowsRead_data() {
        QTest::addColumn<int>("failingRead");
        QTest::addColumn<int>("rowsRead"); // the players listed before the empty row
        const int perRead = static_cast<int>(kDefaultBufferRecords);
        QTest::newRow("third read fails") << 3 << 2 * perRead;
        QTest::newRow("second read fails") << 2 << perRead;
        QTest::newRow("first read fails") << 1 << 0;
    }

    void readErrorDuringRefillKeepsRowsRead() {
        QFETCH(int, failingRead);
        QFETCH(int, rowsRead);
        Recs roster;
        for (std::size_t i = 0; i < 2 * kDefaultBufferRecords + 5; ++i) {
            roster.emplace_back("P" + std::to_string(i), static_cast<int>(i));
        }
        RosterBytes::Write(roster);
        QStringList rows{QStringLiteral("Player|High")};
        for (int i = 0; i < rowsRead; ++i) {
            rows << QStringLiteral("P%1|%1").arg(i);
        }
        rows << QStringLiteral("|");
        TfrmPlayerScores dlg;
        QCOMPARE(RowsWhileShown(dlg).size(), static_cast<qsizetype>(roster.size() + 1));
        FailRead(failingRead, EIO);
        QCOMPARE(RowsWhileShown(dlg), rows);
        QCOMPARE(Messages, QStringList{QStringLiteral("I/O error 1005")});
    }

    void twentyPlayersScroll() {
        Recs roster;
        for (int i = 0; i < 20; ++i) {
            roster.emplace_back("P" + std::to_string(i), i);
        }
        RosterBytes::Write(roster);
        TfrmPlayerScores dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QList<QStringList> rows = Models::TableRows(dlg);
        QCOMPARE(rows.size(), 21);
        QCOMPARE(rows[20][0], QStringLiteral("P19"));
        QVERIFY(Grid(dlg)->verticalScrollBar()->isVisible());
        QVERIFY(Grid(dlg)->verticalScrollBar()->maximum() > 0);
    }

    // However far the table scrolls, its header row stays at its top in view, with the
    // records below it.
    void headerRowStaysInView_data() {
        QTest::addColumn<bool>("toBottom");
        QTest::newRow("at the top") << false;
        QTest::newRow("scrolled to the bottom") << true;
    }
    void headerRowStaysInView() {
        QFETCH(bool, toBottom);
        Recs roster;
        for (int i = 0; i < 30; ++i) {
            roster.emplace_back("P" + std::to_string(i), i);
        }
        RosterBytes::Write(roster);
        TfrmPlayerScores dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTableView *grid = Grid(dlg);
        if (toBottom) {
            grid->scrollToBottom();
            QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
            QVERIFY(grid->verticalScrollBar()->maximum() > 0);
        }
        QCoreApplication::processEvents();
        const QHeaderView *header = grid->horizontalHeader();
        QVERIFY(header->isVisibleTo(&dlg));
        QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Player"));
        QCOMPARE(header->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("High"));
        QVERIFY(header->geometry().top() <= grid->frameWidth());
        QVERIFY(header->geometry().bottom() < grid->viewport()->geometry().top());
        // The record seen at the top of the rows is the first when not scrolled, a
        // later one when scrolled to the bottom, where the last one is seen too.
        const int topRow = grid->rowAt(0);
        QCOMPARE(topRow > 0, toBottom);
        const QRect last = grid->visualRect(grid->model()->index(29, 0));
        QCOMPARE(grid->viewport()->rect().contains(last), toBottom);
    }

    void escapeDoesNotClose() {
        RosterBytes::Write({{"Anna", 1}});
        TfrmPlayerScores dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(Grid(dlg), Qt::Key_Escape);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        dlg.close();
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(TestPlayerScores)
#include "tst_playerscores.moc"
