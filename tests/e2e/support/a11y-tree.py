#!/usr/bin/python3
"""Walks one process's accessibility tree on the AT-SPI bus and prints it as JSON.

    a11y-tree.py PID

Prints {"found": bool, "controls": [{"role", "name", "path"}, ...]} for every button, toggle,
link, text field and image that is showing, whatever its name, so that the caller can tell
unnamed ones apart and see that the walk reached the page at all.
"""
import json
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

R = Atspi.Role
CONTROLS = {
    R.PUSH_BUTTON: 'button', R.TOGGLE_BUTTON: 'toggle button', R.RADIO_BUTTON: 'radio button',
    R.CHECK_BOX: 'check box', R.LINK: 'link', R.ENTRY: 'entry', R.PASSWORD_TEXT: 'password text',
    R.COMBO_BOX: 'combo box', R.IMAGE: 'image', R.PAGE_TAB: 'tab', R.SPIN_BUTTON: 'spin button',
}
# Web content can nest deeply; a bound keeps a broken tree from looping.
MAX_DEPTH = 80


def showing(node):
    states = node.get_state_set()
    return states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.VISIBLE)


def walk(node, path, depth, out):
    if node is None or depth > MAX_DEPTH:
        return
    try:
        role = node.get_role()
        if role in CONTROLS and showing(node):
            out.append({'role': CONTROLS[role], 'name': (node.get_name() or '').strip(), 'path': path})
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except gi.repository.GLib.Error:
            continue
        walk(child, f'{path}/{child.get_role_name() if child else "?"}[{i}]', depth + 1, out)


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    controls = []
    found = False
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except gi.repository.GLib.Error:
            continue
        found = True
        walk(app, app.get_name() or 'app', 0, controls)
    json.dump({'found': found, 'controls': controls}, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main()
