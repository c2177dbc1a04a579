// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ScoreTableModel.h"
#include "NameText.h"

#include <algorithm>
#include <utility>

// Holds the score table's contents for its view: Load goes through the roster into a fresh set of
// rows, Set swaps that set in whole, and data turns single cells into text when the view asks for
// them.
void TScoreRows::Load(const std::function<void()> &prepare) {
    Rows = std::make_unique<TPlayerRows>();
    Unread = false;
    // The row of a record that could not be read stays empty, below the rows read before
    // it.
    Rows->Load(prepare, [this] { Unread = true; });
}

int TScoreTableModel::rowCount(const QModelIndex &parent) const {
    // An empty Body still counts as one row, so a Size of 0 gives 1 while a Size of 5 gives 5.
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(Body.Size()));
}

int TScoreTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TScoreTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    std::string_view name;
    std::int32_t score = 0;
    // Row is asked only once IsRead has accepted the row; a refusal by either leaves both columns
    // blank instead of showing a score of 0.
    if (!Body.IsRead(row) || !Body.Row(row, name, score)) {
        return QString();
    }
    if (index.column() == 0) {
        return NameText::Shown(name);
    }
    return QString::number(score);
}

QVariant TScoreTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    if (!Header) {
        return QString();
    }
    return section == 0 ? QStringLiteral("Player") : QStringLiteral("High");
}

Qt::ItemFlags TScoreTableModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

void TScoreTableModel::Set(bool header, TScoreRows rows) {
    // Header and rows change together inside the reset, which makes attached views drop their
    // current index and selection.
    beginResetModel();
    Header = header;
    Body = std::move(rows);
    endResetModel();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 1);
}
