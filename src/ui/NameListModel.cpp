// Quintaro - a dice game. MIT licence, see LICENSE.
#include "NameListModel.h"
#include "NameText.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <utility>

// Presents the names in Rows to Qt views as a flat list, where a row number is the name's index in
// Rows and a valid parent has no children. The methods below that change Rows do it between a
// begin and an end call, so that attached views keep in step with it.
int TNameListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Rows.Size());
}

QVariant TNameListModel::data(const QModelIndex &index, int role) const {
    // The row is checked before the cast to an unsigned index, so an index past the end gives an
    // empty value.
    if (!index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= Rows.Size()) {
        return {};
    }
    const std::string_view name = Rows.Name(static_cast<std::size_t>(index.row()));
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

int TNameListModel::RowOf(std::string_view name) const {
    const std::size_t row = Rows.Find(name);
    // Find answers Size() for a name it does not have, which becomes -1 here.
    return row == Rows.Size() ? -1 : static_cast<int>(row);
}

int TNameListModel::Append(std::string_view name) {
    const int row = static_cast<int>(Rows.Size());
    beginInsertRows(QModelIndex(), row, row);
    Rows.Append(name);
    endInsertRows();
    return row;
}

void TNameListModel::AppendAll(TNameList &&names) {
    // With no names the last row below would come before the first, which is not a valid range to
    // insert.
    if (names.Empty()) {
        return;
    }
    const int first = static_cast<int>(Rows.Size());
    // The last row is inclusive: two names added to three rows give 3 to 4. The size is read here,
    // before names is moved from.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(names.Size()) - 1);
    Rows.Append(std::move(names));
    endInsertRows();
}

// One reset instead of a removal per block of rows: the views and the selection model
// would otherwise do work in the number of blocks for each block.
void TNameListModel::RemoveMarked(const std::vector<bool> &marks) {
    // With nothing marked there is no reset, which would cost the views their selection and
    // current row.
    if (std::find(marks.begin(), marks.end(), true) == marks.end()) {
        return;
    }
    beginResetModel();
    Rows.RemoveMarked(marks);
    endResetModel();
}

void TNameListModel::Clear() {
    if (Rows.Empty()) {
        return;
    }
    beginResetModel();
    Rows.Clear();
    endResetModel();
}
