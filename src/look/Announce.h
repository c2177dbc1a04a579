// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

class QString;
class QWidget;

// News for a screen reader that no focus change carries: a roll's dice, a score, whose
// turn it is, what a button did. A reader speaks what takes the focus, and of what
// changes under it only what reaches it whole: Qt's name and description changes reach
// it as the object instead of the new text and are dropped, a changed table cell is
// ignored by its role, and a notification that is shown is dropped when the reader is
// behind with the window's other events. What it never drops is the focus. So each
// window that has news gets a status line of its own, one pixel large and drawn as
// nothing, holding a few notes that are not widgets; each piece of news is the next
// note, given the text and announced as the focus. A note inside a status line is read
// without its role, and a reader reads a note only when it gets to the event, so each
// keeps its text until several later ones have been told. The keyboard focus does not
// move. Of focus events that come close together a reader speaks only the last, so the
// news is told once the handler that has it is done, after its own focus changes.
namespace Announce {

// Says text through the screen reader from the window that holds from. Nothing when no
// assistive technology is listening.
void Say(QWidget &from, const QString &text);

// Says text as Say does, once, right after control next takes the keyboard focus: news
// that belongs with a control a window gives the focus as it comes up, and that would
// otherwise be told before the reader hears the focus arrive.
void SayOnNextFocus(QWidget &control, const QString &text);

} // namespace Announce
