#!/usr/bin/env bash
# `capture` end to end on a 2880 x 1800 Xvfb screen showing a photo-like backdrop and a GTK
# window, against the sum of its screen read and image pipeline measured apart in the same
# runs, and against Pillow doing the same image work in the same run (interleaved rounds,
# medians). Uses the build in build-local unless BUILD names another.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build-local}"
cmake --build "$build" --target capture_x11_bench x11_fixture >/dev/null

if [ -z "${TARVIN_BENCH_INNER:-}" ]; then
  TARVIN_BENCH_INNER=1 exec scripts/with-desktop.sh --screen 2880x1800x24 -- "$0" "$@"
fi

work=$(mktemp -d /tmp/tarvin-bench.XXXXXX)
pids=()
finish() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap finish EXIT

# A desktop-like picture on the root window, and a real window in front of it.
"$build/tests/x11/capture_x11_bench" --backdrop
mkfifo "$work/in"
"$build/tests/x11/x11_fixture" "Benchmark Window" <"$work/in" >/dev/null &
pids+=($!)
exec 4>"$work/in"  # the window lives while its input is open
for _ in $(seq 100); do xdotool search --name "Benchmark Window" >/dev/null 2>&1 && break; sleep 0.1; done

rounds=7 runs=15
for _ in $(seq $rounds); do
  "$build/tests/x11/capture_x11_bench" $runs >>"$work/tarvin.txt"
  /usr/bin/python3 bench/capture_x11_peer.py $runs >>"$work/pillow.txt"
done

/usr/bin/python3 - "$work/tarvin.txt" "$work/pillow.txt" <<'PY'
import statistics, sys
ours = [list(map(float, line.split())) for line in open(sys.argv[1])]
peer = [float(x) for x in open(sys.argv[2])]
whole, read, pipeline, focus = (statistics.median(col) for col in zip(*ours))
parts = statistics.median(r + p for _, r, p, _ in ours)
mp = statistics.median(peer)
print(f"capture end to end, 2880x1800 -> 1280x800 JPEG q72 + Base64, {len(ours)} runs each, medians")
print(f"  tarvin `capture` (XShm read, mask, resize, JPEG, Base64, focus query): {whole:.1f} ms")
print(f"    measured apart in the same runs: screen read {read:.1f} ms, image pipeline {pipeline:.1f} ms, "
      f"focus query {focus:.1f} ms")
print(f"  ratio capture / (screen read + image pipeline): {whole / parts:.2f}")
print(f"  Pillow (ImageGrab, BILINEAR resize, JPEG q72, Base64, no focus query): {mp:.1f} ms")
print(f"  ratio tarvin / Pillow: {whole / mp:.2f}")
PY
