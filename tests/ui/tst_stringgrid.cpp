// Quintaro - a dice game. MIT licence, see LICENSE.
// The score grid on a real widget: what the card and the window write into it, and how
// its current cell moves and is reported.
#include "Models.h"
#include "NameText.h"
#include "ScoreCard.h"
#include "StringGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <cstdlib>
#include <memory>

class tst_stringgrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layout();
    void maxColumnAfterSetUp_data();
    void maxColumnAfterSetUp();
    void actualColumnAfterFirstScore_data();
    void actualColumnAfterFirstScore();
    void switchingCardsBlanksFirst();
    void namesAreShownFromTheirBytes();
    void longNameCutShortWithTooltip_data();
    void longNameCutShortWithTooltip();
    void selectCellReportsEveryMove_data();
    void selectCellReportsEveryMove();
    void fixedColumnsNeverCurrent_data();
    void fixedColumnsNeverCurrent();
    void noEditorEverOpens();
    void keyDownComesBeforeTheGridMoves();
    void cellOutsideTheGridThrows();
    void focusMarksTheCurrentCell_data();
    void focusMarksTheCurrentCell();
    void spokenNamesFollowTheCard_data();
    void spokenNamesFollowTheCard();

private:
    // Takes column before row, like SetCurrentCell and SetCellText. Qt's own item, cellAt and
    // setCurrentCell take the row first, so the arguments change places wherever the two meet.
    void Click(int col, int row);
    std::unique_ptr<TStringGrid> Grid;
};

namespace {

// The card's rows as the grid must show them after set-up: label and maximum.
struct TRowExpect {
    const char *Label;
    const char *Max;
};
// Indexed by grid row. Entry 0 holds null pointers because row 0 is the header, so loops over this
// table start at 1. The values are literals, so the card is not checked against its own
// arithmetic: the upper SUM is 5 + 10 + 15 + 20 + 25 + 30 = 105.
const TRowExpect kRows[18] = {
    {nullptr, nullptr},     {"Ones", "5"},          {"Twos", "10"},        {"Threes", "15"},
    {"Fours", "20"},        {"Fives", "25"},        {"Sixes", "30"},       {"SUM", "105"},
    {"BONUS", "35"},        {"3 of a Kind", "30"},  {"4 of a Kind", "30"}, {"Full House", "25"},
    {"Sm. Straight", "30"}, {"Lg. Straight", "40"}, {"Quintaro", "1250"},  {"Chance", "30"},
    {"SUM", "1250"},        {"TOTAL", "1355"},
};

// How a test moves the grid's cursor: a click or a double click on a column, a key, the
// game's own SetCurrentCell, or Qt's setCurrentCell, which the game never calls.
enum class TMove { Click, DoubleClick, Key, Program, QtSetCurrentCell };

// How far the card has come when its spoken names are read.
enum class TStage { Fresh, SetUp, Scored, NextPlayer, Blanked };

} // namespace

Q_DECLARE_METATYPE(TMove)
Q_DECLARE_METATYPE(TStage)

void tst_stringgrid::init() {
    Grid = std::make_unique<TStringGrid>();
    Grid->resize(185, 436);
    Grid->show();
    Grid->setEnabled(true);
    QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
    Grid->setFocus();
}

// Destroying the grid also cuts the connections made to its signals. That matters for the KeyDown
// handlers, which capture local variables of their test by reference.
void tst_stringgrid::cleanup() {
    Grid.reset();
}

