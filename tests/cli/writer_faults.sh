#!/usr/bin/env bash
# Every writer of zimbrel-cli on a full disk and when killed: the old file stays byte for byte,
# no cut file appears under a final name, and the message gives the cause.
# Usage: writer_faults.sh ZIMBREL_CLI FULL_DISK_SO WORK_DIR
set -uo pipefail
cli="$1"
shim="$2"
work="$3"
rm -rf "$work" && mkdir -p "$work"
# The printer's scratch files go elsewhere, so that the full disk is the target's.
scratch="$(mktemp -d /dev/shm/zimbrel-faults.XXXXXX 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A sanitizer runtime must come first among the loaded libraries unless told otherwise.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
full() {  # full BYTES_ALLOWED command...: runs the command on a disk that fills up
  local after="$1"
  shift
  TMPDIR="$scratch" LD_PRELOAD="$shim" ZIMBREL_FULL_DIR="$work" ZIMBREL_FULL_AFTER="$after" "$@"
}

# The PNG files among the arguments that do not end with their IEND chunk (one process for all).
cut_pngs() {
  perl -e 'for (@ARGV) { next unless -f; open(my $f, "<", $_) or next; binmode $f; seek($f, -8, 2);
           read($f, my $b, 8); print "$_\n" if $b ne "IEND\xAE\x42\x60\x82" }' "$@"
}

# Only the names listed may be in the directory (no scratch file, no cut file).
only() {
  local dir="$1"
  shift
  local have
  have="$(cd "$dir" && ls -A | sort | tr '\n' ' ')"
  local want
  want="$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')"
  [ "$have" = "$want" ] || fail "$dir holds [$have], expected [$want]"
}

# Single files, each format, over an existing file and as a new one; the full disk lets a few
# bytes through (a cut write) or none, and a failing sync.
for ext in png bmp svg pdf; do
  for after in 0 100; do
    d="$work/single-$ext-$after"
    mkdir -p "$d"
    head -c 3000 /dev/urandom >"$d/old.$ext"
    cp "$d/old.$ext" "$d/expected"
    out="$(cd "$d" && full "$after" "$cli" -s code128 "FULL-$ext" -o "old.$ext" 2>&1)"
    code=$?
    [ $code -eq 3 ] || fail "$ext over an old file on a full disk ($after bytes) exited $code: $out"
    grep -q "No space left on device" <<<"$out" || fail "$ext: the message misses the cause: $out"
    cmp -s "$d/old.$ext" "$d/expected" || fail "$ext: the old file changed"
    out="$(cd "$d" && full "$after" "$cli" -s code128 "FULL-$ext" -o "new.$ext" 2>&1)"
    code=$?
    [ $code -eq 3 ] || fail "new $ext on a full disk exited $code: $out"
    only "$d" "old.$ext" expected
  done
  d="$work/sync-$ext"
  mkdir -p "$d"
  echo old >"$d/old.$ext"
  out="$(cd "$d" && ZIMBREL_FULL_SYNC=1 full 100000000 "$cli" -s code128 "SYNC" -o "old.$ext" 2>&1)"
  code=$?
  [ $code -eq 3 ] && grep -q "Input/output error" <<<"$out" || fail "$ext: a failed sync gave $code: $out"
  [ "$(cat "$d/old.$ext")" = old ] || fail "$ext: the old file changed after a failed sync"
  only "$d" "old.$ext"
done

# A labels sheet: over an existing file and as a new one. A sheet small enough to stay in a
# write buffer until the file is closed, none of it written; a larger one none of it, and cut
# after 20,000 of its 40,000 bytes.
for run in "0 1:1" "0 1:400" "20000 1:400"; do
  read -r after records <<<"$run"
  d="$work/labels-$after-$records"
  mkdir -p "$d"
  head -c 5000 /dev/urandom >"$d/sheet.pdf"
  cp "$d/sheet.pdf" "$d/expected"
  for name in sheet.pdf new.pdf; do
    out="$(cd "$d" && full "$after" "$cli" --labels --layout a4-3x8-70x37 --sequence "$records" -s code128 -o "$name" 2>&1)"
    code=$?
    [ $code -eq 3 ] || fail "labels $name ($records) on a full disk ($after bytes) exited $code: $out"
    grep -q "No space left on device" <<<"$out" || fail "labels: the message misses the cause: $out"
  done
  cmp -s "$d/sheet.pdf" "$d/expected" || fail "labels ($records, $after bytes): the old sheet changed"
  only "$d" sheet.pdf expected
done

