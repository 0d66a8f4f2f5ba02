#!/usr/bin/env bash
# `capture` end to end through the desktop portal on a headless GNOME Wayland desktop, against
# the X11 route (XShm on an Xvfb screen of the same size started in the same run), both showing
# the same photo-like backdrop, in interleaved rounds; medians. Screen 2880 x 1800, as the X11
# benchmark. Needs the local build: BUILD=build-local bench/capture_portal.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build-local}"
cmake --build "$build" --target capture_portal_bench capture_x11_bench x11_fixture >/dev/null
size=2880x1800

if [ -z "${TARVIN_BENCH_INNER:-}" ]; then
  TARVIN_BENCH_INNER=1 exec scripts/with-wayland-gnome.sh --screen "$size" -- "$0" "$@"
fi

work=$(mktemp -d /tmp/tarvin-bench.XXXXXX)
pids=()
finish() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap finish EXIT

# The X11 route's screen, beside the Wayland desktop.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
xvfb=":$(head -n1 "$work/display")"

# The same photo-like backdrop on both: on Xvfb as the root window's background, on Wayland in
# a native full-screen window (the compositor shows no X root background).
DISPLAY="$xvfb" "$build/tests/x11/capture_x11_bench" --backdrop
DISPLAY="$xvfb" import -window root "$work/backdrop.png"
GDK_BACKEND=wayland /usr/bin/python3 bench/capture_portal_backdrop.py "$work/backdrop.png" "$work/shown" &
pids+=($!)
for _ in $(seq 200); do [ -e "$work/shown" ] && break; sleep 0.1; done
[ -e "$work/shown" ] || { echo "capture_portal: the backdrop window did not show" >&2; exit 1; }

rounds=5 runs=15
for _ in $(seq $rounds); do
  DISPLAY="$xvfb" "$build/tests/x11/capture_x11_bench" $runs >>"$work/x11.txt"
  /usr/bin/python3 tests/wayland/support/answer_portal_dialog.py share &
  "$build/tests/wayland/capture_portal_bench" $runs >>"$work/portal.txt"
  wait $!
done

/usr/bin/python3 - "$work/portal.txt" "$work/x11.txt" <<'PY'
import statistics, sys
def medians(path):
    rows = [list(map(float, line.split())) for line in open(path)]
    return len(rows), [statistics.median(col) for col in zip(*rows)]
n, (pw, pr, pp, pf) = medians(sys.argv[1])
m, (xw, xr, xp, xf) = medians(sys.argv[2])
print(f"capture end to end, 2880x1800 -> 1280x800 JPEG q72 + Base64, {n} and {m} runs, medians")
print(f"  portal route (screen-cast frame to RGBA, mask, resize, JPEG, Base64, focus query): {pw:.1f} ms")
print(f"    of which the screen read {pr:.1f} ms and the focus query {pf:.1f} ms (measured apart)")
print(f"  X11 route (XShm read, the same pipeline and focus query): {xw:.1f} ms")
print(f"    of which the screen read {xr:.1f} ms and the focus query {xf:.1f} ms")
print(f"  ratio portal / X11: {pw / xw:.2f}")
PY