// The cell rectangle is in viewport coordinates, so the click goes to the viewport and not to the
// grid itself, whose frame would shift it. The cell must hold an item, even when it shows no text.
void tst_stringgrid::Click(int col, int row) {
    const QRect cell = Grid->visualItemRect(Grid->item(row, col));
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void tst_stringgrid::layout() {
    // Cells where a 90/40/50 by 23 grid without headers puts them, in the cream face.
    QCOMPARE(Grid->columnViewportPosition(0), 0);
    // Each position is the sum of the widths to its left: 90, then 90 + 40 = 130.
    QCOMPARE(Grid->columnViewportPosition(1), 90);
    QCOMPARE(Grid->columnViewportPosition(2), 130);
    QCOMPARE(Grid->columnWidth(2), 50);
    QCOMPARE(Grid->rowViewportPosition(0), 0);
    // The last row starts at 17 * 23 = 391 and ends at 414, which fits the height of 436 set in
    // init; the columns end at 180 of 185.
    QCOMPARE(Grid->rowViewportPosition(17), 17 * 23);
    QCOMPARE(Grid->rowHeight(17), 23);
    QCOMPARE(Grid->palette().color(QPalette::Base), QColor(255, 251, 240));
    QCOMPARE(Grid->font().pixelSize(), 11);
    QVERIFY(Grid->font().bold());
    QVERIFY(Grid->showGrid());
    // Everything fits: no scroll bars take room from the cells.
    QVERIFY(!Grid->verticalScrollBar()->isVisible());
    QVERIFY(!Grid->horizontalScrollBar()->isVisible());

    // A fresh grid is hidden and disabled until a game is set up.
    TStringGrid fresh;
    // Only a newly built grid can show this, since init has already shown and enabled the shared
    // one.
    QVERIFY(!fresh.isEnabled());
    QVERIFY(fresh.isHidden());
}

void tst_stringgrid::maxColumnAfterSetUp_data() {
    QTest::addColumn<int>("row");
    for (int r = 1; r <= 17; ++r) {
        // The number keeps the row names distinct, because the label SUM occurs twice, at rows 7
        // and 16.
        QTest::newRow(qPrintable(QStringLiteral("row %1 %2").arg(r).arg(kRows[r].Label))) << r;
    }
}

void tst_stringgrid::maxColumnAfterSetUp() {
    QFETCH(int, row);
    TScoreCard card("Ann");
    ShowRowLabels(*Grid);
    card.ShowMaxColumn(*Grid);

    QCOMPARE(Models::CellText(*Grid, 0, 0), QStringLiteral("Ann"));
    QCOMPARE(Models::CellText(*Grid, 1, 0), QStringLiteral("Max."));
    QCOMPARE(Models::CellText(*Grid, 2, 0), QStringLiteral("Actual"));
    QCOMPARE(Models::CellText(*Grid, 0, row), QString::fromLatin1(kRows[row].Label));
    QCOMPARE(Models::CellText(*Grid, 1, row), QString::fromLatin1(kRows[row].Max));
    // Before any score the whole column is blank, the computed rows included. They turn to numbers
    // only once ShowActualColumn has run.
    QCOMPARE(Models::CellText(*Grid, 2, row), QString());
}

void tst_stringgrid::namesAreShownFromTheirBytes() {
    // Names are stored one byte a character, ISO 8859-1, as the player typed them.
    TScoreCard card("J\xf6rg \xe9t\xe9");
    // This call alone must put the name into the corner cell; no row labels are written here.
    card.ShowMaxColumn(*Grid);
    // In ISO 8859-1 a byte equals its Unicode code point, so F6 becomes U+00F6 and E9 becomes
    // U+00E9. Read as UTF-8, these lone bytes would be invalid and the name would come out
    // damaged.
    QCOMPARE(Models::CellText(*Grid, 0, 0), QString::fromUtf8("J\u00f6rg \u00e9t\u00e9"));
}

// A name too long for its cell ends in "…" where it is cut, and shows whole as a
// tooltip; a name that fits shows as it is, with no tooltip.
void tst_stringgrid::longNameCutShortWithTooltip_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("cut");
    QTest::newRow("30 wide letters") << QByteArray(30, 'W') << true;
    QTest::newRow("UTF-8") << QByteArray("Константинополь") << true;
    QTest::newRow("fits") << QByteArray("Bo") << false;
}

void tst_stringgrid::longNameCutShortWithTooltip() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, cut);
    const QString name = NameText::Shown(stored.toStdString());
    const auto cell = [this](const QString &text) {
        Grid->SetCellText(0, 0, NameText::Stored(text));
        Grid->RepaintNow();
        return Grid->viewport()->grab(Grid->visualItemRect(Grid->item(0, 0))).toImage();
    };
    Grid->SetCellText(0, 0, stored.toStdString());
    Grid->RepaintNow();
    const QImage shown = Grid->viewport()->grab(Grid->visualItemRect(Grid->item(0, 0))).toImage();
    // Drawn as one of the name's beginnings followed by "…", and the "…" shows: without
    // it, the beginning alone looks otherwise.
    int beginning = 0;
    for (int length = 1; length < name.size() && beginning == 0; ++length) {
        if (cell(name.left(length) + QChar(0x2026)) == shown && cell(name.left(length)) != shown) {
            beginning = length;
        }
    }
    QCOMPARE(beginning > 0, cut);
    if (cut) {
        QVERIFY2(beginning > 3, qPrintable(QStringLiteral("cut after %1").arg(beginning)));
    }

    Grid->SetCellText(0, 0, stored.toStdString());
    const QPoint at = Grid->visualItemRect(Grid->item(0, 0)).center();
    QHelpEvent help(QEvent::ToolTip, at, Grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(Grid->viewport(), &help);
    if (cut) {
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), name);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    } else {
        QVERIFY(!QToolTip::isVisible());
    }
}

