# Parts shared by the throw-away desktops (with-desktop.sh, with-wayland-sway.sh); sourced.

# A home of its own under $1 with the XDG folders, a private runtime folder and Downloads.
private_home() {
  export HOME="$1/home" XDG_DATA_HOME="$1/home/.local/share" XDG_CONFIG_HOME="$1/home/.config" \
         XDG_CACHE_HOME="$1/home/.cache" XDG_RUNTIME_DIR="$1/run"
  mkdir -p "$HOME/Downloads" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n' > "$XDG_CONFIG_HOME/user-dirs.dirs"
}

# Inside the D-Bus session: the accessibility bus and an unlocked gnome-keyring, their process
# ids added to the caller's `pids`.
start_session_services() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  pids+=($!)
  eval "$(printf 'tarvin-test' | gnome-keyring-daemon --unlock --components=secrets --daemonize 2>/dev/null)" || true
  [ -n "${GNOME_KEYRING_PID:-}" ] && pids+=("$GNOME_KEYRING_PID")
  export GNOME_KEYRING_CONTROL
}
