// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "PlayerFile.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

// The rows of the high-score table: the roster's players, read from the roster as they
// are drawn (nothing is held for a row), and after them, when a record could not be
// read, one row for it, which stays empty.
class TScoreRows {
public:
    std::size_t Size() const { return Players() + (Unread ? 1 : 0); }
    // Row row has a record (not the row of a failed read).
    bool IsRead(std::size_t row) const { return row < Players(); }
    // Row row's cells; false when its record cannot be read now.
    bool Row(std::size_t row, std::string_view &name, std::int32_t &score) const {
        return Rows && Rows->Row(row, name, score);
    }

    // Reads the roster through, as TPlayerRows::Load (which see).
    void Load(const std::function<void()> &prepare);

private:
    std::size_t Players() const { return Rows ? Rows->Size() : 0; }

    // Reading a row moves the roster's read-ahead, which is no change of the rows.
    std::unique_ptr<TPlayerRows> Rows;
    bool Unread = false;
};

// The high-score table's cells: two columns, a header row ("Player", "High") given as
// the horizontal header so that it stays in view however the table scrolls, and one
// row per record below it (at least one, as the grid always has a row below its header).
class TScoreTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool HasHeader() const { return Header; }

    // Replaces every cell at once: with or without the header's texts, and the rows
    // below it. The text of a cell is made only when it is drawn.
    void Set(bool header, TScoreRows rows);

private:
    bool Header = false;
    TScoreRows Body;
};
