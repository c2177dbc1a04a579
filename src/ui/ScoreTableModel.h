// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The high-score table's cells: two columns, a header row ("Player", "High") given as
// the horizontal header so that it stays in view however the table scrolls, and one
// row per record below it. A row added for a record that could not be read stays empty.
class TScoreTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // A record's name as stored (shown as its text, NameText) and its high score; the text is
    // made only when a cell is drawn, so a large roster costs little memory.
    struct TRow {
        std::string Name;
        std::int32_t Score = 0;
        bool Read = false; // false: the row added for a record that could not be read
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool HasHeader() const { return Header; }
    const std::vector<TRow> &Rows() const { return Body; }

    // Replaces every cell at once: with or without the header's texts, and the rows
    // below it (at least one, as the grid always has a row below its header).
    void Set(bool header, std::vector<TRow> rows);

private:
    bool Header = false;
    std::vector<TRow> Body = std::vector<TRow>(1);
};
