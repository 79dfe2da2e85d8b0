#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it from its application folder.
# Without a display it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --target DorvanBank2
client="${HALVOR_BUILD_DIR:-build}/bin/DorvanBank2"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$client" "$@"
fi
exec "$client" "$@"
