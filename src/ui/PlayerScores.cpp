// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerScores.h"
#include "Colours.h"
#include "DialogLook.h"
#include "ElidedTip.h"
#include "ErrorBox.h"
#include "PlayerFile.h"
#include "ScoreTableModel.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableView>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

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
    QHeaderView *rows = sgScores->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);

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

void TfrmPlayerScores::ApplyColumnWidths() {
    if (sgScores != nullptr) {
        sgScores->setColumnWidth(0, NameColumnWidth);
        sgScores->setColumnWidth(1, kDefaultColWidth);
    }
}

int TfrmPlayerScores::RowCount() const {
    return Cells->rowCount() + 1;
}

QString TfrmPlayerScores::Cell(int column, int row) const {
    if (row == 0) {
        return Cells->headerData(column, Qt::Horizontal).toString();
    }
    return Cells->index(row - 1, column).data().toString();
}

int TfrmPlayerScores::ColumnWidth(int column) const {
    return column == 0 ? NameColumnWidth : kDefaultColWidth;
}

// Fills the grid from the roster as it stands. Each filling starts from the grid as
// designed (2 x 2, empty, no header), so a roster that cannot be opened shows nothing
// stale, and a failed read leaves the rows read before it and the empty row it was to
// fill. The cells are collected first and handed to the table in one go, so the cost is
// linear in the records; that happens before any error is shown.
void TfrmPlayerScores::FormCreate() {
    NameColumnWidth = kDefaultColWidth;
    ErrorBox::Guard([this] {
        bool header = false;
        std::vector<TScoreTableModel::TRow> rows(1);
        std::size_t row = 0;
        const auto commit = [&] {
            Cells->Set(header, std::move(rows));
            ApplyColumnWidths();
        };
        try {
            ReadPlayerRecs(
                [&] {
                    header = true;
                    NameColumnWidth = kNameColWidth;
                },
                [&](const std::string &name, std::int32_t highScore) {
                    rows[row - 1] = {name, highScore, true};
                },
                // The row is added before its record is read, so a read that fails
                // leaves it there, empty, below the rows read before it.
                [&] {
                    ++row;
                    if (rows.size() < row) {
                        rows.resize(row);
                    }
                });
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
        FormCreate();
    }
    TFixedDialog::showEvent(e);
}
