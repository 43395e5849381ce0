#!/usr/bin/env bash
# Starts the program on a virtual X server, reads the preview from a screenshot of the screen
# and the "&Clipboard" picture from another process, both with zbarimg, then ends the
# program with "&Exit". Every wait is bounded: something wrong fails the test, never hangs it.
# Usage: xvfb_smoke.sh PROGRAM WORKDIR
set -euo pipefail

program="$1"
work="$2"
expected="EAN-13:8690504511113"

if [ -z "${ZIMBREL_XVFB_INNER:-}" ]; then
  rm -rf "$work"
  mkdir -p "$work"
  export ZIMBREL_XVFB_INNER=1
  exec timeout -k 5 100 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" "$program" "$work"
fi

fail() {
  echo "xvfb smoke: $*" >&2
  echo "--- program output" >&2
  cat "$work/program.log" >&2 || true
  exit 1
}

export QT_QPA_PLATFORM=xcb
"$program" >"$work/program.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Varnok Zimbrel' 2>/dev/null | head -n 1 || true)
[ -n "$win" ] || fail "the main window did not appear"

# The first paint may come a little after the window is mapped.
read_ok=""
for _ in $(seq 1 20); do
  import -window root "$work/screen.png"
  if timeout 20 zbarimg -q "$work/screen.png" >"$work/screen.txt" 2>/dev/null && grep -qx "$expected" "$work/screen.txt"; then
    read_ok=1
    break
  fi
  sleep 0.5
done
[ -n "$read_ok" ] || fail "the screenshot does not read as $expected (read: $(cat "$work/screen.txt" 2>/dev/null))"

timeout 10 xdotool windowfocus --sync "$win" || fail "the main window did not take the focus"
timeout 10 xdotool key alt+c

clip_ok=""
for _ in $(seq 1 20); do
  if timeout 5 xclip -selection clipboard -t image/png -o >"$work/clipboard.png" 2>/dev/null &&
    timeout 20 zbarimg -q "$work/clipboard.png" >"$work/clipboard.txt" 2>/dev/null &&
    grep -qx "$expected" "$work/clipboard.txt"; then
    clip_ok=1
    break
  fi
  sleep 0.5
done
[ -n "$clip_ok" ] || fail "the clipboard does not hold a picture that reads as $expected"

timeout 10 xdotool key alt+e
for _ in $(seq 1 40); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end on Exit"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
trap - EXIT
echo "xvfb smoke: preview and clipboard read as $expected; Exit ended the program"
