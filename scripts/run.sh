#!/usr/bin/env bash
# Starts the built program.
set -euo pipefail
build="${1:-build}"
if [ -x "$build/bin/zimbrel" ]; then
  exec "$build/bin/zimbrel"
fi
echo "Zimbrel: the windows are not built yet; engine version $(cat "$build/VERSION" 2>/dev/null || echo unknown)"
