#!/usr/bin/env bash
# The app against the local stand-in service. With a display it opens the app beside a window
# for computer tasks to work in; without one it walks the whole demo by itself under Xvfb and
# saves a screenshot of each stage, printing where.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TARVIN_RUN_INNER:-}" ]; then
  bash scripts/setup.sh
  bash scripts/build.sh
fi
export TARVIN_LOCAL_PORT="${TARVIN_LOCAL_PORT:-47613}"

if [ -z "${TARVIN_RUN_INNER:-}" ] && [ -z "${DISPLAY:-}" ]; then
  export TARVIN_RUN_INNER=headless
  exec scripts/with-desktop.sh -- "$0" "$@"
fi

if [ "${TARVIN_RUN_INNER:-}" = headless ]; then
  exec node scripts/demo.js "$PWD/out/demo"
fi

# With a display: the stand-in, a window for computer tasks to work in, and the app.
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT INT TERM

node devservice/main.js --port "$TARVIN_LOCAL_PORT" &
pids+=($!)
for _ in $(seq 100); do curl -fs "http://127.0.0.1:$TARVIN_LOCAL_PORT/api/v1/desktop/version" >/dev/null && break; sleep 0.1; done
# The test window ends when its input does: hold a pipe open for it while the app runs.
fifo=$(mktemp -u /tmp/tarvin-window.XXXXXX)
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"
build-local/tests/x11/x11_fixture "Tarvin test window" <&3 >/dev/null &
pids+=($!)
# In the background, so that a signal to this script reaches the cleanup at once.
./build-local/tarvin &
pids+=($!)
wait "$!"
