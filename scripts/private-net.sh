#!/usr/bin/env bash
# Runs a command in a network of its own: a new network namespace with only its loopback, so that
# its servers on fixed ports (the stand-in service's) meet no other run's. Where namespaces cannot
# be made (not root), the command runs in the machine's network.
#   scripts/private-net.sh -- command args...
set -euo pipefail
[ "${1:-}" = "--" ] && shift
if [ -z "${TARVIN_PRIVATE_NET:-}" ] && unshare --net true 2>/dev/null; then
  exec env TARVIN_PRIVATE_NET=1 unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
