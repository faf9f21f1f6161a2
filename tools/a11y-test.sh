#!/usr/bin/env bash
# Runs the editor's start-up, open-game, shape-window and shut-down GUI
# tests with the accessibility bridge on, as for a user of a screen reader:
# on a private D-Bus session bus and a virtual display, with the
# accessibility bus (whose registry starts on it) and a listening client
# started here, so that a toolkit critical seen only with accessibility
# fails the run (G_DEBUG=fatal-criticals). Each test runs in a process of
# its own, as under ctest.
# Usage: tools/a11y-test.sh <build-folder>
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
for need in dbus-run-session xvfb-run "$launcher" "$build/tests/a11y_listener"; do
  if ! command -v "$need" >/dev/null; then
    echo "a11y-test: $need is missing" >&2
    exit 1
  fi
done

# First a session bus of our own, then a display: both go with this run.
case "${ZOREL_A11Y_STAGE:-}" in
  "") export ZOREL_A11Y_STAGE=bus; exec dbus-run-session -- "$0" "$@" ;;
  bus) export ZOREL_A11Y_STAGE=display; exec xvfb-run -a "$0" "$@" ;;
esac

unset NO_AT_BRIDGE
export LC_ALL=C GSETTINGS_BACKEND=memory G_DEBUG=fatal-criticals
export HOME="$build/test-home"
logs="$build/a11y-logs"
rm -rf "$logs"
mkdir -p "$HOME" "$logs"
pids=()
stop() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap stop EXIT

"$launcher" --launch-immediately >"$logs/bus.log" 2>&1 &
pids+=($!)
"$build/tests/a11y_listener" >"$logs/listener.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -q listening "$logs/listener.log" && break
  sleep 0.1
done
if ! grep -q listening "$logs/listener.log"; then
  cat "$logs/listener.log" >&2
  echo "a11y-test: the accessibility client did not start" >&2
  exit 1
fi

tests="$build/tests/mapedit/test_mapedit"
names=$("$tests" --gtest_list_tests --gtest_filter='StudioStartup.*:Opening.*:Shape_window.*' |
  awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
run_one() {
  if ! "$tests" --gtest_filter="$1" >"$logs/$1.log" 2>&1; then
    grep -v '^\[SnapZone\]' "$logs/$1.log" >&2
    echo "a11y-test: $1 failed with the accessibility bridge on" >&2
    return 1
  fi
}
(
  failed=0
  for name in $names; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
      wait -n || failed=1
    done
    run_one "$name" &
  done
  while [ "$(jobs -rp | wc -l)" -gt 0 ]; do
    wait -n || failed=1
  done
  exit "$failed"
)
echo "a11y-test: $(echo "$names" | wc -w) tests passed with the accessibility bridge on"
