// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QListView>

// A list of rows of one fixed height, one column, top to bottom, no wrapping: where a
// row stands follows from its number, so the view keeps no per-row layout. QListView
// lays every row out again whenever a row is added or the list is reset, and keeps two
// numbers a row for it; with millions of players that is a stall of half a second after
// each "Add Name To List" and megabytes held while the dialog lives. This view answers
// its geometry (visual rectangles, hit tests, scrolling, keyboard moves, selection by
// rectangle, painting) from the row height instead; everything else is QListView's.
class TUniformListView : public QListView {
    Q_OBJECT
public:
    TUniformListView(int rowHeight, QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;
    void selectAll() override;

protected:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void paintEvent(QPaintEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void updateGeometries() override;

private:
    int Rows() const;
    // The rows that rect (in the viewport, reaching beyond it as far as it likes) touches,
    // clipped to the list; first > last when none.
    void RowsIn(const QRect &rect, int &first, int &last) const;

    int RowHeight;
};
