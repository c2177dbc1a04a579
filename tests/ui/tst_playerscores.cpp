// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ErrorBox.h"
#include "PlayerFile.h"
#include "PlayerScores.h"
#include "RecordFile.h"
#include "RosterBytes.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <cerrno>

using RosterBytes::Rec;
using Recs = std::vector<Rec>;
Q_DECLARE_METATYPE(Recs)

namespace {

QTableWidget *Grid(TfrmPlayerScores &dlg) {
    return dlg.findChild<QTableWidget *>(QStringLiteral("sgScores"));
}

QString Cell(TfrmPlayerScores &dlg, int col, int row) {
    const QTableWidgetItem *item = Grid(dlg)->item(row, col);
    return item == nullptr ? QString() : item->text();
}

// The grid as rows of "name|score", the header row included.
QStringList Rows(TfrmPlayerScores &dlg) {
    QStringList rows;
    for (int r = 0; r < Grid(dlg)->rowCount(); ++r) {
        rows << Cell(dlg, 0, r) + QLatin1Char('|') + Cell(dlg, 1, r);
    }
    return rows;
}

} // namespace

// The high-score table, filled from a roster file in a fresh directory for each case.
class TestPlayerScores : public QObject, private RosterBytes::TRosterCase {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RememberBuffer(); }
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
    void filledAtCreation() {
        QFETCH(Recs, roster);
        QFETCH(QStringList, rows);
        RosterBytes::Write(roster);
        TfrmPlayerScores dlg;
        QCOMPARE(Rows(dlg), rows);
        QCOMPARE(Grid(dlg)->columnCount(), 2);
        QCOMPARE(Grid(dlg)->columnWidth(0), 100);
        QCOMPARE(Grid(dlg)->columnWidth(1), 64);
        QCOMPARE(Grid(dlg)->rowHeight(Grid(dlg)->rowCount() - 1), 24);
        QCOMPARE(Messages, QStringList{});
    }

    void missingRosterKeepsDesignedGrid() {
        TfrmPlayerScores dlg;
        QCOMPARE(Messages, QStringList{"File not found"});
        QCOMPARE(Rows(dlg), (QStringList{"|", "|"}));
        QCOMPARE(Grid(dlg)->columnWidth(0), 64);
    }

    void layout() {
        RosterBytes::Write({});
        TfrmPlayerScores dlg;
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
        UpdateHighScores({{"Anna", 250}, {"Bert", 150}});
        QCOMPARE(Rows(dlg), (QStringList{"Player|High", "Anna|100", "Bert|200", "Cleo|0"}));
        QTimer::singleShot(0, [&] { dlg.close(); });
        dlg.exec();
        QCOMPARE(Rows(dlg), (QStringList{"Player|High", "Anna|250", "Bert|200", "Cleo|0"}));

        RosterBytes::Write({{"Bert", 200}, {"Dora", 0}});
        QTimer::singleShot(0, [&] { dlg.close(); });
        dlg.exec();
        QCOMPARE(Rows(dlg), (QStringList{"Player|High", "Bert|200", "Dora|0"}));

        // A roster gone between showings shows the error and no stale rows.
        QVERIFY(QFile::remove(QStringLiteral("PlayRec.inf")));
        QTimer::singleShot(0, [&] { dlg.close(); });
        dlg.exec();
        QCOMPARE(Messages, QStringList{"File not found"});
        QCOMPARE(Rows(dlg), (QStringList{"|", "|"}));
    }

    // A record of the roster cannot be read at the next showing: the records before it
    // are listed, the row added for it stays empty, nothing after it, and the error is
    // shown. With reads of two records at a time the failure comes after a whole run.
    void readErrorDuringRefillKeepsRowsRead_data() {
        QTest::addColumn<int>("bufferRecords");
        QTest::addColumn<int>("failingRead");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one record a read, third fails")
            << 1 << 3 << QStringList{"Player|High", "Anna|1", "Bert|2", "|"};
        QTest::newRow("two records a read, second read fails")
            << 2 << 2 << QStringList{"Player|High", "Anna|1", "Bert|2", "|"};
        QTest::newRow("two records a read, first read fails")
            << 2 << 1 << QStringList{"Player|High", "|"};
    }

    void readErrorDuringRefillKeepsRowsRead() {
        QFETCH(int, bufferRecords);
        QFETCH(int, failingRead);
        QFETCH(QStringList, rows);
        RosterBytes::Write({{"Anna", 1}, {"Bert", 2}, {"Cleo", 3}, {"Dora", 4}, {"Emil", 5}});
        TfrmPlayerScores dlg;
        QCOMPARE(Grid(dlg)->rowCount(), 6);
        RecordFaults::SetBufferRecords(static_cast<std::size_t>(bufferRecords));
        FailRead(failingRead, EIO);
        QTimer::singleShot(0, [&] { dlg.close(); });
        dlg.exec();
        QCOMPARE(Messages.size(), 1);
        QVERIFY(!Messages.front().isEmpty());
        QCOMPARE(Rows(dlg), rows);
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
        QCOMPARE(Grid(dlg)->rowCount(), 21);
        QCOMPARE(Cell(dlg, 0, 20), QStringLiteral("P19"));
        QVERIFY(Grid(dlg)->verticalScrollBar()->isVisible());
        QVERIFY(Grid(dlg)->verticalScrollBar()->maximum() > 0);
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
