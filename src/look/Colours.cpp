// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Colours.h"

#include <QHash>
#include <QWidget>

namespace Colours {
namespace {

// Picks the roles whose disabled grey SetRole leaves alone. BrightText, ToolTipText and the link
// roles are not among them, so SetRole changes those in the disabled group as well.
bool IsTextRole(QPalette::ColorRole role) {
    switch (role) {
    case QPalette::WindowText:
    case QPalette::Text:
    case QPalette::ButtonText:
    case QPalette::HighlightedText:
    case QPalette::PlaceholderText:
        return true;
    default:
        return false;
    }
}

} // namespace

QPalette Palette(const QColor &background) {
    // Made once a background: a palette is some sixty colours to set, and the windows
    // ask for the same few backgrounds over and over while they are built.
    static QHash<QRgb, QPalette> made;
    // The key includes alpha, so two backgrounds that differ only in opacity get separate entries.
    // Callers receive a copy, and changing it leaves the stored palette as it was. The table has
    // no lock, so calls belong on the GUI thread.
    if (const auto found = made.constFind(background.rgba()); found != made.constEnd()) {
        return *found;
    }
    QPalette pal;
    const auto set = [&pal](QPalette::ColorRole role, const QColor &colour) {
        for (QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, role, colour);
        }
    };
    set(QPalette::Window, background);
    set(QPalette::WindowText, kWindowText);
    set(QPalette::Base, kWindow);
    set(QPalette::AlternateBase, QColor(245, 245, 245));
    set(QPalette::Text, kWindowText);
    set(QPalette::PlaceholderText, kGrayText);
    set(QPalette::Button, kButtonFace);
    set(QPalette::ButtonText, kWindowText);
    set(QPalette::BrightText, kWindow);
    set(QPalette::Light, QColor(255, 255, 255));
    set(QPalette::Midlight, QColor(227, 227, 227));
    set(QPalette::Mid, QColor(160, 160, 160));
    set(QPalette::Dark, QColor(128, 128, 128));
    set(QPalette::Shadow, QColor(64, 64, 64));
    set(QPalette::Highlight, kHighlight);
    set(QPalette::HighlightedText, kHighlightText);
    set(QPalette::Link, kBlue);
    set(QPalette::LinkVisited, QColor(128, 0, 128));
    set(QPalette::ToolTipBase, QColor(255, 255, 225));
    set(QPalette::ToolTipText, kWindowText);
    // Has to follow the calls above, which also write black into the disabled group; run earlier,
    // the grey would be overwritten. HighlightedText is not in this list and stays white when
    // disabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Disabled, role, kGrayText);
    }
    made.insert(background.rgba(), pal);
    return pal;
}

void Paint(QWidget &widget, const QColor &background) {
    widget.setPalette(Palette(background));
    // A plain child widget does not fill its own background by default, so the palette alone would
    // leave the parent showing through.
    widget.setAutoFillBackground(true);
}

void SetRole(QWidget &widget, QPalette::ColorRole role, const QColor &colour) {
    QPalette pal = widget.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // With WindowText and kBlue, the active and inactive groups turn blue while the disabled
        // group keeps the colour it had. With Window, all three groups change.
        if (group == QPalette::Disabled && IsTextRole(role)) {
            continue;
        }
        pal.setColor(group, role, colour);
    }
    widget.setPalette(pal);
}

} // namespace Colours
