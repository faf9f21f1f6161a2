#!/usr/bin/env bash
# Smoke run of the benchmarks on a small generated game: checks that the
# generator gives the same bytes twice and that every benchmark runs. The
# figures are printed, not judged.
# Usage: tools/bench-smoke.sh <build-dir>
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/zorel_gamegen" "$work/a" >/dev/null
"$build/tools/zorel_gamegen" "$work/b" >/dev/null
if ! diff -r "$work/a" "$work/b" >/dev/null; then
  echo "zorel_gamegen: two runs differ"; exit 1
fi
"$build/bench/bench_shapes" --shapes 200 "$work/a/static"
"$build/bench/bench_shapeinfo" --runs 3 "$work/a/static"
