#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it from its application folder.
# Without a display it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --target DorvanBank2
client="${HALVOR_BUILD_DIR:-build}/bin/DorvanBank2"
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  # Chromium's sandbox cannot start for root, and the engine would end without a word.
  echo "run-client: running as root, so the engine's sandbox is off (QTWEBENGINE_DISABLE_SANDBOX=1)" >&2
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$client" "$@"
fi
exec "$client" "$@"
