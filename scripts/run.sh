#!/usr/bin/env bash
# The app against the local stand-in service. With a display it opens the app; without one it
# runs it under Xvfb and saves a screenshot of the main window, printing where.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export TARVIN_LOCAL_PORT="${TARVIN_LOCAL_PORT:-47613}"

if [ -z "${TARVIN_RUN_INNER:-}" ] && [ -z "${DISPLAY:-}" ]; then
  export TARVIN_RUN_INNER=headless
  exec scripts/with-desktop.sh -- "$0" "$@"
fi

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT INT TERM

node devservice/main.js --port "$TARVIN_LOCAL_PORT" &
pids+=($!)
for _ in $(seq 100); do curl -fs "http://127.0.0.1:$TARVIN_LOCAL_PORT/api/v1/desktop/version" >/dev/null && break; sleep 0.1; done

if [ "${TARVIN_RUN_INNER:-}" != headless ]; then
  ./build-local/tarvin
  exit $?
fi

./build-local/tarvin &
app=$!
pids+=($app)
shots="$PWD/out/screens"
mkdir -p "$shots"
for _ in $(seq 150); do
  xwininfo -root -tree | grep -q '"تاروین".*1180x780' && break
  sleep 0.1
done
# The page paints after the window maps; wait until the screen is no longer blank.
for _ in $(seq 100); do
  import -window root -crop 1180x780+370+150 "$shots/main.png" 2>/dev/null
  [ "$(convert "$shots/main.png" -format '%[fx:standard_deviation>0.01]' info: 2>/dev/null)" = 1 ] && break
  sleep 0.2
done
import -window root "$shots/main.png"
echo "screenshot of the main window: $shots/main.png"
