#!/usr/bin/env bash
# A process's cost of its first text: bench/FontStartup.cpp timed by hyperfine with the font
# resolution cache cold (removed before every run), warm, and turned off.
# Usage: bench/fonts.sh [BUILD]
set -euo pipefail
build="${1:-build-bench}"
program="$build/bin/zimbrel_font_startup"
cache="$(mktemp -d)"
trap 'rm -rf "$cache"' EXIT
export XDG_CACHE_HOME="$cache"
hyperfine -N --warmup 3 --runs 50 \
  --command-name cold --prepare "rm -rf $cache/zimbrel" "$program" \
  --command-name warm "$program" \
  --command-name off "env ZIMBREL_FONT_CACHE=0 $program"
# The font's own part, without loading the process: the median and the least of 21 runs each.
median() { sort -n | sed -n '1h; 11{p; x; p}' | paste -sd' '; }
for mode in cold warm off; do
  for i in $(seq 21); do
    [ "$mode" = cold ] && rm -rf "$cache/zimbrel"
    if [ "$mode" = off ]; then ZIMBREL_FONT_CACHE=0 "$program"; else "$program"; fi
  done | sed 's/.*, \([0-9]*\) us/\1/' | median | sed "s/^\([0-9]*\) \([0-9]*\)/$mode: median \1 us, least \2 us in the program/"
done