void tst_stringgrid::actualColumnAfterFirstScore_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("actual");
    // Threes scored with three threes: 9. The computed rows show their value, "0" too;
    // every unused scoring row stays blank.
    const QString nine = QStringLiteral("9");
    const QString zero = QStringLiteral("0");
    for (int r = 1; r <= 17; ++r) {
        QString expected;
        // Row 3 is the scored row, row 7 the upper sum and row 17 the total, and one score of 9
        // reaches all three. Rows 8 and 16, the bonus and the lower sum, have nothing to add up
        // yet.
        if (r == 3 || r == 7 || r == 17) {
            expected = nine;
        } else if (r == 8 || r == 16) {
            expected = zero;
        }
        QTest::newRow(qPrintable(QStringLiteral("row %1 %2").arg(r).arg(kRows[r].Label)))
            << r << expected;
    }
}

void tst_stringgrid::actualColumnAfterFirstScore() {
    QFETCH(int, row);
    QFETCH(QString, actual);
    TScoreCard card("Ann");
    ShowRowLabels(*Grid);
    card.ShowMaxColumn(*Grid);
    // Only the dice that match the row count: 3 + 3 + 3 = 9, while the 1 and the 6 add nothing.
    QVERIFY(card.ScoreRow(3, {3, 3, 1, 3, 6}));
    card.ShowActualColumn(*Grid);

    QCOMPARE(Models::CellText(*Grid, 2, row), actual);
    QCOMPARE(Models::CellText(*Grid, 0, 0), QStringLiteral("Ann"));
    QCOMPARE(Models::CellText(*Grid, 1, row), QString::fromLatin1(kRows[row].Max));
}

void tst_stringgrid::switchingCardsBlanksFirst() {
    TScoreCard ann("Ann");
    TScoreCard bob("Bob");
    ShowRowLabels(*Grid);
    ann.ShowMaxColumn(*Grid);
    QVERIFY(ann.ScoreRow(3, {3, 3, 1, 3, 6}));
    // Chance adds all five dice: 6 + 6 + 6 + 6 + 5 = 29.
    QVERIFY(ann.ScoreRow(15, {6, 6, 6, 6, 5}));
    ann.ShowActualColumn(*Grid);
    // Bob scores while Ann's card is on show. His 1 must not appear until his own column is
    // written.
    QVERIFY(bob.ScoreRow(1, {1, 2, 2, 2, 2}));

    // The turn change: blank, then the next card.
    ClearActualCells(*Grid);
    // The player's name is blanked together with the Actual column, so ShowActualColumn has to
    // write it again for the next card.
    QCOMPARE(Models::CellText(*Grid, 0, 0), QString());
    for (int r = 1; r <= 17; ++r) {
        QCOMPARE(Models::CellText(*Grid, 2, r), QString());
    }
    bob.ShowActualColumn(*Grid);

    QCOMPARE(Models::CellText(*Grid, 0, 0), QStringLiteral("Bob"));
    QCOMPARE(Models::CellText(*Grid, 2, 1), QStringLiteral("1"));
    // Rows 3 and 15 are used by Ann and free for Bob, so a value left over from her card would
    // show up here.
    QCOMPARE(Models::CellText(*Grid, 2, 3), QString());  // Ann's 9 is gone
    QCOMPARE(Models::CellText(*Grid, 2, 15), QString()); // and her 29
    QCOMPARE(Models::CellText(*Grid, 2, 17), QStringLiteral("1"));
    // Headers, labels and maxima stay through the switch.
    QCOMPARE(Models::CellText(*Grid, 1, 0), QStringLiteral("Max."));
    QCOMPARE(Models::CellText(*Grid, 2, 0), QStringLiteral("Actual"));
    for (int r = 1; r <= 17; ++r) {
        QCOMPARE(Models::CellText(*Grid, 0, r), QString::fromLatin1(kRows[r].Label));
        QCOMPARE(Models::CellText(*Grid, 1, r), QString::fromLatin1(kRows[r].Max));
    }
}

