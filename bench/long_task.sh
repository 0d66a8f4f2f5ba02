#!/usr/bin/env bash
# bench/long_task.js on X11 (Xvfb and openbox) and then on a headless sway, each desktop in a
# network of its own. Uses the build in build-local unless BUILD names another.
#   BUILD=build-local bench/long_task.sh [--steps N]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build-local}"
cmake --build "$build" --target tarvin >/dev/null
export TARVIN_APP="$PWD/$build/tarvin"
scripts/private-net.sh -- scripts/with-desktop.sh -- node bench/long_task.js "$@"
scripts/private-net.sh -- scripts/with-wayland-sway.sh -- node bench/long_task.js "$@"
