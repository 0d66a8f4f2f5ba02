#!/usr/bin/env bash
# Benchmarks the capture pipeline after capture (mask, downscale, JPEG, Base64) against its
# floor (one read of the frame, the JPEG of the already scaled picture by TurboJPEG and by the
# app's encoder on one thread, Base64) and against
# libvips through its C API and through sharp (one and two threads each) and Pillow, in
# interleaved rounds, and prints medians, ratios and JPEG sizes.
# Usage: bench/capture_pipeline.sh [ROUNDS] [ITERATIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
iterations=${2:-20}
build=build-bench
out=test-output/bench
mkdir -p "$out/frames"

cmake -S . -B "$build" -G Ninja -DTARVIN_PORTABLE_ONLY=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target capture_pipeline_bench capture_pipeline_vips -j2 >/dev/null
bench="$build/bench/capture_pipeline_bench"
"$bench" frames "$out/frames"

# Debian's Python carries Pillow (python3-pil), whatever else is first on the PATH.
python=/usr/bin/python3
results="$out/capture_pipeline.jsonl"
: >"$results"
for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds" >&2
  "$bench" run "$out/frames" "$iterations" >>"$results"
  "$bench" floor "$out/frames" "$iterations" >>"$results"
  "$bench" jpeg "$out/frames" "$iterations" >>"$results"
  "$build/bench/capture_pipeline_vips" "$out/frames" "$iterations" 1 >>"$results"
  "$build/bench/capture_pipeline_vips" "$out/frames" "$iterations" 2 >>"$results"
  node bench/capture_pipeline_sharp.mjs "$out/frames" "$iterations" 1 >>"$results"
  node bench/capture_pipeline_sharp.mjs "$out/frames" "$iterations" 2 >>"$results"
  "$python" bench/capture_pipeline_pillow.py "$out/frames" "$iterations" >>"$results"
done
node bench/capture_pipeline_summary.mjs "$results"
