#!/usr/bin/env bash
# Sets up, builds and runs every test layer; ends with the line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
echo "set-up took ${SECONDS} s"
built=$SECONDS
bash scripts/build.sh asan || { echo "build failed"; echo "0 passed, 1 failed"; exit 1; }
echo "builds took $((SECONDS - built)) s"

export TARVIN_APP="$PWD/build-local/tarvin" TARVIN_LOCAL_PORT="${TARVIN_LOCAL_PORT:-47613}"
out=test-output
mkdir -p "$out/logs"
passed=0 failed=0
broken=()

# Counts a layer's results from its runner's summary lines.
count() {
  local log=$1 kind=$2 p=0 f=0
  if [ "$kind" = gtest ]; then
    p=$(grep -aoP '^\[  PASSED  \] \K[0-9]+' "$log" | tail -1)
    f=$(grep -aoP '^\[  FAILED  \] \K[0-9]+(?= tests?,)' "$log" | tail -1)
  elif [ "$kind" = summary ]; then
    p=$(grep -aoP '^\K[0-9]+(?= passed, [0-9]+ failed$)' "$log" | tail -1)
    f=$(grep -aoP '^[0-9]+ passed, \K[0-9]+(?= failed$)' "$log" | tail -1)
  else
    p=$(grep -aoP '^# pass \K[0-9]+' "$log" | tail -1)
    f=$(( $(grep -aoP '^# fail \K[0-9]+' "$log" | tail -1 || echo 0) + $(grep -aoP '^# cancelled \K[0-9]+' "$log" | tail -1 || echo 0) ))
  fi
  echo "${p:-0} ${f:-0}"
}

layer() {
  local name=$1 kind=$2
  shift 2
  local log="$out/logs/$name.log"
  echo "== $name"
  local began=$SECONDS
  "$@" >"$log" 2>&1
  local status=$?
  read -r p f < <(count "$log" "$kind")
  passed=$((passed + p))
  failed=$((failed + f))
  if [ "$status" -ne 0 ] || [ "$f" -ne 0 ]; then
    [ "$f" -eq 0 ] && failed=$((failed + 1))
    broken+=("$name")
    tail -n 60 "$log"
  fi
  echo "   $p passed, $f failed in $((SECONDS - began)) s (log: $log)"
}

layer unit gtest build-local/tests/unit/unit_tests
layer unit-sanitized gtest build-asan/tests/unit/unit_tests
layer unit-threads gtest build-tsan/tests/unit/unit_tests
layer gtk gtest build-local/tests/gtk/gtk_tests
layer fuzz summary scripts/fuzz.sh
if [ -x build-local/tests/x11/x11_tests ]; then
  layer x11 gtest scripts/with-desktop.sh -- build-local/tests/x11/x11_tests
fi
if [ -x build-local/tests/wayland/wayland_tests ]; then
  # A scaled output: positions in the compositor's points, pixels at twice that.
  layer wayland-sway gtest env TARVIN_EXPECT_SCALE=2 scripts/with-wayland-sway.sh --screen 2560x1600 --scale 2 -- \
    build-local/tests/wayland/wayland_tests
fi
if [ -x build-local/tests/wayland/portal_tests ]; then
  layer wayland-portal gtest scripts/with-wayland-gnome.sh -- build-local/tests/wayland/portal_tests
fi
layer js node node --test tests/js/
if find tests/pages -name "*.test.js" 2>/dev/null | grep -q .; then
  layer pages node node --test --test-concurrency=1 tests/pages/
fi
layer package node node --test tests/package/
layer e2e node scripts/with-desktop.sh -- node --test --test-concurrency=1 --test-timeout=300000 tests/e2e/
layer e2e-scaled node scripts/with-desktop.sh --screen 2880x1800x24 -- node --test --test-concurrency=1 --test-timeout=300000 tests/e2e/scaled/
layer e2e-wayland-sway node scripts/with-wayland-sway.sh -- node --test --test-concurrency=1 --test-timeout=300000 tests/e2e-wayland/sway-task.test.js
layer e2e-wayland-gnome node scripts/with-wayland-gnome.sh -- node --test --test-concurrency=1 --test-timeout=300000 tests/e2e-wayland/portal-task.test.js

[ ${#broken[@]} -eq 0 ] || echo "failing layers: ${broken[*]}"
echo "all took ${SECONDS} s"
echo "$passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ]