void tst_stringgrid::selectCellReportsEveryMove_data() {
    // How the cell is moved (from row 5): a click on column `col` of row `arg`, the key
    // `arg`, or the program's move to row `arg`; and the row that must be reported.
    QTest::addColumn<TMove>("how");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("arg");
    QTest::addColumn<int>("row");
    using M = TMove;
    QTest::newRow("click label column") << M::Click << 0 << 9 << 9;
    QTest::newRow("click Max. column") << M::Click << 1 << 0 << 0;
    QTest::newRow("click Actual column") << M::Click << 2 << 17 << 17;
    QTest::newRow("click the current row again") << M::Click << 2 << 5 << 5;
    QTest::newRow("arrow down") << M::Key << 2 << int(Qt::Key_Down) << 6;
    QTest::newRow("arrow up") << M::Key << 2 << int(Qt::Key_Up) << 4;
    QTest::newRow("program, column 2") << M::Program << 2 << 0 << 0;
    QTest::newRow("program, current cell again") << M::Program << 2 << 5 << 5;
}

void tst_stringgrid::selectCellReportsEveryMove() {
    QFETCH(TMove, how);
    QFETCH(int, col);
    QFETCH(int, arg);
    QFETCH(int, row);
    Grid->SetCurrentCell(2, 5);
    QSignalSpy spy(Grid.get(), &TStringGrid::SelectCell);

    switch (how) {
    case TMove::Click:
        Click(col, arg);
        break;
    case TMove::Key:
        QTest::keyClick(Grid.get(), Qt::Key(arg));
        break;
    case TMove::Program:
        Grid->SetCurrentCell(col, arg);
        break;
    case TMove::DoubleClick:
    case TMove::QtSetCurrentCell:
        QFAIL("not a move of this table");
    }

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QCOMPARE(spy.at(0).at(1).toInt(), row);
    QCOMPARE(Grid->currentRow(), row);
    QCOMPARE(Grid->currentColumn(), 2);
    // The whole row is the selection, and only column 2 of it can be selected.
    QVERIFY(Grid->item(row, 2)->isSelected());
    QCOMPARE(Grid->selectedItems().size(), 1);
}

void tst_stringgrid::fixedColumnsNeverCurrent_data() {
    // What is done from row 8: the key `arg`, or a move or double click to column `arg`.
    QTest::addColumn<TMove>("how");
    QTest::addColumn<int>("arg");
    // The row the cursor ends on, from row 8: Home and End choose the first and the
    // last row; nothing else here changes the row.
    QTest::addColumn<int>("row");
    using M = TMove;
    QTest::newRow("arrow left") << M::Key << int(Qt::Key_Left) << 8;
    QTest::newRow("arrow right") << M::Key << int(Qt::Key_Right) << 8;
    QTest::newRow("home") << M::Key << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << M::Key << int(Qt::Key_End) << 17;
    QTest::newRow("tab") << M::Key << int(Qt::Key_Tab) << 8;
    QTest::newRow("program column 0") << M::Program << 0 << 8;
    QTest::newRow("Qt's own setCurrentCell, column 1") << M::QtSetCurrentCell << 1 << 8;
    QTest::newRow("double click on the label") << M::DoubleClick << 0 << 8;
}

void tst_stringgrid::fixedColumnsNeverCurrent() {
    QFETCH(TMove, how);
    QFETCH(int, arg);
    QFETCH(int, row);
    Grid->SetCurrentCell(2, 8);
    switch (how) {
    case TMove::Key:
        QTest::keyClick(Grid.get(), Qt::Key(arg));
        break;
    case TMove::Program:
        Grid->SetCurrentCell(arg, 8);
        break;
    case TMove::QtSetCurrentCell:
        Grid->setCurrentCell(8, arg);
        break;
    case TMove::DoubleClick: {
        const QRect cell = Grid->visualItemRect(Grid->item(8, arg));
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        break;
    }
    case TMove::Click:
        QFAIL("not a move of this table");
    }
    QCOMPARE(Grid->currentColumn(), 2);
    QCOMPARE(Grid->currentRow(), row);
    QVERIFY(!Grid->item(row, 0)->isSelected());
    QVERIFY(!Grid->item(row, 1)->isSelected());
}

