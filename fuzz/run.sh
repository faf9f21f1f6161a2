#!/usr/bin/env bash
# Runs every fuzz target for a bounded time over its seed corpus, several
# targets at once (ZOREL_FUZZ_JOBS, default half the cores, at most 8).
# Usage: fuzz/run.sh <build-dir> [seconds-per-target]
set -euo pipefail
build=${1:?build folder}
secs=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
jobs=${ZOREL_FUZZ_JOBS:-$(( $(nproc) / 2 ))}
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le 8 ] || jobs=8
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# run_target <binary>: one bounded run; leaves <name>.failed with its log
# tail when the target reports a fault.
run_target() {
  local bin=$1 name work
  name=$(basename "$bin")
  work=$(mktemp -d)
  local seeds="$here/corpus/${name#fuzz_}"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  if ! "$bin" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 \
        -print_final_stats=0 "$work" >"$work.log" 2>&1; then
    tail -n 60 "$work.log" >"$results/$name.failed"
  fi
  rm -rf "$work" "$work.log"
}

for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "== $(basename "$bin") ($secs s)"
  run_target "$bin" &
done
wait

status=0
for failed in "$results"/*.failed; do
  [ -e "$failed" ] || continue
  echo "FAILED: $(basename "$failed" .failed)"; cat "$failed"; status=1
done
exit $status
