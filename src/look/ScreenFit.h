// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps windows on small screens. Each window has a designed place (the top left of its
// frame); it stands there when its frame fits inside the available area of its screen,
// and is otherwise moved inside, as close to the designed place as it can be. A window
// whose frame is larger than the area is made smaller, down to its minimum size.
namespace ScreenFit {

// The top left at which a frame of the given size stands nearest to the designed place
// while lying inside the available area; a frame larger than the area keeps its top
// left corner inside it.
QPoint Fit(const QPoint &designed, const QSize &frame, const QRect &available);

// The frame the windows are laid out for: 4 pixels on each side and a 23-pixel caption.
inline constexpr int kFrameSide = 4;
inline constexpr int kCaptionHeight = 23;

// The frame's size of a top-level window: the real one once the window manager has
// framed it, before that the client size with the frame the layout allows for.
QSize FrameSize(const QWidget &window);

// Moves the window to its designed place fitted to its screen (and, on a screen too small
// for it, shrinks it towards its minimum size) now and when it is first
// shown; each later time the program shows it, it stays where it stood, moved back inside
// the screen if it no longer fits (the screen or the window manager's frame may have
// changed in between).
void Keep(QWidget &window, const QPoint &designed);

} // namespace ScreenFit
