#!/usr/bin/env bash
# Starts the program on a virtual X server, reads the preview from a screenshot of the screen
# and the "&Clipboard" picture from another process, both with zbarimg, checks the X11 title
# of every window it opens (each exactly its own caption), then ends the program with
# "&Exit". Every wait is bounded: something wrong fails the test, never hangs it.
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
# No print queue: printing must end in the program's error box, never on paper.
export CUPS_SERVER=/nonexistent/zimbrel-cups.sock
"$program" >"$work/program.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

# Both names the X server holds for a window, exactly the caption.
check_title() {
  local id="$1" expected="$2" wm net
  wm=$(xprop -id "$id" WM_NAME | sed -n 's/^WM_NAME([A-Z0-9_]*) = "\(.*\)"$/\1/p')
  net=$(xprop -id "$id" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME([A-Z0-9_]*) = "\(.*\)"$/\1/p')
  [ "$wm" = "$expected" ] && [ "$net" = "$expected" ] ||
    fail "window title: WM_NAME \"$wm\", _NET_WM_NAME \"$net\"; expected \"$expected\""
}

# The first visible window with exactly that title other than the main window.
wait_window() {
  local title="$1" id
  for _ in $(seq 1 40); do
    for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null); do
      [ "$id" != "${win:-}" ] && { echo "$id"; return 0; }
    done
    sleep 0.25
  done
  return 1
}

win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Varnok Zimbrel' 2>/dev/null | head -n 1 || true)
[ -n "$win" ] || fail "the main window did not appear"
check_title "$win" "Varnok Zimbrel"
xprop -id "$win" WM_CLASS | grep -q '"Varnok Zimbrle"' || fail "the window class is not the application's name"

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

# The about box (F1), closed by Escape.
timeout 10 xdotool key F1
about=$(wait_window "Varnok Zimbrel") || fail "F1 did not show the about box"
check_title "$about" "Varnok Zimbrel"
timeout 10 xdotool windowfocus --sync "$about" && timeout 10 xdotool key Escape
for _ in $(seq 1 20); do xdotool search --onlyvisible --name '^Varnok Zimbrel$' | grep -qx "$about" || break; sleep 0.25; done
xdotool search --onlyvisible --name '^Varnok Zimbrel$' | grep -qx "$about" && fail "Escape did not close the about box"

# The print dialog (Ctrl+P); printing without a queue gives an error box captioned "Print".
timeout 10 xdotool windowfocus --sync "$win"
timeout 10 xdotool key ctrl+p
dialog=$(wait_window "Print infomation") || fail "Ctrl+P did not show the print dialog"
check_title "$dialog" "Print infomation"
timeout 10 xdotool windowfocus --sync "$dialog" && timeout 10 xdotool key Return
box=$(wait_window "Print") || fail "printing without a printer showed no error box"
check_title "$box" "Print"
timeout 10 xdotool windowfocus --sync "$box" && timeout 10 xdotool key Return

# A colour dialog is titled after what it edits.
timeout 10 xdotool windowfocus --sync "$win"
timeout 10 xdotool key alt+o
colour=$(wait_window "Background Color") || fail "the background colour dialog did not appear"
check_title "$colour" "Background Color"
timeout 10 xdotool windowfocus --sync "$colour" && timeout 10 xdotool key Escape
import -window root "$work/dialogs.png"

timeout 10 xdotool windowfocus --sync "$win"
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
echo "xvfb smoke: preview and clipboard read as $expected; window titles exact; Exit ended the program"
