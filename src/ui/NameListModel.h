// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QAbstractListModel>

#include <string>
#include <string_view>
#include <vector>

// The player dialog's list of names: one row per name, each a name's stored bytes shown
// as its text (NameText), plain. A flat vector under a view keeps every operation
// linear in the roster, however many names it holds.
class TNameListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const std::vector<std::string> &Names() const { return Rows; }
    bool Contains(const std::string &name) const;
    // The first row that holds these stored bytes, or -1.
    int RowOf(std::string_view name) const;

    void Append(std::string name);
    void AppendAll(std::vector<std::string> names);
    // Removes the rows marked true (marks has one entry per row) in one pass.
    void RemoveMarked(const std::vector<bool> &marks);
    void Clear();

private:
    std::vector<std::string> Rows;
};
