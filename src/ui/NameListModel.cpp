// Quintaro - a dice game. MIT licence, see LICENSE.
#include "NameListModel.h"
#include "NameText.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <utility>

int TNameListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

QVariant TNameListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= Rows.size()) {
        return {};
    }
    const std::string &name = Rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return NameText::Shown(name);
    default:
        return {};
    }
}

Qt::ItemFlags TNameListModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

bool TNameListModel::Contains(const std::string &name) const {
    return std::find(Rows.begin(), Rows.end(), name) != Rows.end();
}

int TNameListModel::RowOf(std::string_view name) const {
    const auto found = std::find(Rows.begin(), Rows.end(), name);
    return found == Rows.end() ? -1 : static_cast<int>(found - Rows.begin());
}

void TNameListModel::Append(std::string name) {
    const int row = static_cast<int>(Rows.size());
    beginInsertRows(QModelIndex(), row, row);
    Rows.push_back(std::move(name));
    endInsertRows();
}

void TNameListModel::AppendAll(std::vector<std::string> names) {
    if (names.empty()) {
        return;
    }
    const int first = static_cast<int>(Rows.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(names.size()) - 1);
    if (Rows.empty()) {
        Rows = std::move(names);
    } else {
        Rows.insert(Rows.end(), std::make_move_iterator(names.begin()),
                    std::make_move_iterator(names.end()));
    }
    endInsertRows();
}

// One reset instead of a removal per block of rows: the views and the selection model
// would otherwise do work in the number of blocks for each block.
void TNameListModel::RemoveMarked(const std::vector<bool> &marks) {
    if (std::find(marks.begin(), marks.end(), true) == marks.end()) {
        return;
    }
    beginResetModel();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        if (i >= marks.size() || !marks[i]) {
            if (kept != i) {
                Rows[kept] = std::move(Rows[i]);
            }
            ++kept;
        }
    }
    Rows.resize(kept);
    endResetModel();
}

void TNameListModel::Clear() {
    if (Rows.empty()) {
        return;
    }
    beginResetModel();
    Rows.clear();
    Rows.shrink_to_fit();
    endResetModel();
}
