#!/usr/bin/env bash
# Runs end-to-end test files in two private desktops at once, half the files in each, each desktop
# in a network of its own (the stand-in service listens on one fixed port). The halves are matched
# by size. Where no network of its own can be made (not root), one desktop runs them all. Prints
# each half's output and ends with the line "N passed, N failed".
#   scripts/e2e-halves.sh [--screen WxHxD] -- FILE...
set -uo pipefail
cd "$(dirname "$0")/.."
screen=()
if [ "${1:-}" = "--screen" ]; then screen=(--screen "$2"); shift 2; fi
[ "${1:-}" = "--" ] && shift
run=(node --test --test-concurrency=1 --test-timeout=300000)

if ! unshare --net true 2>/dev/null; then
  exec scripts/with-desktop.sh "${screen[@]}" -- "${run[@]}" "$@"
fi

# The largest file first, each into the lighter half.
halves=("" "")
weight=(0 0)
while read -r size file; do
  i=0; [ "${weight[1]}" -lt "${weight[0]}" ] && i=1
  halves[$i]+="$file "
  weight[$i]=$((weight[i] + size))
done < <(for f in "$@"; do echo "$(stat -c %s "$f") $f"; done | sort -rn)

out=$(mktemp -d /tmp/tarvin-halves.XXXXXX)
trap 'rm -rf "$out"' EXIT
pids=()
for i in 0 1; do
  read -ra files <<<"${halves[$i]}"
  [ ${#files[@]} -gt 0 ] || continue
  scripts/private-net.sh -- scripts/with-desktop.sh "${screen[@]}" -- "${run[@]}" "${files[@]}" >"$out/$i.log" 2>&1 &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done

passed=0 failed=0
for i in 0 1; do
  [ -f "$out/$i.log" ] || continue
  echo "---- half $((i + 1)): ${halves[$i]}"
  cat "$out/$i.log"
  p=$(grep -aoP '^# pass \K[0-9]+' "$out/$i.log" | tail -1)
  f=$(( $(grep -aoP '^# fail \K[0-9]+' "$out/$i.log" | tail -1 || echo 0) + $(grep -aoP '^# cancelled \K[0-9]+' "$out/$i.log" | tail -1 || echo 0) ))
  passed=$((passed + ${p:-0}))
  failed=$((failed + f))
done
echo "$passed passed, $failed failed"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
