#!/usr/bin/env bash
# Smoke run of the benchmarks on a small generated game: checks that the
# generator gives the same bytes twice and that every benchmark runs. The
# figures are printed, not judged.
# Usage: tools/bench-smoke.sh <build-dir>
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/zorel_gamegen" "$work/a" "$build/data" >/dev/null
"$build/tools/zorel_gamegen" "$work/b" "$build/data" >/dev/null
# The configuration names its own folder: the one output that differs.
if ! diff -r -x zorel.cfg "$work/a" "$work/b" >/dev/null; then
  echo "zorel_gamegen: two runs differ"; exit 1
fi
"$build/bench/bench_shapes" --shapes 200 "$work/a/static"
"$build/bench/bench_shapeinfo" --runs 3 "$work/a/static"
GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 xvfb-run -a \
  "$build/bench/bench_startup" "$work/a/zorel.cfg" "$build/data" 5
GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 xvfb-run -a \
  "$build/bench/bench_browser" "$work/a/static/shapes.vga" "$work/a/zorel.cfg" "$build/data" 6
GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 xvfb-run -a \
  "$build/bench/bench_shapewindow" "$work/a/zorel.cfg" "$build/data" 1
