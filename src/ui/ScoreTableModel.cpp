// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ScoreTableModel.h"
#include "NameText.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

// Packs the score rows end to end and turns them into cell texts on request. Append extends one
// byte buffer and records where each name ends, and data() reads a row back through those offsets.
// Set swaps in a whole new body inside a model reset, so a view never keeps indexes into the old
// rows.
void TScoreRows::Reserve(std::size_t rows, std::size_t bytes) {
    Chars.reserve(bytes);
    Ends.reserve(rows);
    Scores.reserve(rows);
}

void TScoreRows::Append(std::string_view name, std::int32_t score) {
    // Checked before anything is stored, so every end offset fits in 32 bits and a refused name
    // leaves the rows as they were.
    if (Chars.size() + name.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too many players to list");
    }
    Chars.insert(Chars.end(), name.begin(), name.end());
    // Taken after the insert: "Ann" then "Bo" gives ends 3 and 5, so the second name is bytes 3
    // and 4.
    Ends.push_back(static_cast<std::uint32_t>(Chars.size()));
    Scores.push_back(score);
}

int TScoreTableModel::rowCount(const QModelIndex &parent) const {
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
    // An empty body still counts as one row, and an unread record has no offsets or score; both
    // must stop here, before Name or Score index the vectors.
    if (!Body.IsRead(row)) {
        return QString();
    }
    if (index.column() == 0) {
        return NameText::Shown(Body.Name(row));
    }
    return QString::number(Body.Score(row));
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
    beginResetModel();
    Header = header;
    Body = std::move(rows);
    endResetModel();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 1);
}
