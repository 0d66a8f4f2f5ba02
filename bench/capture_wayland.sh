#!/usr/bin/env bash
# `capture` end to end on the wlroots route (headless sway, screen copy) against the X11 route
# (Xvfb, MIT-SHM) in the same run: the same 2880 x 1800 screen showing the same GTK window,
# interleaved rounds, medians. The sway output runs at scale 2 (a HiDPI screen of 1440 x 900
# points), so the wlroots route also converts points to pixels.
#   BUILD=build-local bench/capture_wayland.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
cmake --build "$build" --target capture_wlr_bench capture_x11_bench x11_fixture >/dev/null

if [ -z "${TARVIN_BENCH_INNER:-}" ]; then
  TARVIN_BENCH_INNER=1 exec scripts/with-wayland-sway.sh --screen 2880x1800 --scale 2 -- "$0" "$@"
fi

work=$(mktemp -d /tmp/tarvin-bench.XXXXXX)
pids=()
finish() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap finish EXIT

# The X11 peer's screen: an Xvfb of the same size, beside the compositor.
Xvfb -displayfd 3 -screen 0 2880x1800x24 -nolisten tcp 3>"$work/xdisplay" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/xdisplay" ] && break; sleep 0.05; done
xdisplay=":$(head -n1 "$work/xdisplay")"

# The same window on both screens, alive while its input is open.
mkfifo "$work/in-wl" "$work/in-x"
"$build/tests/x11/x11_fixture" "Benchmark Window" <"$work/in-wl" >/dev/null 2>&1 &
pids+=($!)
exec 4>"$work/in-wl"
DISPLAY="$xdisplay" GDK_BACKEND=x11 "$build/tests/x11/x11_fixture" "Benchmark Window" <"$work/in-x" >/dev/null 2>&1 &
pids+=($!)
exec 5>"$work/in-x"
for _ in $(seq 100); do
  swaymsg -t get_tree | grep -q "Benchmark Window" && DISPLAY="$xdisplay" xdotool search --name "Benchmark Window" >/dev/null 2>&1 && break
  sleep 0.1
done

rounds=7 runs=15
for _ in $(seq $rounds); do
  "$build/tests/wayland/capture_wlr_bench" $runs >>"$work/wlr.txt"
  DISPLAY="$xdisplay" "$build/tests/x11/capture_x11_bench" $runs >>"$work/x11.txt"
done

/usr/bin/python3 - "$work/wlr.txt" "$work/x11.txt" <<'PY'
import statistics, sys
def medians(path):
    rows = [list(map(float, line.split())) for line in open(path)]
    return len(rows), [statistics.median(col) for col in zip(*rows)]
n, (w_all, w_read, w_pipe, w_focus) = medians(sys.argv[1])
_, (x_all, x_read, x_pipe, x_focus) = medians(sys.argv[2])
print(f"capture end to end, 2880x1800 pixels -> 1280x800 JPEG q72 + Base64, {n} runs each, medians")
print(f"  wlroots route (sway, screen copy to shared memory, scale 2): {w_all:.1f} ms "
      f"(screen read {w_read:.1f} ms, focus query {w_focus:.1f} ms, measured apart)")
print(f"  X11 route (Xvfb, MIT-SHM): {x_all:.1f} ms (screen read {x_read:.1f} ms, focus query {x_focus:.1f} ms)")
print(f"  ratio wlroots / X11: {w_all / x_all:.2f}")
PY
