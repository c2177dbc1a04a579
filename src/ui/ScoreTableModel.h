// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The rows of the high-score table, held compactly: every name's bytes after each other
// in one buffer, the end of each name and each high score. The last row may be one added
// for a record that could not be read, which stays empty.
class TScoreRows {
public:
    std::size_t Size() const { return Ends.size() + (Unread ? 1 : 0); }
    // Row row has a record (not the row of a failed read).
    bool IsRead(std::size_t row) const { return row < Ends.size(); }
    std::string_view Name(std::size_t row) const {
        const std::uint32_t begin = row == 0 ? 0 : Ends[row - 1];
        return std::string_view(Chars.data() + begin, Ends[row] - begin);
    }
    std::int32_t Score(std::size_t row) const { return Scores[row]; }

    void Reserve(std::size_t rows, std::size_t bytes);
    // Raises std::length_error when the names would pass 4 GiB.
    void Append(std::string_view name, std::int32_t score);
    void AppendUnread() { Unread = true; }

private:
    std::vector<char> Chars;
    std::vector<std::uint32_t> Ends;
    std::vector<std::int32_t> Scores;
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
