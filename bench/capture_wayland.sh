#!/usr/bin/env bash
# `capture` end to end on the wlroots route (headless sway, screen copy) against the X11 route
# (Xvfb with openbox, MIT-SHM) in the same run: the same 2880 x 1800 screen showing the same GTK
# window, focused on both, interleaved rounds, medians. The sway output runs at scale 2 (a HiDPI
# screen of 1440 x 900 points), so the wlroots route also converts points to pixels. Both windows
# speak to one accessibility bus (the X desktop's), so both focus queries meet the same two
# applications.
#   BUILD=build-local bench/capture_wayland.sh [rounds] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
cmake --build "$build" --target capture_wlr_bench capture_x11_bench x11_fixture >/dev/null

# Outside in: sway, then the X desktop inside it (which sets its own display, bus and home; the
# compositor's socket is handed through by its absolute path).
if [ -z "${TARVIN_BENCH_SWAY:-}" ]; then
  TARVIN_BENCH_SWAY=1 exec scripts/with-wayland-sway.sh --screen 2880x1800 --scale 2 -- "$0" "$@"
fi
if [ -z "${TARVIN_BENCH_X:-}" ]; then
  TARVIN_BENCH_X=1 TARVIN_BENCH_WAYLAND="$WAYLAND_DISPLAY" exec scripts/with-desktop.sh --screen 2880x1800x24 -- "$0" "$@"
fi
on_sway() { env WAYLAND_DISPLAY="$TARVIN_BENCH_WAYLAND" XDG_SESSION_TYPE=wayland GDK_BACKEND=wayland "$@"; }

work=$(mktemp -d /tmp/tarvin-bench.XXXXXX)
pids=()
finish() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap finish EXIT

# The same window on both screens, alive while its input is open.
mkfifo "$work/in-wl" "$work/in-x"
on_sway "$build/tests/x11/x11_fixture" "Benchmark Window" <"$work/in-wl" >/dev/null 2>&1 &
pids+=($!)
exec 4>"$work/in-wl"
"$build/tests/x11/x11_fixture" "Benchmark Window" <"$work/in-x" >/dev/null 2>&1 &
pids+=($!)
exec 5>"$work/in-x"
for _ in $(seq 100); do
  swaymsg -t get_tree | grep -q "Benchmark Window" && xdotool search --name "Benchmark Window" >/dev/null 2>&1 && break
  sleep 0.1
done
# Focused on both: sway focuses a new window; openbox is told to.
xdotool search --name "Benchmark Window" windowactivate --sync >/dev/null 2>&1 || true

rounds=${1:-7} runs=${2:-15}
for _ in $(seq "$rounds"); do
  on_sway "$build/tests/wayland/capture_wlr_bench" "$runs" >>"$work/wlr.txt"
  "$build/tests/x11/capture_x11_bench" "$runs" >>"$work/x11.txt"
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
      f"(measured apart: screen read {w_read:.1f} ms, image pipeline {w_pipe:.1f} ms, focus query {w_focus:.1f} ms)")
print(f"  X11 route (Xvfb and openbox, MIT-SHM): {x_all:.1f} ms "
      f"(screen read {x_read:.1f} ms, image pipeline {x_pipe:.1f} ms, focus query {x_focus:.1f} ms)")
print(f"  ratio wlroots / X11: {w_all / x_all:.2f}")
PY
