#!/usr/bin/env bash
# The app against the local stand-in service. With a display it opens the app beside a window
# for computer tasks to work in; without one it walks the whole demo by itself under Xvfb and
# saves a screenshot of each stage, printing where. What set-up, the build, the desktop and the
# app write goes to out/logs/.
#   scripts/run.sh [--docs]     (--docs, headless: also refreshes the README's pictures in docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
logs="$PWD/out/logs"
mkdir -p "$logs"
export TARVIN_LOCAL_PORT="${TARVIN_LOCAL_PORT:-47613}"

# step NAME LOG COMMAND...: one line for the step, and the log's tail when it fails.
step() {
  local name=$1 log=$2 began=$SECONDS
  shift 2
  printf '%s ... ' "$name"
  if "$@" >"$log" 2>&1; then
    echo "done in $((SECONDS - began)) s"
  else
    echo "failed (log: $log)"
    tail -n 20 "$log"
    exit 1
  fi
}

step "setting up (Debian and npm packages)" "$logs/setup.log" bash scripts/setup.sh
step "building the app" "$logs/build.log" bash scripts/build.sh app

if [ -z "${DISPLAY:-}" ]; then
  docs=()
  [ "${1:-}" = "--docs" ] && docs=(--docs "$PWD/docs")
  echo "no display: the demo walks by itself on a private desktop (about two minutes)"
  rm -f "$logs/desktop.log"
  # In a network of its own, so that nothing else on this machine holds the stand-in's port.
  TARVIN_DESKTOP_LOG="$logs/desktop.log" exec scripts/private-net.sh -- scripts/with-desktop.sh -- \
    node scripts/demo.js "$PWD/out/demo" "$logs" "${docs[@]}"
fi

# With a display: the stand-in, a window for computer tasks to work in, and the app.
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT INT TERM

node devservice/main.js --port "$TARVIN_LOCAL_PORT" >"$logs/standin.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do curl -fs "http://127.0.0.1:$TARVIN_LOCAL_PORT/api/v1/desktop/version" >/dev/null && break; sleep 0.1; done
# The test window ends when its input does: hold a pipe open for it while the app runs.
fifo=$(mktemp -u /tmp/tarvin-window.XXXXXX)
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"
build-local/tests/x11/x11_fixture "Tarvin test window" <&3 >/dev/null 2>&1 &
pids+=($!)
echo "the app is running (its messages: $logs/app.log); close its window or press Ctrl+C to stop"
# In the background, so that a signal to this script reaches the cleanup at once.
./build-local/tarvin >"$logs/app.log" 2>&1 &
pids+=($!)
wait "$!"
