#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (build-fuzz) and runs each from its
# committed seeds for a bounded time (FUZZ_SECONDS, default 20). A crash, a sanitizer report or a
# broken property fails that target; its input is kept in test-output/fuzz/. Ends with the line
# "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
out=test-output/fuzz
mkdir -p "$out"

if ! CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTARVIN_PORTABLE_ONLY=ON -DTARVIN_FUZZ=ON \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || ! cmake --build build-fuzz -j2; then
  echo "fuzz targets did not build"
  echo "0 passed, 1 failed"
  exit 1
fi

passed=0 failed=0
for seeds in tests/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  # New inputs go to a scratch corpus; the committed seeds are only read.
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  if build-fuzz/tests/fuzz/"fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
       -artifact_prefix="$out/$name-" "$work" "$seeds" >"$out/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -oP '#\d+\s+DONE.*' "$out/$name.log" | tail -1)"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED (log: $out/$name.log)"
    tail -n 40 "$out/$name.log"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
