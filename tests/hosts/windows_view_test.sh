#!/usr/bin/env bash
# tnbul-view.exe under Wine, started by cmd, which leaves "*" and "?" to the
# program: a pattern in the last part of a name shows each matching file in
# name order (directories left out, case ignored), in --html as one page; a
# pattern that matches nothing is named, exit 1, and the other files shown;
# a long name is shown once, not again under its 8.3 name.
#
# Usage: windows_view_test.sh <tnbul.exe> <source-dir> <build-dir>
set -euo pipefail

source_dir=$2
build_dir=$3
viewer="$build_dir/tnbul-view.exe"

source "$source_dir/tests/e2e/test_lib.sh"
source "$source_dir/tests/hosts/wine.sh"
work=$(new_workdir windows-view)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/BULLETIN/OLD.TXT"  # a directory the pattern matches too
printf '|09second\r\n' >"$work/BULLETIN/TOPPOST.TXT"
printf '|12first\r\n' >"$work/BULLETIN/TOPCALL.TXT"
printf 'not a bulletin\r\n' >"$work/BULLETIN/NOTES.DOC"
# A long name, which the system also lists under its 8.3 name: shown once.
printf '|10third\r\n' >"$work/BULLETIN/TOP POSTERS OF THE MONTH.TXT"
cp "$viewer" "$work/"

# view <expected exit> <cmd line>: the line run by cmd in $work; standard
# output to out.txt, standard error to err.txt.
view() {
  local want=$1 line=$2 status=0
  (cd "$work" && wine_run out.txt err.txt cmd /c "$line" </dev/null) || status=$?
  [ "$status" = "$want" ] || fail "$line: exit $status, expected $want: $(cat "$work/err.txt")"
}

view 0 'tnbul-view.exe --html BULLETIN\*.TXT'
tr -d '\r' <"$work/out.txt" >"$work/page.html"
grep -q '<title>BULLETIN\\TOP POSTERS OF THE MONTH.TXT, BULLETIN\\TOPCALL.TXT, BULLETIN\\TOPPOST.TXT</title>' "$work/page.html" ||
  fail "--html BULLETIN\\*.TXT: the page is not of the three files: $(grep '<title>' "$work/page.html")"
[ "$(grep -c '<pre class="tnbul">' "$work/page.html")" = 3 ] || fail "--html: not three blocks"
first=$(grep -n 'first' "$work/page.html" | cut -d: -f1)
second=$(grep -n 'second' "$work/page.html" | cut -d: -f1)
[ -n "$first" ] && [ -n "$second" ] && [ "$first" -lt "$second" ] || fail "--html: the blocks are not in name order"
[ -s "$work/err.txt" ] && fail "--html: $(cat "$work/err.txt")"

view 0 'tnbul-view.exe --text bulletin\top????.txt'
[ "$(tr -d '\r' <"$work/out.txt")" = "$(printf 'first\nsecond')" ] || fail "?: $(cat "$work/out.txt")"

view 1 'tnbul-view.exe --text BULLETIN\*.BAK BULLETIN\TOPCALL.TXT'
[ "$(tr -d '\r' <"$work/out.txt")" = first ] || fail "no match: the other file: $(cat "$work/out.txt")"
[ "$(tr -d '\r' <"$work/err.txt")" = 'tnbul-view: BULLETIN\*.BAK: no file matches' ] ||
  fail "no match: $(cat "$work/err.txt")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: tnbul-view.exe expands wildcards under cmd"
