# Quintaro - a dice game. MIT licence, see LICENSE.
#
# Hears the accessibility bus as a screen reader does and prints, one line each, what a
# reader would speak: the object that takes the focus, and the object whose name
# changes, and the window that becomes active. Each line is "focus", "name" or
# "activate", the object's role and its name, separated by tabs. "READY" comes first,
# once the listener is registered.
import sys

import pyatspi


def speak(kind, event):
    try:
        role = event.source.getRoleName()
        name = event.source.name or ""
    except Exception as error:  # the object went away before it was read
        role, name = "gone", str(error)
    name = name.replace("\t", " ").replace("\n", " ")
    sys.stdout.write("%s\t%s\t%s\n" % (kind, role, name))
    sys.stdout.flush()


def on_focus(event):
    if event.detail1:
        speak("focus", event)


def on_name(event):
    speak("name", event)


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
def on_activate(event):
    speak("activate", event)


pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
pyatspi.Registry.registerEventListener(on_activate, "window:activate")
sys.stdout.write("READY\n")
sys.stdout.flush()
pyatspi.Registry.start()
