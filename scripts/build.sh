#!/usr/bin/env bash
# Builds the app against the local stand-in service (build-local) and, with "asan", the portable
# code and its unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan) and
# under ThreadSanitizer (build-tsan), and the app itself under the first two (build-asan-app/tarvin,
# for the end-to-end shutdown test).
set -euo pipefail
cd "$(dirname "$0")/.."
export TARVIN_LOCAL_PORT="${TARVIN_LOCAL_PORT:-47613}"

cmake -S . -B build-local -G Ninja -DTARVIN_BASE_URL="http://127.0.0.1:${TARVIN_LOCAL_PORT}" >/dev/null
cmake --build build-local -j2
if [ "${1:-}" = "asan" ]; then
  cmake -S . -B build-asan -G Ninja -DTARVIN_PORTABLE_ONLY=ON -DTARVIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-asan -j2
  cmake -S . -B build-tsan -G Ninja -DTARVIN_PORTABLE_ONLY=ON -DTARVIN_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-tsan -j2 --target unit_tests
  cmake -S . -B build-asan-app -G Ninja -DTARVIN_SANITIZE=ON \
    -DTARVIN_BASE_URL="http://127.0.0.1:${TARVIN_LOCAL_PORT}" >/dev/null
  cmake --build build-asan-app -j2 --target tarvin
fi
