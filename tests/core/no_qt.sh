#!/bin/bash
# The engine and the drawing core include no Qt header, and the core's library links no Qt.
# Usage: no_qt.sh SOURCE_DIR CORE_LINK_LIBRARIES [FILE...]
# FILEs named after the libraries are let through for now (they are reported).
set -u
src=$1
libraries=$2
shift 2
allowed=" $* "
status=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[A-Za-z]*[>/]' "$file"; then
    if [[ $allowed == *" $rel "* ]]; then
      echo "note: $rel still includes Qt (allowed for now)"
    else
      echo "error: $rel includes a Qt header:"
      grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[A-Za-z]*[>/]' "$file"
      status=1
    fi
  fi
done < <(find "$src/barcode" "$src/core" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
if [[ $# -eq 0 && $libraries == *Qt* ]]; then
  echo "error: zimbrel_core links $libraries"
  status=1
fi
[[ $status -eq 0 ]] && echo "barcode/ and core/ are free of Qt"
exit $status
