#!/usr/bin/env bash
# Builds the named trees; with none, the app alone.
#   app    build-local: the app and the small test window, for the local stand-in service
#   local  build-local: the app and every test program beside it
#   fuzz   build-fuzz (clang, AddressSanitizer + UBSan): the fuzz targets and the unit tests
#   tsan   build-tsan: the unit tests under ThreadSanitizer
#   asan   build-asan-app: the app under AddressSanitizer + UBSan (the shutdown test runs it)
#   scripts/build.sh [app|local|fuzz|tsan|asan]...
set -euo pipefail
cd "$(dirname "$0")/.."
export TARVIN_LOCAL_PORT="${TARVIN_LOCAL_PORT:-47613}"
local_url="http://127.0.0.1:${TARVIN_LOCAL_PORT}"

# configure DIR [cmake options...]: once, and again only when the options change.
configure() {
  local dir=$1
  shift
  local stamp="$dir/.tarvin-options" want="$*"
  if [ -f "$dir/build.ninja" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$want" ]; then return; fi
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  printf '%s' "$want" > "$stamp"
}

build_tree() {
  case "$1" in
    app)
      configure build-local -DTARVIN_BASE_URL="$local_url"
      cmake --build build-local -j2 --target tarvin x11_fixture ;;
    local)
      configure build-local -DTARVIN_BASE_URL="$local_url"
      cmake --build build-local -j2 ;;
    fuzz)
      CC=clang CXX=clang++ configure build-fuzz -DTARVIN_PORTABLE_ONLY=ON -DTARVIN_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
      cmake --build build-fuzz -j2 ;;
    tsan)
      configure build-tsan -DTARVIN_PORTABLE_ONLY=ON -DTARVIN_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
      cmake --build build-tsan -j2 --target unit_tests ;;
    asan)
      configure build-asan-app -DTARVIN_SANITIZE=ON -DTARVIN_BASE_URL="$local_url"
      cmake --build build-asan-app -j2 --target tarvin ;;
    *)
      echo "build: no tree named '$1' (app, local, fuzz, tsan, asan)" >&2
      return 2 ;;
  esac
}

[ $# -gt 0 ] || set -- app
for tree in "$@"; do build_tree "$tree"; done
