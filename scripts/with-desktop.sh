#!/usr/bin/env bash
# Runs a command inside a throw-away desktop: Xvfb, a D-Bus session, the accessibility bus,
# openbox and an unlocked gnome-keyring, with a home of its own. Everything started here is
# ended by its process id when the command ends. With TARVIN_DESKTOP_LOG set to a file, what the
# desktop's own services write (the bus, the portals it starts) goes there, not to the caller.
#   scripts/with-desktop.sh [--screen WxHxD] -- command args...
set -euo pipefail
. "$(dirname "$0")/desktop-session.sh"
screen="1920x1080x24"
if [ "${1:-}" = "--screen" ]; then screen="$2"; shift 2; fi
[ "${1:-}" = "--" ] && shift

if [ -z "${TARVIN_DESKTOP_INNER:-}" ]; then
  work=$(mktemp -d /tmp/tarvin-desktop.XXXXXX)
  displayfile="$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$displayfile" 2>"$work/xvfb.log" &
  xvfb=$!
  cleanup() { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work" 2>/dev/null || true; }
  trap cleanup EXIT
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.05; done
  [ -s "$displayfile" ] || { echo "with-desktop: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$displayfile")"
  private_home "$work"
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
  export XDG_SESSION_TYPE=x11
  export GDK_BACKEND=x11 NO_AT_BRIDGE=0 GTK_A11Y=atspi LANG=C.UTF-8 LC_ALL=C.UTF-8
  set +e
  # The bus keeps the standard error it starts with; the command gets the caller's back (fd 4).
  [ -n "${TARVIN_DESKTOP_LOG:-}" ] && exec 4>&2 2>>"$TARVIN_DESKTOP_LOG"
  TARVIN_DESKTOP_INNER=1 dbus-run-session -- "$0" -- "$@"
  status=$?
  exit $status
fi

pids=()
cleanup_inner() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup_inner EXIT

start_session_services
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)

# The window manager must own the screen before windows are placed.
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

[ -n "${TARVIN_DESKTOP_LOG:-}" ] && exec 2>&4 4>&-
"$@"
