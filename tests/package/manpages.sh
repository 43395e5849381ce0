#!/usr/bin/env bash
# Both manual pages are true to the programs: every long option of zimbrel-cli --help has an
# entry in zimbrel-cli(1), and every menu and menu item of the window (read from app/*.cpp)
# is named in zimbrel(1). The failure says exactly what is missing and where it goes.
# Usage: manpages.sh ZIMBREL_CLI SOURCE_DIR
set -uo pipefail
cli="$1"
src="$2"
status=0

# The text of a page's source: font changes and escapes taken out, macros' arguments kept.
page_text() {
  sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\~/ /g' -e 's/\\&//g' -e 's/\\(em/-/g' \
      -e 's/^\.[A-Z][A-Z]* *//' -e 's/"//g' "$1" | tr '\n' ' ' | tr -s ' '
}

cli_page="$src/dist/man/zimbrel-cli.1.in"
missing=()
while read -r option; do
  grep -q -- "\\\\-\\\\-${option//-/\\\\-}\\b" "$cli_page" || missing+=("--$option")
done < <("$cli" --help | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sed 's/^--//' | sort -u)
if [ "${#missing[@]}" -ne 0 ]; then
  echo "FAIL: options of zimbrel-cli --help missing from dist/man/zimbrel-cli.1.in: ${missing[*]}"
  status=1
fi

window_page="$(page_text "$src/dist/man/zimbrel.1.in")"
missing=()
# Menus: addMenu(QStringLiteral("&File")); items: addItem(menu, "Name1", "&Caption...").
while IFS= read -r caption; do
  [ -n "$caption" ] || continue
  # A caption made at run time ("{%1}" of a field's name) names no fixed item.
  [[ "$caption" == *%[0-9]* ]] && continue
  grep -qF -- "$caption" <<<"$window_page" || missing+=("\"$caption\"")
done < <(cat "$src"/app/*.cpp |
  grep -oE 'addMenu\(QStringLiteral\("[^"]+"\)\)|addItem\([^,]+, *"[^"]+", *"[^"]+"\)|addAction\(QStringLiteral\("[^"]+"\)' |
  sed -E 's/.*"([^"]+)"\)+$/\1/' | sed -e 's/&//g' | sort -u)
if [ "${#missing[@]}" -ne 0 ]; then
  echo "FAIL: menus and menu items of the window missing from dist/man/zimbrel.1.in (name each under .SH MENUS): ${missing[*]}"
  status=1
fi
[ $status -eq 0 ] && echo "manual pages: every --help option and every menu item is described"
exit $status
