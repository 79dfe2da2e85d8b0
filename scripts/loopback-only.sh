#!/usr/bin/env bash
# Runs a command in a network namespace whose only interface is loopback, so that nothing it starts
# (the client, an engine page, a test server) can look a name up or connect outside this machine.
# Making the namespace needs root; elsewhere the command runs as it is, and one line says so.
set -euo pipefail
if [ "$#" -eq 0 ]; then
  echo "usage: $0 command [args...]" >&2
  exit 2
fi
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null &&
   unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' loopback-only "$@"
fi
echo "loopback-only: no network namespace here (needs root, unshare and ip); running with this machine's network" >&2
exec "$@"
