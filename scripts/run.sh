#!/usr/bin/env bash
# Starts the built program.
set -euo pipefail
build="${1:-build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Zimbrel: no display: set DISPLAY, or use $build/bin/zimbrel-cli (see $build/bin/zimbrel-cli --help)" >&2
  exit 1
fi
if [ -x "$build/bin/zimbrel" ]; then
  exec "$build/bin/zimbrel"
fi
echo "Zimbrel: the windows are not built yet; engine version $(cat "$build/VERSION" 2>/dev/null || echo unknown)" >&2
exit 1