void tst_stringgrid::noEditorEverOpens() {
    ShowRowLabels(*Grid);
    // Gives the typed "9" below something to find: item views search the current column for typed
    // text by default.
    Grid->SetCellText(2, 3, "9");
    Grid->SetCurrentCell(2, 5);
    const QRect cell = Grid->visualItemRect(Grid->item(5, 2));
    // Double click, F2 and plain typing are the usual ways to open an editor in an item view.
    // Return would commit what had been typed.
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::keyClick(Grid.get(), Qt::Key_F2);
    QTest::keyClicks(Grid.get(), QStringLiteral("9x"));
    QTest::keyClick(Grid.get(), Qt::Key_Return);

    // Qt's default editor for text is a line edit created as a descendant of the view, so finding
    // none means that no editor is open.
    QVERIFY(!Grid->findChild<QLineEdit *>());
    QVERIFY(!Grid->isPersistentEditorOpen(Grid->currentIndex()));
    QCOMPARE(Models::CellText(*Grid, 2, 5), QString());
    // Typing "9" does not jump to the row that shows 9.
    QCOMPARE(Grid->currentRow(), 5);
}

void tst_stringgrid::keyDownComesBeforeTheGridMoves() {
    Grid->SetCurrentCell(2, 5);
    QList<int> rowAtKeyDown;
    QList<int> keys;
    QList<Qt::KeyboardModifiers> mods;
    // Reading currentRow inside the handler shows the order of events: if the grid moved first,
    // Down would record 6 and not 5.
    connect(Grid.get(), &TStringGrid::KeyDown, this, [&](int key, Qt::KeyboardModifiers modifiers) {
        if (key == Qt::Key_Shift) {
            return; // the modifier's own key goes down first
        }
        rowAtKeyDown << Grid->currentRow();
        keys << key;
        mods << modifiers;
    });
    QTest::keyClick(Grid.get(), Qt::Key_Down);
    QTest::keyClick(Grid.get(), Qt::Key_Return, Qt::ShiftModifier);

    QCOMPARE(keys, (QList<int>{Qt::Key_Down, Qt::Key_Return}));
    // Down is seen at row 5 and then moves the cell to 6. Return is seen at 6 and leaves the cell
    // there.
    QCOMPARE(rowAtKeyDown, (QList<int>{5, 6}));
    QCOMPARE(mods.at(1), Qt::KeyboardModifiers(Qt::ShiftModifier));
    QCOMPARE(Grid->currentRow(), 6);

    // The handler may move the cell itself, as the score does; the grid reports that.
    QSignalSpy spy(Grid.get(), &TStringGrid::SelectCell);
    connect(Grid.get(), &TStringGrid::KeyDown, this, [&](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return) {
            Grid->SetCurrentCell(2, 0);
        }
    });
    // The spy was created after the earlier moves, so its single report comes from the handler's
    // jump to row 0; Return adds none.
    QTest::keyClick(Grid.get(), Qt::Key_Return);
    QCOMPARE(Grid->currentRow(), 0);
    QCOMPARE(spy.count(), 1);
}

void tst_stringgrid::cellOutsideTheGridThrows() {
    // Valid columns are 0 to 2 and valid rows 0 to 17. The three calls try the first column and
    // the first row past the end, and a row below zero.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Grid->SetCellText(3, 0, "x"));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Grid->SetCellText(0, 18, "x"));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Grid->SetCurrentCell(2, -1));
}

void tst_stringgrid::focusMarksTheCurrentCell_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // The first and last rows are included because a frame drawn there could spill past the edge
    // of the grid, and the texts range from none to four digits.
    QTest::newRow("the name row, empty") << 0 << QString();
    QTest::newRow("a scored row") << 3 << QStringLiteral("9");
    QTest::newRow("the TOTAL row") << 17 << QStringLiteral("1355");
}

