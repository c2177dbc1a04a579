// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerScores.h"
#include "DialogLook.h"
#include "ErrorBox.h"
#include "PlayerFile.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTableWidget>

#include <string>

namespace {

constexpr int kDefaultColWidth = 64;
constexpr int kNameColWidth = 100;
constexpr int kRowHeight = 24;

QTableWidgetItem *MakeCell(const QString &text) {
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return cell;
}

// The header row looks and behaves like a fixed row: button face, never selected.
QTableWidgetItem *MakeHeaderCell(const QTableWidget *grid, const QString &text) {
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled);
    cell->setBackground(grid->palette().color(QPalette::Button));
    return cell;
}

} // namespace

TfrmPlayerScores::TfrmPlayerScores(QWidget *parent)
    : QDialog(parent, DialogLook::kFixedDialogFlags) {
    DialogLook::SetUp(*this, QStringLiteral("frmPlayerScores"), QStringLiteral("Player Scores"),
                      186, 309);

    sgScores = new QTableWidget(this);
    sgScores->setObjectName(QStringLiteral("sgScores"));
    sgScores->setGeometry(8, 8, 169, 289);
    sgScores->setAccessibleName(QStringLiteral("High scores"));
    sgScores->setAccessibleDescription(
        QStringLiteral("Every player in the roster with their high score."));
    QPalette gridPal = sgScores->palette();
    gridPal.setColor(QPalette::Base, DialogLook::kMoneyGreen);
    sgScores->setPalette(gridPal);
    QFont gridFont = DialogLook::Font(13);
    gridFont.setBold(true);
    sgScores->setFont(gridFont);
    sgScores->horizontalHeader()->hide();
    sgScores->verticalHeader()->hide();
    sgScores->horizontalHeader()->setMinimumSectionSize(1);
    sgScores->verticalHeader()->setMinimumSectionSize(1);
    sgScores->horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
    sgScores->verticalHeader()->setDefaultSectionSize(kRowHeight);
    sgScores->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgScores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgScores->setSelectionMode(QAbstractItemView::SingleSelection);
    sgScores->setShowGrid(true);
    sgScores->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sgScores->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sgScores->setColumnCount(2);
    sgScores->setRowCount(2);

    FormCreate();
}

// Fills the grid from the roster as it stands. Each filling starts from the grid as
// designed (2 x 2, empty, no header), so a roster that cannot be opened shows nothing
// stale, and a failed read leaves the rows read before it and the empty row it was to fill.
void TfrmPlayerScores::FormCreate() {
    sgScores->clearContents();
    sgScores->setRowCount(2);
    sgScores->setColumnWidth(0, kDefaultColWidth);
    ErrorBox::Guard([this] {
        int row = 0;
        ReadPlayerRecs(
            [this] {
                sgScores->setRowCount(2);
                sgScores->setColumnWidth(0, kNameColWidth);
                sgScores->setItem(0, 0, MakeHeaderCell(sgScores, QStringLiteral("Player")));
                sgScores->setItem(0, 1, MakeHeaderCell(sgScores, QStringLiteral("High")));
            },
            [this, &row](const std::string &name, std::int32_t highScore) {
                sgScores->setItem(row, 0,
                                  MakeCell(QString::fromLatin1(
                                      name.data(), static_cast<qsizetype>(name.size()))));
                sgScores->setItem(row, 1, MakeCell(QString::number(highScore)));
            },
            // The row is added before its record is read, so a read that fails leaves
            // it there, empty, below the rows read before it.
            [this, &row] {
                ++row;
                sgScores->setRowCount(row + 1);
            });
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
