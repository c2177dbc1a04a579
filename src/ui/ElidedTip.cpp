// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ElidedTip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

bool TElidedTipDelegate::IsElided(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (item.text.isEmpty()) {
        return false;
    }
    // The room the style gives the text: its part of the cell, less the margin it
    // keeps on either side when it draws the text.
    const QWidget *widget = item.widget;
    const QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return QFontMetrics(item.font).horizontalAdvance(item.text) > textRect.width() - 2 * margin;
}

bool TElidedTipDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event != nullptr && view != nullptr && event->type() == QEvent::ToolTip &&
        index.isValid() && IsElided(option, index)) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view,
                           option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
