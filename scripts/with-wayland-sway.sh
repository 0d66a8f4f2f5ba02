#!/usr/bin/env bash
# Runs a command inside a throw-away Wayland desktop: a headless sway (wlroots) with XWayland,
# started as an unprivileged user (sway refuses to run as root) with a runtime folder of its
# own and XWayland opened to this user, then a D-Bus session, the accessibility bus and an unlocked gnome-keyring with a home
# of its own. The command sees WAYLAND_DISPLAY (the socket's absolute path), DISPLAY (XWayland),
# SWAYSOCK and XDG_SESSION_TYPE=wayland. Everything started here is ended by its process id.
#   scripts/with-wayland-sway.sh [--screen WxH] [--scale S] -- command args...
set -euo pipefail
. "$(dirname "$0")/desktop-session.sh"
screen="1920x1080"
scale="1"
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen="$2"; shift 2 ;;
    --scale) scale="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

if [ -z "${TARVIN_SWAY_INNER:-}" ]; then
  work=$(mktemp -d /tmp/tarvin-sway.XXXXXX)
  chmod 755 "$work"
  swayrun="$work/sway-run"
  mkdir -p "$swayrun"
  chown nobody:nogroup "$swayrun"
  chmod 700 "$swayrun"
  cat >"$work/sway.config" <<CONFIG
xwayland force
output HEADLESS-1 resolution $screen position 0 0 scale $scale
default_border none
default_floating_border none
focus_follows_mouse no
exec sh -c 'xhost +si:localuser:root >/dev/null && echo "\$DISPLAY" > $swayrun/display.tmp && mv $swayrun/display.tmp $swayrun/display'
CONFIG
  chmod 644 "$work/sway.config"
  env -i PATH=/usr/bin:/bin HOME="$swayrun" XDG_RUNTIME_DIR="$swayrun" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
  sway=$!
  cleanup() { kill "$sway" 2>/dev/null || true; wait "$sway" 2>/dev/null || true; rm -rf "$work" 2>/dev/null || true; }
  trap cleanup EXIT
  for _ in $(seq 200); do [ -s "$swayrun/display" ] && break; sleep 0.05; done
  socket=$(find "$swayrun" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
  if [ -z "$socket" ] || [ ! -s "$swayrun/display" ]; then
    echo "with-wayland-sway: sway did not start" >&2; cat "$work/sway.log" >&2; exit 1
  fi
  export WAYLAND_DISPLAY="$socket" DISPLAY="$(cat "$swayrun/display")" XDG_SESSION_TYPE=wayland
  export SWAYSOCK="$(find "$swayrun" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)"
  private_home "$work"
  unset DBUS_SESSION_BUS_ADDRESS GDK_BACKEND
  export NO_AT_BRIDGE=0 GTK_A11Y=atspi LANG=C.UTF-8 LC_ALL=C.UTF-8
  set +e
  TARVIN_SWAY_INNER=1 dbus-run-session -- "$0" -- "$@"
  exit $?
fi

pids=()
cleanup_inner() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup_inner EXIT

start_session_services

"$@"
