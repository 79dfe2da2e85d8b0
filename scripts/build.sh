#!/usr/bin/env bash
# Configures and builds the client, its tests and benchmarks into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${HALVOR_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build_dir" -j"$(nproc)" "$@"
