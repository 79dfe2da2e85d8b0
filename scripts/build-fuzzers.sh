#!/usr/bin/env bash
# Builds every fuzz target with clang, libFuzzer and the address and undefined-behaviour
# sanitizers in a tree of its own. Exit 77 (skipped) when clang is not installed.
# Usage: build-fuzzers.sh <source folder> <fuzz tree>
set -euo pipefail
source_dir=$1
tree=$2
if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "fuzz targets skipped: clang is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
launcher=()
[ -n "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER"
                                                      -DCMAKE_C_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER")
cmake -S "$source_dir" -B "$tree" -DHALVOR_FUZZ_BUILD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$tree" --target fuzzers -j"$(nproc)"
