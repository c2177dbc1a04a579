// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

// Contrast as accessibility checks measure it (WCAG 2): the relative luminance of the
// linearised channels, and the ratio of the lighter to the darker plus 0.05 each. Every
// text a window draws is found by walking its visible widgets, and measured in a grab of
// the window: the most common colour of the text's box is its background, the colour
// farthest from it is the text.
namespace Contrast {

inline double Channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double Luminance(const QColor &colour) {
    return 0.2126 * Channel(colour.red()) + 0.7152 * Channel(colour.green()) +
           0.0722 * Channel(colour.blue());
}

inline double Ratio(const QColor &a, const QColor &b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline int DistanceSquared(QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

struct TColours {
    QColor Background;
    QColor Text;
};

// The background and the text colour in a box of the image that holds one text with a
// little room around it. The background is the most common colour on the box's edge,
// where the glyphs do not reach: counted over the whole box, bold text on a gradient
// (a header's) outnumbers each of the gradient's shades. The text is the colour
// farthest from the background anywhere in the box. A box of one colour gives the
// background twice: ratio 1.
inline TColours BoxColours(const QImage &image, const QRect &box) {
    const QRect inside = box & image.rect();
    QHash<QRgb, int> edge;
    QRgb background = 0xff000000u;
    int most = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (y != inside.top() && y != inside.bottom() && x != inside.left() &&
                x != inside.right()) {
                continue;
            }
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            if (++edge[pixel] > most) {
                most = edge[pixel];
                background = pixel;
            }
        }
    }
    QRgb text = background;
    int farthest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            const int d = DistanceSquared(pixel, background);
            if (d > farthest) {
                farthest = d;
                text = pixel;
            }
        }
    }
    return {QColor::fromRgb(background), QColor::fromRgb(text)};
}

// One text of a window: where it is drawn (window coordinates), what it says, and
// whether its control is enabled (disabled text is owed legibility, not full contrast).
struct TText {
    QString What;
    QRect Box;
    bool Enabled = true;
};

struct TMeasured {
    TText Text;
    TColours Colours;
    double Ratio = 1.0;
};

namespace Detail {

inline QString Plain(QString text) {
    // Mnemonic marks are not drawn.
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The box the text takes when laid out in the area with that alignment, one pixel
// wider each way for antialiasing, kept inside the area.
inline QRect TextBox(const QFontMetrics &metrics, const QRect &area, int flags,
                     const QString &text) {
    const QRect laid = metrics.boundingRect(area, flags, text);
    return laid.adjusted(-1, -1, 1, 1) & area;
}

inline QString Name(const QWidget &widget) {
    return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                         : widget.objectName();
}

inline QString Describe(const QWidget &widget, const QString &text) {
    return Name(widget) + QStringLiteral(" \"") + text + QLatin1Char('"');
}

inline void ItemTexts(const QAbstractItemView &view, const QWidget &window, const QString &owner,
                      std::vector<TText> &texts) {
    const QAbstractItemModel *model = view.model();
    if (!model) {
        return;
    }
    const QWidget *viewport = view.viewport();
    const QPoint origin = viewport->mapTo(&window, QPoint(0, 0));
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int col = 0; col < model->columnCount(); ++col) {
            const QModelIndex index = model->index(row, col);
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = view.visualRect(index) & viewport->rect();
            if (text.isEmpty() || cell.width() < 3 || cell.height() < 3) {
                continue;
            }
            QFont font = view.font();
            const QVariant itemFont = index.data(Qt::FontRole);
            if (itemFont.isValid()) {
                font = itemFont.value<QFont>();
            }
            const QVariant align = index.data(Qt::TextAlignmentRole);
            const int flags =
                align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
            // Inside the cell's own edges, which a grid draws its lines over.
            const QRect inner = cell.adjusted(1, 1, -1, -1);
            const QRect box =
                TextBox(QFontMetrics(font), inner.adjusted(margin - 1, 0, -(margin - 1), 0),
                        flags | Qt::TextSingleLine, text) &
                inner;
            const bool selected = view.selectionModel() && view.selectionModel()->isSelected(index);
            texts.push_back({owner + QStringLiteral(" cell (%1, %2)%3 \"%4\"")
                                         .arg(col)
                                         .arg(row)
                                         .arg(selected ? QStringLiteral(" selected") : QString())
                                         .arg(text),
                             box.translated(origin), view.isEnabled()});
        }
    }
}

