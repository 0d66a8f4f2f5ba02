#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (build-fuzz) and runs each from its
# committed seeds for a bounded time (FUZZ_SECONDS, default 20), two at a time, one a core. A
# crash, a sanitizer report or a broken property fails that target; its input is kept in
# test-output/fuzz/. Ends with the line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
out=test-output/fuzz
mkdir -p "$out"

if ! bash scripts/build.sh fuzz >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log"
  echo "fuzz targets did not build"
  echo "0 passed, 1 failed"
  exit 1
fi

# One target: its verdict goes to $out/NAME.verdict, read once all have ended.
fuzz_one() {
  local name=$1 seeds=$2
  # New inputs go to a scratch corpus; the committed seeds are only read.
  local work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  if build-fuzz/tests/fuzz/"fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
       -artifact_prefix="$out/$name-" "$work" "$seeds" >"$out/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -oP '#\d+\s+DONE.*' "$out/$name.log" | tail -1)" >"$out/$name.verdict"
  else
    { echo "fuzz $name: FAILED (log: $out/$name.log)"; tail -n 40 "$out/$name.log"; } >"$out/$name.verdict"
  fi
}

names=()
for seeds in tests/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  names+=("$name")
  rm -f "$out/$name.verdict"
  # At most two at once.
  while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n; done
  fuzz_one "$name" "$seeds" &
done
wait

passed=0 failed=0
for name in "${names[@]}"; do
  cat "$out/$name.verdict" 2>/dev/null || echo "fuzz $name: FAILED (no verdict)"
  if grep -q '^fuzz .*: FAILED' "$out/$name.verdict" 2>/dev/null || [ ! -f "$out/$name.verdict" ]; then
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
