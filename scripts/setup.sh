#!/usr/bin/env bash
# Installs everything the build, the app and the tests need on Debian 12, skipping what is there.
set -euo pipefail
cd "$(dirname "$0")/.."

DEB_PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config curl file iproute2
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev nlohmann-json3-dev libturbojpeg0-dev libjpeg62-turbo-dev libvips-dev
  libx11-dev libxext-dev libxrandr-dev libxtst-dev libxi-dev libatspi2.0-dev libxkbcommon-dev
  libwayland-dev libwayland-bin wayland-protocols
  # text matching in the input guard: NFKC and confusable skeletons
  libicu-dev
  # the conversation history: SQLite with FTS5
  libsqlite3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets: clang with libFuzzer's runtime (libclang-rt-14-dev holds libclang_rt.fuzzer)
  clang libclang-rt-14-dev
  # running and testing on a real X server
  xvfb xauth x11-utils x11-xserver-utils x11-xkb-utils xdotool wmctrl openbox dbus dbus-x11 at-spi2-core
  gnome-keyring libsecret-tools webkit2gtk-driver
  # running and testing on a headless wlroots compositor
  sway xwayland
  # computer control on Wayland through the desktop portal, and a headless GNOME desktop to test it
  libpipewire-0.3-dev libspa-0.2-dev pipewire pipewire-bin wireplumber mutter
  xdg-desktop-portal xdg-desktop-portal-gnome python3-gi gir1.2-atspi-2.0
  chromium python3-pil imagemagick fonts-dejavu-core
  nodejs
)

missing=()
for p in "${DEB_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
# Node's own packages may already bring npm; Debian's npm is only for machines without one.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ -f package-lock.json ]; then
  if [ ! -d node_modules ] || ! npm ls --omit=optional >/dev/null 2>&1; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi
