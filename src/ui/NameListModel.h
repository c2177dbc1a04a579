// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "NameList.h"

#include <QAbstractListModel>

#include <string>
#include <string_view>
#include <vector>

// The player dialog's list of names: one row per name, each a name's stored bytes shown
// as its text (NameText), plain. The names lie in one compact buffer (TNameList), so that every
// operation stays linear in the roster and a large one costs little more memory than
// its names' bytes.
class TNameListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const TNameList &List() const { return Rows; }
    // The list itself, for a keep test that sets the rows' record hints; rows are
    // neither added nor removed through it.
    TNameList &ListForHints() { return Rows; }
    std::string_view Name(int row) const { return Rows.Name(static_cast<std::size_t>(row)); }
    // The first row that holds these stored bytes, or -1.
    int RowOf(std::string_view name) const;

    // A new last row; gives its number.
    int Append(std::string_view name);
    void AppendAll(TNameList &&names);
    // Removes the rows marked true (marks has one entry per row) in one pass.
    void RemoveMarked(const std::vector<bool> &marks);
    void Clear();

private:
    TNameList Rows;
};
