#!/usr/bin/env bash
# Runs a command inside a throw-away GNOME Wayland desktop: a D-Bus session, the accessibility
# bus, PipeWire with WirePlumber, a headless mutter with one virtual monitor and XWayland, and
# xdg-desktop-portal with its GNOME back-end, with a home of its own. The command sees
# WAYLAND_DISPLAY, DISPLAY (XWayland) and XDG_SESSION_TYPE=wayland. Everything started here
# is ended by its process id when the command ends.
#   scripts/with-wayland-gnome.sh [--screen WxH] -- command args...
set -euo pipefail
screen="1440x900"
if [ "${1:-}" = "--screen" ]; then screen="$2"; shift 2; fi
[ "${1:-}" = "--" ] && shift

wait_for() {  # wait_for SECONDS COMMAND...: polls until the command succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}
has_name() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
               --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true; }

case "${TARVIN_WAYLAND_STAGE:-}" in
"")
  work=$(mktemp -d /tmp/tarvin-wayland.XXXXXX)
  cleanup() { rm -rf "$work" 2>/dev/null || true; }
  trap cleanup EXIT
  export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" \
         XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$HOME/Downloads" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n' > "$XDG_CONFIG_HOME/user-dirs.dirs"
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY DISPLAY GDK_BACKEND
  export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME NO_AT_BRIDGE=0 GTK_A11Y=atspi \
         LANG=C.UTF-8 LC_ALL=C.UTF-8 GSETTINGS_BACKEND=memory
  set +e
  TARVIN_WAYLAND_STAGE=session TARVIN_WAYLAND_SCREEN="$screen" dbus-run-session -- "$0" -- "$@"
  exit $?
  ;;
session)
  # On the session bus: the services, then mutter, which runs the next stage as its command
  # with WAYLAND_DISPLAY and DISPLAY set and ends when it ends.
  pids=()
  cleanup_session() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
  trap cleanup_session EXIT
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  pids+=($!)
  eval "$(printf 'tarvin-test' | gnome-keyring-daemon --unlock --components=secrets --daemonize 2>/dev/null)" || true
  [ -n "${GNOME_KEYRING_PID:-}" ] && pids+=("$GNOME_KEYRING_PID")
  export GNOME_KEYRING_CONTROL
  pipewire >"$XDG_RUNTIME_DIR/pipewire.log" 2>&1 &
  pids+=($!)
  wait_for 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || { echo "with-wayland-gnome: pipewire did not start" >&2; exit 1; }
  wireplumber >"$XDG_RUNTIME_DIR/wireplumber.log" 2>&1 &
  pids+=($!)
  set +e
  # mutter's own messages go to its log; the command gets this stage's error stream back
  # (mutter closes inherited descriptors, so it is reopened by path).
  TARVIN_WAYLAND_STDERR="/proc/$$/fd/2" TARVIN_WAYLAND_STAGE=desktop mutter --headless --wayland --wayland-display=tarvin-wayland-0 \
    --virtual-monitor "$TARVIN_WAYLAND_SCREEN" -- "$0" -- "$@" 2>"$XDG_RUNTIME_DIR/mutter.log" &
  mutter=$!
  pids+=($mutter)
  wait "$mutter"
  exit $?
  ;;
desktop)
  exec 2>"$TARVIN_WAYLAND_STDERR"
  pids=()
  cleanup_desktop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
  trap cleanup_desktop EXIT
  wait_for 20 has_name org.gnome.Mutter.ScreenCast || { echo "with-wayland-gnome: mutter did not start" >&2; exit 1; }
  export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
  # Services that the bus starts on demand (the portal's dialogs among them) need the displays.
  dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE
  /usr/libexec/xdg-desktop-portal-gnome >"$XDG_RUNTIME_DIR/portal-gnome.log" 2>&1 &
  pids+=($!)
  wait_for 20 has_name org.freedesktop.impl.portal.desktop.gnome || { echo "with-wayland-gnome: the GNOME portal did not start" >&2; exit 1; }
  /usr/libexec/xdg-desktop-portal -r >"$XDG_RUNTIME_DIR/portal.log" 2>&1 &
  pids+=($!)
  wait_for 20 has_name org.freedesktop.portal.Desktop || { echo "with-wayland-gnome: xdg-desktop-portal did not start" >&2; exit 1; }
  set +e
  "$@"
  exit $?
  ;;
esac
