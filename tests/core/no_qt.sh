#!/bin/bash
# The engine and the drawing core include no Qt header, and the core's library links no Qt.
# Usage: no_qt.sh SOURCE_DIR CORE_LINK_LIBRARIES
set -u
src=$1
libraries=$2
status=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[A-Za-z]*[>/]' "$file"; then
    echo "error: $rel includes a Qt header:"
    grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[A-Za-z]*[>/]' "$file"
    status=1
  fi
done < <(find "$src/barcode" "$src/core" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
if [[ $libraries == *Qt* ]]; then
  echo "error: zimbrel_core links $libraries"
  status=1
fi
[[ $status -eq 0 ]] && echo "barcode/ and core/ are free of Qt"
exit $status
