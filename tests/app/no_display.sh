#!/usr/bin/env bash
# Without a display the program and `make run`'s script end at once with a clear message and
# a non-zero status, rather than Qt's abort.
# Usage: no_display.sh PROGRAM RUN_SCRIPT BUILD_DIR
set -uo pipefail
program="$1"
script="$2"
build="$3"
fail() { echo "no display: $*" >&2; exit 1; }

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "the program ended with status $status: $out"
grep -q "no display: set DISPLAY" <<<"$out" || fail "the program said: $out"

# Asking Qt for X or Wayland by name does not get round the check.
for platform in xcb wayland "wayland;xcb" "xcb:nograb"; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM="$platform" timeout 20 "$program" 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "QT_QPA_PLATFORM=$platform: the program ended with status $status: $out"
  grep -q "no display: set DISPLAY" <<<"$out" || fail "QT_QPA_PLATFORM=$platform: the program said: $out"
done

# A display that is named but does not answer: the same status and a message, no abort.
if [ ! -e /tmp/.X11-unix/X9797 ]; then
  out=$(env -u WAYLAND_DISPLAY DISPLAY=:9797 QT_QPA_PLATFORM=xcb timeout 20 "$program" 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "DISPLAY=:9797: the program ended with status $status: $out"
  grep -q "no display could be opened" <<<"$out" || fail "DISPLAY=:9797: the program said: $out"
fi

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 bash "$script" "$build" 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "the run script ended with status 0"
grep -q "no display: set DISPLAY, or use $build/bin/zimbrel-cli" <<<"$out" || fail "the run script said: $out"
echo "no display: both end with a message and a non-zero status"
