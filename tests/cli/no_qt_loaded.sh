#!/bin/bash
# zimbrel-cli loads no Qt library for bitmaps, SVG, ZPL, a batch or --help, and opens its Qt
# module for a PDF, which still comes out whole.
# Usage: no_qt_loaded.sh ZIMBREL_CLI SCRATCH_DIR
set -u
cli=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
printf '869050451111\tone\n400638133393\n' > list.txt
status=0

# Runs the command under the loader's trace; prints how many shared objects it loaded.
traced() {
  local name=$1
  shift
  LD_DEBUG=libs LD_DEBUG_OUTPUT="$dir/$name.trace" "$cli" "$@" > "$name.out" 2> "$name.err"
  local code=$?
  cat "$dir/$name.trace".* > "$name.libs" 2>/dev/null
  rm -f "$dir/$name.trace".*
  echo "$name: exit $code, $(grep -c 'calling init:' "$name.libs") shared objects"
  return $code
}

check_no_qt() {
  local name=$1
  shift
  if ! traced "$name" "$@"; then
    echo "error: $name failed:"; cat "$name.err"; status=1; return
  fi
  if grep -E 'calling init: .*lib(Qt6|zimbrel-cli-qt)' "$name.libs" > /dev/null || grep -q 'zimbrel-cli-qt' "$name.libs"; then
    echo "error: $name loaded Qt:"; grep -E 'calling init: .*(Qt6|zimbrel-cli-qt)' "$name.libs" | head -5; status=1
  fi
}

check_no_qt png -s ean13 -o x.png 012345678905
check_no_qt bmp -s ean13 -o x.bmp 012345678905
check_no_qt svg -s ean13 -o x.svg 012345678905
check_no_qt zpl -s ean13 -o x.zpl 012345678905
check_no_qt batch --batch list.txt --out-dir out --format png
check_no_qt help --help
for f in x.png x.bmp x.svg x.zpl out/one.png out/000002.png; do
  [[ -s $f ]] || { echo "error: $f was not written"; status=1; }
done

if traced pdf -s ean13 -o x.pdf 012345678905 && head -c 5 x.pdf | grep -q '%PDF-'; then
  grep -q 'calling init: .*zimbrel-cli-qt.so' pdf.libs || { echo "error: the PDF was made without the Qt module"; status=1; }
else
  echo "error: no PDF:"; cat pdf.err; status=1
fi
[[ $status -eq 0 ]] && echo "no Qt library loaded for bitmaps, SVG, ZPL, a batch or --help"
exit $status
