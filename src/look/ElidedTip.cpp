// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ElidedTip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

bool TElidedTipDelegate::IsCutShort(const QAbstractItemView &view,
                                    const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (item.text.isEmpty()) {
        return false;
    }
    // The room the style gives the text: its part of the cell, less the margin it
    // keeps on either side when it draws the text; the text starts at the left.
    const QWidget *widget = item.widget;
    const QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int room = textRect.width() - 2 * margin;
    const int needed = QFontMetrics(item.font).horizontalAdvance(item.text);
    if (needed > room) {
        return true;
    }
    // A list lays a long item out at its whole width and scrolls sideways instead: the
    // text is then cut by the edge of the view.
    const int left = textRect.left() + margin;
    return left < 0 || left + needed > view.viewport()->width();
}

bool TElidedTipDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event != nullptr && view != nullptr && event->type() == QEvent::ToolTip &&
        index.isValid() && IsCutShort(*view, option, index)) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view,
                           option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
