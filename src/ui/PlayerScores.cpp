// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerScores.h"
#include "Colours.h"
#include "DialogLook.h"
#include "ErrorBox.h"
#include "PlayerFile.h"
#include "ScoreTableModel.h"

#include <QHeaderView>
#include <QKeyEvent>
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
    : QDialog(parent, DialogLook::kFixedDialogFlags), Cells(new TScoreTableModel(this)),
      NameColumnWidth(kDefaultColWidth) {
    DialogLook::SetUp(*this, QStringLiteral("frmPlayerScores"), QStringLiteral("Player Scores"),
                      186, 309);
    FormCreate();
}

void TfrmPlayerScores::BuildControls() {
    if (sgScores != nullptr) {
        return;
    }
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
    sgScores->setModel(Cells);
    ApplyColumnWidths();
}

void TfrmPlayerScores::ApplyColumnWidths() {
    if (sgScores != nullptr) {
        sgScores->setColumnWidth(0, NameColumnWidth);
        sgScores->setColumnWidth(1, kDefaultColWidth);
    }
}

void TfrmPlayerScores::setVisible(bool visible) {
    if (visible) {
        BuildControls();
    }
    QDialog::setVisible(visible);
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
        std::vector<TScoreTableModel::TRow> rows;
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
                    rows.push_back({name, highScore, true});
                },
                // The row of a record that could not be read stays empty, below the
                // rows read before it.
                [&] { rows.emplace_back(); });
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
    QDialog::showEvent(e);
}

// The dialog has no buttons; only the close box closes it, Escape does not.
void TfrmPlayerScores::keyPressEvent(QKeyEvent *e) {
    if (e->matches(QKeySequence::Cancel)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
