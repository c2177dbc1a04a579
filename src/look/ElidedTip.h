// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QStyledItemDelegate>

// Draws items as the standard delegate does; when an item's text does not show whole,
// cut short with "…" to fit its cell or running past the edge of the view, resting the
// mouse on it shows the whole text as a tooltip. Items that show whole leave the tooltip
// to the view, which shows its own hint, if any.
class TElidedTipDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // True when the item's text, drawn in option's cell of view, does not show whole.
    bool IsCutShort(const QAbstractItemView &view, const QStyleOptionViewItem &option,
                    const QModelIndex &index) const;
};
