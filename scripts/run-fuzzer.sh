#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds, starting from its seed folder. New inputs go
# to a scratch folder, never into the seeds; a finding is kept beside the target and fails
# the run. Exit 77 (skipped) when the target was not built (no clang).
# Usage: run-fuzzer.sh <target> <seed folder> <seconds> [more libFuzzer options]
set -euo pipefail
target=$1
seeds=$2
seconds=$3
shift 3
if [ ! -x "$target" ]; then
  echo "fuzz target skipped: $target was not built (no clang)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings="$(dirname "$target")/findings"
mkdir -p "$findings"
# Seeds are read first (each one is a regression case), then fuzzing goes on in the scratch folder.
# libFuzzer's own exit code for a finding is 77, which ctest would read as "skipped".
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -error_exitcode=1 -timeout_exitcode=1 \
  -artifact_prefix="$findings/$(basename "$target")-" "$@" "$scratch" "$seeds"