// A header's sections: their texts come from the model's header data.
inline void HeaderTexts(const QHeaderView &header, const QWidget &window,
                        std::vector<TText> &texts) {
    const QAbstractItemModel *model = header.model();
    if (!model) {
        return;
    }
    const QWidget *viewport = header.viewport();
    const QPoint origin = viewport->mapTo(&window, QPoint(0, 0));
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const Qt::Orientation orientation = header.orientation();
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section)) {
            continue;
        }
        const QString text = model->headerData(section, orientation, Qt::DisplayRole).toString();
        const int at = header.sectionViewportPosition(section);
        const int size = header.sectionSize(section);
        const QRect area = (orientation == Qt::Horizontal ? QRect(at, 0, size, viewport->height())
                                                          : QRect(0, at, viewport->width(), size)) &
                           viewport->rect();
        if (text.isEmpty() || area.width() < 3 || area.height() < 3) {
            continue;
        }
        const QVariant align = model->headerData(section, orientation, Qt::TextAlignmentRole);
        const int flags = align.isValid() ? align.toInt() : int(header.defaultAlignment());
        const QRect inner = area.adjusted(1, 1, -1, -1);
        const QRect box = TextBox(header.fontMetrics(), inner.adjusted(margin, 0, -margin, 0),
                                  flags | Qt::TextSingleLine, text) &
                          inner;
        texts.push_back(
            {Name(header) + QStringLiteral(" header section %1 \"%2\"").arg(section).arg(text),
             box.translated(origin), header.isEnabled()});
    }
}

} // namespace Detail

// Every text the window shows now, in window coordinates.
inline std::vector<TText> Texts(const QWidget &window) {
    std::vector<TText> texts;
    const auto children = window.findChildren<QWidget *>();
    for (const QWidget *widget : children) {
        if (!widget->isVisible() || widget->window() != &window) {
            continue;
        }
        const QPoint origin = widget->mapTo(&window, QPoint(0, 0));
        const QFontMetrics metrics = widget->fontMetrics();
        const bool enabled = widget->isEnabled();
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) {
                continue;
            }
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect box = Detail::TextBox(metrics, label->contentsRect(), flags, label->text());
            texts.push_back(
                {Detail::Describe(*label, label->text()), box.translated(origin), enabled});
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            const QString text = Detail::Plain(button->text());
            if (text.isEmpty() || qobject_cast<const QToolButton *>(button)) {
                continue;
            }
            const QRect box = Detail::TextBox(metrics, button->rect().adjusted(2, 2, -2, -2),
                                              Qt::AlignCenter | Qt::TextSingleLine, text);
            texts.push_back({Detail::Describe(*button, text), box.translated(origin), enabled});
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
            if (edit->text().isEmpty()) {
                continue;
            }
            const QRect inner = edit->rect().adjusted(3, 3, -3, -3);
            const QRect box(inner.left(), inner.top(),
                            std::min(inner.width(), metrics.horizontalAdvance(edit->text()) + 4),
                            inner.height());
            texts.push_back(
                {Detail::Describe(*edit, edit->text()), box.translated(origin), enabled});
        } else if (const auto *header = qobject_cast<const QHeaderView *>(widget)) {
            Detail::HeaderTexts(*header, window, texts);
        } else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
            Detail::ItemTexts(*view, window, Detail::Name(*view), texts);
        } else if (const auto *menu = qobject_cast<const QMenuBar *>(widget)) {
            for (QAction *action : menu->actions()) {
                const QString text = Detail::Plain(action->text());
                if (!action->isVisible() || text.isEmpty()) {
                    continue;
                }
                const QRect area = menu->actionGeometry(action);
                const QRect box =
                    Detail::TextBox(metrics, area, Qt::AlignCenter | Qt::TextSingleLine, text);
                texts.push_back({QStringLiteral("menu \"") + text + QLatin1Char('"'),
                                 box.translated(origin), enabled && action->isEnabled()});
            }
        }
    }
    return texts;
}

// Every text of the window measured in one grab of it.
inline std::vector<TMeasured> Measure(QWidget &window) {
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A grab is made at the screen's pixel ratio; the boxes are in logical pixels.
    const qreal scale = image.devicePixelRatio();
    std::vector<TMeasured> measured;
    for (const TText &text : Texts(window)) {
        const QRect box(QPoint(qRound(text.Box.left() * scale), qRound(text.Box.top() * scale)),
                        QSize(qRound(text.Box.width() * scale), qRound(text.Box.height() * scale)));
        const TColours colours = BoxColours(image, box);
        measured.push_back({text, colours, Ratio(colours.Background, colours.Text)});
    }
    return measured;
}

} // namespace Contrast
