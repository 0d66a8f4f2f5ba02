#!/usr/bin/python3
"""A stand-in desktop notification server on the session bus, for tests.

Owns org.freedesktop.Notifications, writes "ready" once it does, then one JSON line per Notify
call on standard output. A line "invoke ID ACTION" on standard input emits ActionInvoked for
that notification, as a server does when the person clicks it. Ends when its input closes.
"""
import json
import sys

import gi

gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib  # noqa: E402

NAME = 'org.freedesktop.Notifications'
PATH = '/org/freedesktop/Notifications'
INTERFACE = '''<node><interface name="org.freedesktop.Notifications">
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface></node>'''

loop = GLib.MainLoop()
bus = None
last_id = 0


def say(record):
    print(json.dumps(record, ensure_ascii=False), flush=True)


def on_call(connection, sender, path, interface, method, params, invocation):
    global last_id
    if method == 'GetCapabilities':
        invocation.return_value(GLib.Variant('(as)', (['actions', 'body'],)))
    elif method == 'GetServerInformation':
        invocation.return_value(GLib.Variant('(ssss)', ('stand-in', 'tarvin-tests', '0', '1.2')))
    elif method == 'CloseNotification':
        invocation.return_value(None)
    elif method == 'Notify':
        app, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
        if replaces:
            nid = replaces
        else:
            last_id += 1
            nid = last_id
        plain = {k: v for k, v in hints.items() if isinstance(v, (str, int, bool))}
        say({'id': nid, 'app_name': app, 'replaces_id': replaces, 'app_icon': icon, 'summary': summary,
             'body': body, 'actions': actions, 'hints': plain, 'sender': sender})
        invocation.return_value(GLib.Variant('(u)', (nid,)))


def on_input(channel, condition):
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    parts = line.split()
    if len(parts) == 3 and parts[0] == 'invoke':
        bus.emit_signal(None, PATH, NAME, 'ActionInvoked', GLib.Variant('(us)', (int(parts[1]), parts[2])))
        bus.flush_sync(None)
        say({'invoked': int(parts[1]), 'action': parts[2]})
    return True


def on_bus(connection, name):
    global bus
    bus = connection
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object(PATH, info, on_call, None, None)


def on_name(connection, name):
    say('ready')


def on_lost(connection, name):
    print('notification-server: the name is taken', file=sys.stderr, flush=True)
    loop.quit()


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
loop.run()
