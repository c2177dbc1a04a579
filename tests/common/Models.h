// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "Controls.h"
#include "NameListModel.h"
#include "ScoreTableModel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QList>
#include <QListView>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

// The one way the tests read what a dialog or a grid holds: through the models its views
// show, found among the window's objects like any control, so that a test needs no reading
// accessors of the window. The dialogs' models are made with the dialog; their views only
// at its first showing.
namespace Models {

// The player dialog's list of names.
inline TNameListModel *NameList(const QObject &dialog) {
    return Controls::Find<TNameListModel>(dialog, QString());
}

// The selection over that list: the list view's own once it is built, the dialog's one over
// the list before that.
inline QItemSelectionModel *Selection(const QObject &dialog) {
    if (const QListView *view =
            Controls::Find<QListView>(dialog, QStringLiteral("lstCurrentPlayers"))) {
        return view->selectionModel();
    }
    const TNameListModel *names = NameList(dialog);
    return Controls::Find<QItemSelectionModel>(
        dialog, QString(),
        [names](QItemSelectionModel *each) { return names && each->model() == names; });
}

// The names listed, in list order, as stored.
inline std::vector<std::string> ListedNames(const QObject &dialog) {
    std::vector<std::string> names;
    if (const TNameListModel *list = NameList(dialog)) {
        for (int row = 0; row < list->rowCount(); ++row) {
            names.emplace_back(list->Name(row));
        }
    }
    return names;
}

// The rows of the selected names, in list order, each once.
inline QList<int> SelectedRows(const QObject &dialog) {
    QList<int> rows;
    if (const QItemSelectionModel *selection = Selection(dialog)) {
        for (const QItemSelectionRange &range : selection->selection()) {
            if (!range.isValid() || range.parent().isValid()) {
                continue;
            }
            for (int row = range.top(); row <= range.bottom(); ++row) {
                rows << row;
            }
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The high-score table's cells.
inline TScoreTableModel *ScoreTable(const QObject &dialog) {
    return Controls::Find<TScoreTableModel>(dialog, QString());
}

// The high-score table as the player sees it, row by row, each row its two cells: row 0 is
// the header row (empty cells where the table has no header), the model's rows follow.
inline QList<QStringList> TableRows(const QObject &dialog) {
    QList<QStringList> rows;
    const TScoreTableModel *table = ScoreTable(dialog);
    if (table == nullptr) {
        return rows;
    }
    rows << QStringList{table->headerData(0, Qt::Horizontal).toString(),
                        table->headerData(1, Qt::Horizontal).toString()};
    for (int r = 0; r < table->rowCount(); ++r) {
        rows << QStringList{table->index(r, 0).data().toString(),
                            table->index(r, 1).data().toString()};
    }
    return rows;
}

// A cell's text as a grid's model holds it, given as (column, row).
inline QString CellText(const QAbstractItemView &grid, int col, int row) {
    return grid.model()->index(row, col).data().toString();
}

} // namespace Models
