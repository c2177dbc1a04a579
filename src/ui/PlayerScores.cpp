// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerScores.h"
#include "Announce.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "DialogLook.h"
#include "ElidedTip.h"
#include "ErrorBox.h"
#include "PlayerFile.h"
#include "RecordFile.h"
#include "ScoreTableModel.h"

#include <QHeaderView>
#include <QHideEvent>
#include <QShowEvent>
#include <QTableView>

#include <utility>

namespace {

constexpr int kDefaultColWidth = 64;
constexpr int kNameColWidth = 100;
constexpr int kRowHeight = 24;

} // namespace

TfrmPlayerScores::TfrmPlayerScores(QWidget *parent)
    : TFixedDialog(parent, QStringLiteral("frmPlayerScores"), QStringLiteral("Player Scores"), 186,
                   309),
      Cells(new TScoreTableModel(this)), NameColumnWidth(kDefaultColWidth) {
    FormCreate();
}

void TfrmPlayerScores::MakeControls() {
    sgScores = new QTableView(this);
    sgScores->setObjectName(QStringLiteral("sgScores"));
    sgScores->setGeometry(8, 8, 169, 289);
    sgScores->setAccessibleName(QStringLiteral("High scores"));
    sgScores->setAccessibleDescription(
        QStringLiteral("Every player in the roster with their high score."));
    DialogLook::PaintField(*sgScores, Colours::kMoneyGreen);
    QFont gridFont = DialogLook::Font(13);
    gridFont.setBold(true);
    sgScores->setFont(gridFont);

    // The header row is the table's own header: it stays at the top while the records
    // scroll under it.
    QHeaderView *header = sgScores->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(kDefaultColWidth);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(kRowHeight);
    sgScores->setVerticalHeader(RowHeader());

    sgScores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgScores->setSelectionMode(QAbstractItemView::SingleSelection);
    sgScores->setShowGrid(true);
    sgScores->setWordWrap(false);
    sgScores->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sgScores->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A name too long for its column shows whole as a tooltip.
    sgScores->setItemDelegate(new TElidedTipDelegate(sgScores));
    sgScores->setModel(Cells);
    ApplyColumnWidths();
}

// The grid's row header: hidden, every row 24 pixels high.
QHeaderView *TfrmPlayerScores::RowHeader() {
    auto *rows = new QHeaderView(Qt::Vertical, sgScores);
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    return rows;
}

void TfrmPlayerScores::ApplyColumnWidths() {
    if (sgScores != nullptr) {
        sgScores->setColumnWidth(0, NameColumnWidth);
        sgScores->setColumnWidth(1, kDefaultColWidth);
    }
}

// At creation the roster is only opened, as the table's filling would begin, so that a
// roster that cannot be opened is reported at start-up: the grid gets its header, and
// its rows wait for the table to be shown. They are held only while it is on show.
void TfrmPlayerScores::FormCreate() {
    Fill(false);
}

// Fills the grid from the roster as it stands. Each filling starts from the grid as
// designed (2 x 2, empty, no header), so a roster that cannot be opened shows nothing
// stale, and a failed read leaves the rows read before it and the empty row it was to
// fill. The roster is gone through once and handed to the table in one go, before any
// error is shown; the cells are read from it only as they are drawn.
void TfrmPlayerScores::Fill(bool withRows) {
    NameColumnWidth = kDefaultColWidth;
    ErrorBox::Guard([this, withRows] {
        const TBusyCursor busy;
        bool header = false;
        TScoreRows rows;
        const auto prepare = [&] {
            header = true;
            NameColumnWidth = kNameColWidth;
        };
        const auto commit = [&] {
            Cells->Set(header, std::move(rows));
            ApplyColumnWidths();
        };
        try {
            if (!withRows) {
                TRecordFile roster;
                roster.Bind(kRosterFileName);
                roster.Open();
                roster.Seek(0);
                prepare();
                roster.Close();
            } else {
                rows.Load(prepare);
            }
        } catch (...) {
            commit();
            throw;
        }
        commit();
    });
}

// The table lists the roster as it stands each time it is shown, not as it stood at
// start-up.
void TfrmPlayerScores::showEvent(QShowEvent *e) {
    if (!e->spontaneous()) {
        Fill(true);
    }
    TFixedDialog::showEvent(e);
    // A reader hears the table as it takes the focus, but not the row its cursor is on
    // until the cursor moves: the row it starts on is told with the table's name, once
    // the table has the focus.
    if (!e->spontaneous() && sgScores != nullptr) {
        QModelIndex at = sgScores->currentIndex();
        if (!at.isValid()) {
            at = Cells->index(0, 0);
        }
        QString name;
        QString high;
        {
            // The row is read from the roster, as every row is when it is first drawn.
            const TBusyCursor busy;
            name = Cells->data(Cells->index(at.row(), 0), Qt::DisplayRole).toString();
            high = Cells->data(Cells->index(at.row(), 1), Qt::DisplayRole).toString();
        }
        Announce::SayOnNextFocus(
            *sgScores,
            name.isEmpty()
                ? sgScores->accessibleName() + QStringLiteral(", none")
                : QStringLiteral("%1, %2, %3").arg(sgScores->accessibleName(), name, high));
    }
}

// Hidden, the table gives its rows back, and the grid the header that keeps a size for
// every row (emptied, it would keep its memory); the next showing reads the roster anew.
void TfrmPlayerScores::hideEvent(QHideEvent *e) {
    if (!e->spontaneous()) {
        Cells->Set(Cells->HasHeader(), TScoreRows());
        if (sgScores != nullptr) {
            sgScores->setVerticalHeader(RowHeader());
        }
    }
    TFixedDialog::hideEvent(e);
}
