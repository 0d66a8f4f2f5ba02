#!/usr/bin/python3
"""Shows a picture full screen in a native window, and touches a file once it is on screen.
    capture_portal_backdrop.py PICTURE SHOWN_FILE"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

picture, shown = sys.argv[1], sys.argv[2]
window = Gtk.Window(title="Benchmark Backdrop")
window.add(Gtk.Image.new_from_file(picture))
window.connect("destroy", Gtk.main_quit)


def on_mapped(*_):
    # A moment for the first frame to reach the screen.
    GLib.timeout_add(1000, lambda: open(shown, "w").close())
    return False


window.connect("map-event", on_mapped)
window.fullscreen()
window.show_all()
Gtk.main()
