// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <type_traits>

// The application's standard error box and the net under every event handler: an
// error raised inside a handler ends that handler, is shown here, and the game goes on
// with the next event. No exception ever crosses Qt's event loop.
namespace ErrorBox {

// The application's title: the executable's file name up to its first full stop, every
// letter after the first in lower case; the first keeps its case ("QUINTARO.bin" gives
// "Quintaro", "quintaro" gives "quintaro").
QString ApplicationTitle();

// The message as the box shows it: a full stop is added unless its last character
// already sorts at or before the full stop.
QString BoxText(const QString &message);

// Shows the modal box: BoxText(message), stop icon, one OK button, the application's
// title as caption, plain text. Goes to the hook instead while one is set.
void Show(const QString &message);

// Tests replace the box: the hook receives the raw message. An empty hook restores it.
using Hook = std::function<void(const QString &message)>;
void SetHook(Hook hook);

// Runs a handler body; any exception it raises is shown with Show.
void Guard(const std::function<void()> &handler);

// Wires an event to its handler, the way every window of the game connects its controls:
// the handler, a member function of receiver that takes the signal's first arguments,
// runs under Guard. The connection ends when sender or receiver is destroyed.
template <typename Sender, typename Signal, typename Receiver, typename Owner, typename... Args>
QMetaObject::Connection Connect(Sender *sender, Signal signal, Receiver *receiver,
                                void (Owner::*handler)(Args...)) {
    static_assert(std::is_base_of_v<Owner, Receiver>, "the handler is not one of the receiver's");
    return QObject::connect(sender, signal, receiver, [receiver, handler](Args... args) {
        Guard([receiver, handler, &args...] { (receiver->*handler)(args...); });
    });
}

} // namespace ErrorBox
