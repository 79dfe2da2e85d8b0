#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite through ctest, inside a
# network namespace with only loopback where the machine allows it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${HALVOR_BUILD_DIR:-build}
scripts/build.sh
scripts/loopback-only.sh ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 600 "$@"
