#!/usr/bin/env bash
# Runs tnbul on the demo board (written afresh from demo/board.txt with the
# board writer) and compares the bulletins byte for byte, the screen (the
# transcript tnbul writes when its output is not a terminal) and the exit
# code with the checked-in results. A second run on the same board checks
# the edges of bulletin writing: a bulletin that replaces the target of a
# symbolic link and keeps the link, one written to /DEV/NULL, and a run that
# stops on a missing directory with the previous bulletin left whole; the
# replaced bulletin keeps its permissions.
#
# Usage: demo_run_test.sh <tnbul-binary> <source-dir> <build-dir>
# With TNBUL_E2E_UPDATE=1 the results are written to the expected files.
set -euo pipefail

tnbul=$1
source_dir=$2
build_dir=$3
boardwriter="$build_dir/tnbul-boardwriter"
expected="$source_dir/tests/e2e/expected"
update=${TNBUL_E2E_UPDATE:-}

source "$source_dir/tests/e2e/test_lib.sh"
work=$(new_workdir e2e-demo-run)
trap 'rm -rf "$work"' EXIT

# compare <actual> <expected>: byte for byte, or write it when updating.
compare() {
  if [ "$update" = 1 ]; then
    cp "$1" "$2"
    echo "wrote $2"
  elif ! cmp -s "$1" "$2"; then
    fail "$1 differs from $2"
    diff <(od -c "$2") <(od -c "$1") | head -20 >&2 || true
  fi
}

# A fresh copy of the demo: board files, templates, run configuration.
make_demo() { copy_demo "$1" "$boardwriter"; }

# run <dir> <config> <expected exit code>: stdout goes to <dir>/screen.txt.
run() {
  local status=0
  (cd "$1" && env -u TARNOVEL -u TN -u BBS "$tnbul" "$2" </dev/null >screen.txt 2>stderr.txt) ||
    status=$?
  [ "$status" = "$3" ] || fail "$2 ended with exit code $status, expected $3"
  [ ! -s "$1/stderr.txt" ] || fail "$2 wrote to standard error: $(cat "$1/stderr.txt")"
}

# --- The demo run ---
demo="$work/demo"
make_demo "$demo"
# The board's files are only read: same bytes and same modification times
# after the run, even when they are read-only.
chmod a-w "$demo"/BOARD/*.DAT
board_before=$(cd "$demo/BOARD" && sha256sum ./*.DAT && stat -c '%n %Y.%y' ./*.DAT)
run "$demo" DEMO.CFG 0
board_after=$(cd "$demo/BOARD" && sha256sum ./*.DAT && stat -c '%n %Y.%y' ./*.DAT)
[ "$board_before" = "$board_after" ] || fail "the board's files changed: $board_after"
for bulletin in TOPPOST.TXT TOPCALL.TXT TOPFILE.TXT; do
  if [ -f "$demo/BULLETIN/$bulletin" ]; then
    compare "$demo/BULLETIN/$bulletin" "$expected/demo/$bulletin"
  else
    fail "no bulletin $bulletin"
  fi
done
compare "$demo/screen.txt" "$expected/demo/screen.txt"
leftover=$(ls -A "$demo/BULLETIN" | grep -v -x -e TOPPOST.TXT -e TOPCALL.TXT -e TOPFILE.TXT || true)
[ -z "$leftover" ] || fail "unexpected files in BULLETIN: $leftover"
[ ! -e "$demo/BULLETIN/TOPSYSOP.TXT" ] || fail "a missing template made a bulletin"

# --- Edges of bulletin writing ---
edge="$work/edge"
make_demo "$edge"
mkdir -p "$edge/PUBLIC"
printf 'old\r\n' >"$edge/PUBLIC/posters.txt"
chmod 0640 "$edge/PUBLIC/posters.txt"
ln -s ../PUBLIC/posters.txt "$edge/BULLETIN/TOPPOST.TXT"
printf 'previous bulletin\r\n' >"$edge/BULLETIN/TOPCALL.TXT"
printf '%s\r\n' 's20&CA' 'BOARD\' \
  'TEMPLATES\TOPPOST.TPL BULLETIN\TOPPOST.TXT' \
  'TEMPLATES\TOPFILE.TPL /DEV/NULL' \
  'TEMPLATES\TOPCALL.TPL NOWHERE\TOPCALL.TXT' \
  'TEMPLATES\TOPCALL.TPL BULLETIN\TOPCALL.TXT' >"$edge/EDGE.CFG"
run "$edge" EDGE.CFG 3
[ -L "$edge/BULLETIN/TOPPOST.TXT" ] || fail "the symbolic link was replaced"
[ "$(readlink "$edge/BULLETIN/TOPPOST.TXT")" = ../PUBLIC/posters.txt ] ||
  fail "the symbolic link changed its target"
compare "$edge/PUBLIC/posters.txt" "$expected/demo/TOPPOST.TXT"
[ "$(stat -c %a "$edge/PUBLIC/posters.txt")" = 640 ] ||
  fail "the replaced bulletin lost its permissions: $(stat -c %a "$edge/PUBLIC/posters.txt")"
[ -c /dev/null ] || fail "/dev/null is no longer a device"
[ "$(cat "$edge/BULLETIN/TOPCALL.TXT")" = $'previous bulletin\r' ] ||
  fail "the previous TOPCALL.TXT was touched"
compare "$edge/screen.txt" "$expected/demo_edge/screen.txt"
leftover=$(temporary_files "$edge/BULLETIN" "$edge/PUBLIC")
[ -z "$leftover" ] || fail "temporary files left behind: $leftover"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS"
