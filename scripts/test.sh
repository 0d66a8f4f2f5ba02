#!/usr/bin/env bash
# Sets up, builds what the chosen layers need and runs them, each under its own time limit;
# ends with the line "N passed, N failed". With no layer named, runs them all.
#   scripts/test.sh [LAYER...]      scripts/test.sh --list
set -uo pipefail
cd "$(dirname "$0")/.."

# Every layer: the build trees it needs (scripts/build.sh), how its runner reports, its time
# limit in seconds, and its command. The order is the order of a full run.
ALL=(unit gtk x11 x11-load wayland-sway wayland-portal js pages package e2e-scaled e2e-wayland-sway
     e2e-wayland-gnome unit-sanitized unit-threads fuzz e2e)
spec() {
  case "$1" in
    unit)              echo "local gtest 300" ;;
    unit-sanitized)    echo "fuzz gtest 300" ;;
    unit-threads)      echo "tsan gtest 300" ;;
    gtk)               echo "local gtest 120" ;;
    fuzz)              echo "fuzz summary 600" ;;
    x11)               echo "local gtest 420" ;;
    x11-load)          echo "local gtest 300" ;;
    x11-browser)       echo "local gtest 300" ;;
    wayland-sway)      echo "local gtest 420" ;;
    wayland-portal)    echo "local gtest 420" ;;
    js)                echo "- node 180" ;;
    pages)             echo "- node 900" ;;
    package)           echo "local node 300" ;;
    e2e)               echo "local,asan node 900" ;;
    e2e-scaled)        echo "local node 420" ;;
    e2e-wayland-sway)  echo "local node 420" ;;
    e2e-wayland-gnome) echo "local node 420" ;;
    *) return 1 ;;
  esac
}
command_of() {
  local e2e=(node --test --test-concurrency=1 --test-timeout=300000)
  case "$1" in
    unit)              echo build-local/tests/unit/unit_tests ;;
    unit-sanitized)    echo build-fuzz/tests/unit/unit_tests ;;
    unit-threads)      echo build-tsan/tests/unit/unit_tests ;;
    gtk)               echo build-local/tests/gtk/gtk_tests ;;
    fuzz)              echo scripts/fuzz.sh ;;
    x11)               echo scripts/with-desktop.sh -- build-local/tests/x11/x11_tests ;;
    # Typing with both cores kept busy: a desktop of its own, which the load leaves behind.
    x11-load)          echo scripts/with-desktop.sh -- build-local/tests/x11/x11_load_tests ;;
    # Chromium under the same load, in a desktop of its own again. Run on request only: Chromium
    # still reads a freshly bound keycode with its old mapping in about half the runs.
    x11-browser)       echo scripts/with-desktop.sh -- build-local/tests/x11/x11_browser_tests ;;
    # A scaled output: positions in the compositor's points, pixels at twice that.
    wayland-sway)      echo env TARVIN_EXPECT_SCALE=2 scripts/with-wayland-sway.sh --screen 2560x1600 --scale 2 -- \
                         build-local/tests/wayland/wayland_tests ;;
    wayland-portal)    echo scripts/with-wayland-gnome.sh -- build-local/tests/wayland/portal_tests ;;
    js)                echo node --test tests/js/ ;;
    # Each page file has its own servers and browser: two at a time, one a core.
    pages)             echo node --test --test-concurrency=2 tests/pages/ ;;
    package)           echo node --test tests/package/ ;;
    # In a network of its own: the stand-in listens on a fixed port that another run may hold.
    e2e)               echo scripts/private-net.sh -- scripts/with-desktop.sh -- "${e2e[@]}" tests/e2e/ ;;
    e2e-scaled)        echo scripts/with-desktop.sh --screen 2880x1800x24 -- "${e2e[@]}" tests/e2e/scaled/ ;;
    e2e-wayland-sway)  echo scripts/with-wayland-sway.sh -- "${e2e[@]}" tests/e2e-wayland/sway-task.test.js tests/e2e-wayland/sway-windows.test.js ;;
    e2e-wayland-gnome) echo scripts/with-wayland-gnome.sh -- "${e2e[@]}" tests/e2e-wayland/portal-task.test.js ;;
  esac
}

