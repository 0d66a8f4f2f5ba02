#!/usr/bin/python3
"""Answers the desktop portal's screen-sharing dialog the way a person would, through its
accessible actions: optionally turns on "Allow remote interaction", picks the first monitor,
then presses Share (or Cancel). Waits for the dialog up to a deadline.
    answer_portal_dialog.py share|cancel [--no-input] [--timeout SECONDS]"""
import argparse
import warnings
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)

DIALOG_APP = "xdg-desktop-portal-gnome"


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def find_dialog():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != DIALOG_APP:
            continue
        for j in range(app.get_child_count()):
            frame = app.get_child_at_index(j)
            if frame is not None and frame.get_role() == Atspi.Role.FRAME:
                return frame
    return None


def act(node, name):
    action = node.get_action_iface()
    for i in range(action.get_n_actions()):
        if action.get_action_name(i) == name:
            return action.do_action(i)
    raise RuntimeError(f"{node.get_name()!r} has no action {name}")


def button(dialog, label):
    for node in walk(dialog):
        if node.get_role() == Atspi.Role.PUSH_BUTTON and any(
                node.get_child_at_index(i).get_name() == label for i in range(node.get_child_count())):
            return node
    raise RuntimeError(f"no {label} button in the dialog")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("answer", choices=["share", "cancel"])
    parser.add_argument("--no-input", action="store_true", help="leave remote interaction off")
    parser.add_argument("--timeout", type=float, default=20)
    args = parser.parse_args()

    deadline = time.monotonic() + args.timeout
    dialog = None
    while dialog is None:
        if time.monotonic() > deadline:
            sys.exit("answer_portal_dialog: no dialog appeared")
        time.sleep(0.1)
        try:
            dialog = find_dialog()
        except gi.repository.GLib.Error:
            dialog = None

    # The widgets fill in after the frame appears.
    while True:
        nodes = list(walk(dialog))
        switches = [n for n in nodes if n.get_role() == Atspi.Role.CHECK_BOX and n.get_name() == "Allow remote interaction"]
        monitors = [n for n in nodes if n.get_role() == Atspi.Role.LIST_ITEM and n.get_name() != "Allow remote interaction"]
        if monitors or time.monotonic() > deadline:
            break
        time.sleep(0.1)

    if args.answer == "cancel":
        act(button(dialog, "Cancel"), "click")
        return
    if monitors:
        parent = monitors[0].get_parent()
        parent.get_selection_iface().select_child(monitors[0].get_index_in_parent())
    for switch in switches:
        on = switch.get_state_set().contains(Atspi.StateType.CHECKED)
        if on == args.no_input:
            act(switch, "toggle")
        # The switch flips a moment after its action.
        while switch.get_state_set().contains(Atspi.StateType.CHECKED) == args.no_input:
            if time.monotonic() > deadline:
                sys.exit("answer_portal_dialog: the remote interaction switch did not flip")
            time.sleep(0.05)
    share = button(dialog, "Share")
    while not share.get_state_set().contains(Atspi.StateType.SENSITIVE):
        if time.monotonic() > deadline:
            sys.exit("answer_portal_dialog: Share stayed disabled")
        time.sleep(0.05)
    act(share, "click")


if __name__ == "__main__":
    main()