# The same for a ZPL job.
d="$work/labels-zpl"
mkdir -p "$d"
head -c 5000 /dev/urandom >"$d/sheet.zpl"
cp "$d/sheet.zpl" "$d/expected"
for after in 0 3000; do
  out="$(cd "$d" && full "$after" "$cli" --labels --layout roll-50x25 --sequence 1:100 -s code128 -o sheet.zpl 2>&1)"
  code=$?
  [ $code -eq 3 ] && grep -q "No space left on device" <<<"$out" || fail "a ZPL job on a full disk gave $code: $out"
done
cmp -s "$d/sheet.zpl" "$d/expected" || fail "a ZPL job changed the old file"
only "$d" sheet.zpl expected

# A batch on a disk with room for a few files: it stops at the first full write with one
# message and a summary, and every file it left is whole.
d="$work/batch"
mkdir -p "$d/out"
seq 1 400 | sed 's/^/ITEM/' >"$d/lines.txt"
out="$(full 6000 "$cli" --batch "$d/lines.txt" --out-dir "$d/out" --format png --jobs 2 -s code128 2>&1)"
code=$?
[ $code -eq 3 ] || fail "a batch on a full disk exited $code"
[ "$(grep -c "No space left on device" <<<"$out")" -eq 1 ] || fail "a batch on a full disk repeated itself: $out"
grep -q "because the disk is full: [0-9]* files were written" <<<"$out" || fail "a batch gave no summary: $out"
written="$(ls "$d/out" | wc -l)"
[ "$written" -gt 0 ] && [ "$written" -lt 400 ] || fail "a batch on a full disk wrote $written files"
cut="$(cut_pngs "$d/out"/*)"
[ -z "$cut" ] || fail "a batch on a full disk left cut files: $cut"
grep -q "$written files were written" <<<"$out" ||
  fail "the summary does not count the $written files written: $out"

# A symbolic link that names nothing: one rule for a single file, a batch and a labels sheet.
# It is refused, and the file it names is not made.
d="$work/links"
mkdir -p "$d/out"
ln -s "$d/missing.png" "$d/single.png"
ln -s "$d/missing.pdf" "$d/sheet.pdf"
ln -s "$d/missing-batch.png" "$d/out/LINK.png"
printf 'LINK\tLINK\n' >"$d/lines.txt"
for run in "-s code128 LINK -o $d/single.png" \
           "--labels --layout a4-3x8-70x37 --sequence 1:3 -s code128 -o $d/sheet.pdf" \
           "--batch $d/lines.txt --out-dir $d/out -s code128"; do
  # shellcheck disable=SC2086
  out="$("$cli" $run 2>&1)"
  code=$?
  [ $code -eq 3 ] && grep -q "symbolic link" <<<"$out" || fail "a dangling link ($run) gave $code: $out"
done
ls "$d"/missing* >/dev/null 2>&1 && fail "a dangling link's target was made: $(ls "$d"/missing*)"

# Killed: a batch, and a labels job over an existing sheet, at several moments.
for trial in 1 3 5; do
  d="$work/kill-$trial"
  mkdir -p "$d/out"
  seq 1 2000 | sed 's/^/KILL/' >"$d/lines.txt"
  "$cli" --batch "$d/lines.txt" --out-dir "$d/out" --format png --jobs 2 -s code128 2>/dev/null &
  pid=$!
  sleep "0.$((trial * 2))"
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  others="$(ls -A "$d/out" | grep -v '^[0-9]*\.png$')"
  [ -z "$others" ] || fail "a killed batch left $others"
  cut="$(cut_pngs "$d/out"/*)"
  [ -z "$cut" ] || fail "a killed batch left cut files: $cut"

  head -c 5000 /dev/urandom >"$d/sheet.pdf"
  cp "$d/sheet.pdf" "$d/expected"
  (cd "$d" && exec "$cli" --labels --layout a4-3x8-70x37 --sequence 1:300000 -s code128 -o sheet.pdf 2>/dev/null) &
  pid=$!
  sleep "0.$((trial * 2))"
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  # The old sheet, or the whole new one when the job finished before the signal came.
  if ! cmp -s "$d/sheet.pdf" "$d/expected"; then
    [ "$(head -c 5 "$d/sheet.pdf")" = "%PDF-" ] && tail -c 16 "$d/sheet.pdf" | grep -q "%%EOF" ||
      fail "a killed labels job left the sheet neither old nor whole"
  fi
  only "$d" sheet.pdf expected lines.txt out
done

if [ $failures -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all writers held"