// A keyboard player sees where the keys go: the current cell looks clearly different
// while the grid has the focus, and only there.
void tst_stringgrid::focusMarksTheCurrentCell() {
    QFETCH(int, row);
    QFETCH(QString, text);
    Grid->SetCellText(2, row, text.toStdString());
    Grid->SetCurrentCell(2, row);
    // A widget has keyboard focus only while its window is active, so without this wait the
    // hasFocus check could fail on timing alone.
    QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == Grid.get(); }));
    Grid->setFocus();
    QVERIFY(Grid->hasFocus());
    const QRect cell = Grid->visualItemRect(Grid->item(row, 2));
    // Both pictures show the same cell, text and selection; only the focus differs, so every
    // changed pixel belongs to the focus mark.
    const QImage focused = Grid->viewport()->grab().toImage();
    Grid->clearFocus();
    QVERIFY(!Grid->hasFocus());
    const QImage unfocused = Grid->viewport()->grab().toImage();
    QCOMPARE(focused.size(), unfocused.size());

    // A two-pixel frame around a 50 x 23 cell changes some 250 pixels, each from the
    // selection's dark blue to white or back; a faint dotted line would change far fewer
    // and by little.
    int strong = 0;
    int outside = 0;
    // The picture is in device pixels, the cell rectangle in logical ones. At a ratio of 2, pixel
    // 260 maps back to 130, the left edge of column 2.
    const qreal ratio = focused.devicePixelRatio();
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const QColor a = focused.pixelColor(x, y);
            const QColor b = unfocused.pixelColor(x, y);
            // The sum over three channels runs from 0 to 765, so 300 asks for a change that is
            // plain to see.
            const int change = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                               std::abs(a.blue() - b.blue());
            if (change == 0) {
                continue;
            }
            if (!cell.contains(QPoint(int(x / ratio), int(y / ratio)))) {
                // Outside the cell even the slightest change counts. Inside it, changes below 300
                // are counted nowhere.
                ++outside;
            } else if (change >= 300) {
                ++strong;
            }
        }
    }
    // A full frame gives well over 150 pixels, which leaves room for grid lines and text; the
    // message prints the count when the check fails.
    QVERIFY2(strong >= 150, qPrintable(QString::number(strong)));
    QCOMPARE(outside, 0);
}

// What a screen reader hears on a cell of the Actual column, where the cursor always is.
QString SpokenName(TStringGrid &grid, int row) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&grid);
    QAccessibleInterface *cell = iface->tableInterface()->cellAt(row, 2);
    // The placeholder matches no expected name, so a cell without an interface fails the
    // comparison with a readable text.
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)");
}

void tst_stringgrid::spokenNamesFollowTheCard_data() {
    QTest::addColumn<TStage>("stage");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("fresh grid, name row") << TStage::Fresh << 0 << "Actual";
    QTest::newRow("set-up, name row") << TStage::SetUp << 0 << "Actual, Ann";
    QTest::newRow("set-up, free row") << TStage::SetUp << 4 << "Fours, max 20, free";
    QTest::newRow("set-up, upper sum before any score") << TStage::SetUp << 7 << "SUM, max 105";
    QTest::newRow("set-up, total before any score") << TStage::SetUp << 17 << "TOTAL, max 1355";
    QTest::newRow("scored, name row with the total")
        << TStage::Scored << 0 << "Actual, Ann, total 9";
    QTest::newRow("scored, row taken") << TStage::Scored << 3 << "Threes, 9";
    QTest::newRow("scored, row taken with 0") << TStage::Scored << 1 << "Ones, 0";
    QTest::newRow("scored, free row") << TStage::Scored << 15 << "Chance, max 30, free";
    QTest::newRow("scored, bonus") << TStage::Scored << 8 << "BONUS, 0";
    QTest::newRow("next player, name row") << TStage::NextPlayer << 0 << "Actual, Bob, total 0";
    QTest::newRow("next player, the other's row is free")
        << TStage::NextPlayer << 3 << "Threes, max 15, free";
    QTest::newRow("blanked, name row") << TStage::Blanked << 0 << "Actual";
    QTest::newRow("blanked, row free again") << TStage::Blanked << 3 << "Threes, max 15, free";
}

// Every write keeps the names in step with what the cells show.
void tst_stringgrid::spokenNamesFollowTheCard() {
    QFETCH(TStage, stage);
    QFETCH(int, row);
    QFETCH(QString, spoken);
    TScoreCard ann("Ann");
    TScoreCard bob("Bob");
    if (stage != TStage::Fresh) {
        ShowRowLabels(*Grid);
        ann.ShowMaxColumn(*Grid);
    }
    if (stage == TStage::Scored || stage == TStage::Blanked || stage == TStage::NextPlayer) {
        QVERIFY(ann.ScoreRow(3, {3, 3, 1, 3, 6}));
        QVERIFY(ann.ScoreRow(1, {2, 3, 4, 5, 6}));
        ann.ShowActualColumn(*Grid);
    }
    if (stage == TStage::Blanked || stage == TStage::NextPlayer) {
        ClearActualCells(*Grid);
    }
    if (stage == TStage::NextPlayer) {
        bob.ShowActualColumn(*Grid);
    }
    QCOMPARE(SpokenName(*Grid, row), spoken);
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_stringgrid)
#include "tst_stringgrid.moc"