if [ "${1:-}" = "--list" ]; then printf '%s\n' "${ALL[@]}"; exit 0; fi
chosen=("$@")
[ ${#chosen[@]} -gt 0 ] || chosen=("${ALL[@]}")
for name in "${chosen[@]}"; do
  spec "$name" >/dev/null || { echo "test: no layer named '$name'; the layers: ${ALL[*]}"; echo "0 passed, 1 failed"; exit 2; }
done

bash scripts/setup.sh || { echo "set-up failed"; echo "0 passed, 1 failed"; exit 1; }
echo "set-up took ${SECONDS} s"

out=test-output
mkdir -p "$out/logs"
export TARVIN_APP="$PWD/build-local/tarvin" TARVIN_LOCAL_PORT="${TARVIN_LOCAL_PORT:-47613}"

# The trees the chosen layers need: build-local in the foreground, since nearly every layer
# needs it; the others at the lowest priority behind the first layers, which mostly wait on
# windows and servers, so that they take only what those leave of the two cores.
declare -A need=()
for name in "${chosen[@]}"; do
  read -r trees _ <<<"$(spec "$name")"
  IFS=, read -ra list <<<"$trees"
  for t in "${list[@]}"; do [ "$t" = - ] || need[$t]=1; done
done
built=$SECONDS
if [ -n "${need[local]:-}" ]; then
  bash scripts/build.sh local >"$out/logs/build-local.log" 2>&1 \
    || { tail -n 40 "$out/logs/build-local.log"; echo "build failed (log: $out/logs/build-local.log)"; echo "0 passed, 1 failed"; exit 1; }
  echo "build-local took $((SECONDS - built)) s"
fi
others=()
for t in fuzz tsan asan; do [ -n "${need[$t]:-}" ] && others+=("$t"); done
background=""
if [ ${#others[@]} -gt 0 ]; then
  rm -f "$out/logs/build-others.status"
  (began=$SECONDS; nice -n 19 bash scripts/build.sh "${others[@]}" >"$out/logs/build-others.log" 2>&1; status=$?
   echo "$status $((SECONDS - began))" >"$out/logs/build-others.status") &
  background=$!
fi
# Waits for the background builds once a layer needs them; answers whether they built.
others_ready() {
  [ -n "$background" ] || return 0
  wait "$background" 2>/dev/null
  background=""
  read -r status took <"$out/logs/build-others.status"
  echo "builds of ${others[*]} took $took s (in the background)"
  if [ "$status" -ne 0 ]; then tail -n 40 "$out/logs/build-others.log"; echo "   build failed (log: $out/logs/build-others.log)"; fi
  return "$status"
}
others_ok=""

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

# Runs one layer to its end; its exit status and time go to its status file.
run_layer() {
  local name=$1 limit=$2 began=$SECONDS
  # timeout ends the layer's whole process group: its desktop, servers and app go with it.
  read -ra cmd <<<"$(command_of "$name")"
  timeout --kill-after=20 "$limit" "${cmd[@]}" >"$out/logs/$name.log" 2>&1
  echo "$? $((SECONDS - began))" >"$out/logs/$name.status"
}

passed=0 failed=0
broken=()
times=()
# Adds an ended layer's results to the totals and prints its line.
report_layer() {
  local name=$1 kind=$2 limit=$3 log="$out/logs/$1.log" status took p f
  read -r status took <"$out/logs/$name.status"
  read -r p f < <(count "$log" "$kind")
  passed=$((passed + p))
  failed=$((failed + f))
  if [ "$status" -ne 0 ] || [ "$f" -ne 0 ]; then
    [ "$f" -eq 0 ] && failed=$((failed + 1))
    broken+=("$name")
    tail -n 60 "$log"
    [ "$status" -eq 124 ] || [ "$status" -eq 137 ] && echo "   TIMED OUT after $limit s"
  fi
  times+=("$name $took")
  echo "   $p passed, $f failed in $took s (log: $log)"
}

for name in "${chosen[@]}"; do
  read -r trees kind limit <<<"$(spec "$name")"
  rm -f "$out/logs/$name.status"
  if [ "$trees" != local ] && [ "$trees" != - ]; then
    if [ -z "$others_ok" ]; then others_ready && others_ok=yes || others_ok=no; fi
    if [ "$others_ok" = no ]; then
      echo "== $name"
      echo "   not run: its build failed"
      failed=$((failed + 1)); broken+=("$name"); continue
    fi
  fi
  echo "== $name"
  run_layer "$name" "$limit"
  report_layer "$name" "$kind" "$limit"
done
# A build nobody waited for is not left running.
[ -n "$background" ] && { others_ready >/dev/null || true; }

echo "times (s): ${times[*]}"
[ ${#broken[@]} -eq 0 ] || echo "failing layers: ${broken[*]}"
echo "all took ${SECONDS} s"
echo "$passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ]
