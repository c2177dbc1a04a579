// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ScoreTableModel.h"
#include "NameText.h"

#include <cstddef>
#include <utility>

int TScoreTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Body.size());
}

int TScoreTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TScoreTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= Body.size() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    const TRow &row = Body[static_cast<std::size_t>(index.row())];
    if (!row.Read) {
        return QString();
    }
    return index.column() == 0 ? NameText::Shown(row.Name) : QString::number(row.Score);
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

void TScoreTableModel::Set(bool header, std::vector<TRow> rows) {
    if (rows.empty()) {
        rows.resize(1);
    }
    beginResetModel();
    Header = header;
    Body = std::move(rows);
    endResetModel();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 1);
}
