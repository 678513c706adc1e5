#!/usr/bin/env bash
# The Windows build under Wine, end to end: the demo board gives the same
# bulletins and screen transcript, byte for byte, as the Linux build (the
# checked-in results of tests/e2e/expected/demo), and the board's files stay
# untouched; the program's own directory stands in for the board's when
# nothing names one. Then the fault cases that mean the same on Windows: missing and
# short board files, a USERS.DAT that is a directory, a wildcard template
# name, a missing directory, read-only board files, a
# read-only bulletin, drive letters (the system's own and TNBUL_DRIVE_X),
# names in the wrong case, device names, and a full disk where a small tmpfs
# can be mounted.
#
# Usage: windows_run_test.sh <tnbul.exe> <source-dir> <build-dir>
set -euo pipefail

tnbul=$1
source_dir=$2
build_dir=$3
boardwriter="$build_dir/tnbul-boardwriter.exe"
expected="$source_dir/tests/e2e/expected/demo"

source "$source_dir/tests/e2e/test_lib.sh"
source "$source_dir/tests/hosts/wine.sh"
work=$(new_workdir windows-run)
mounted=""
cleanup() {
  if [ -n "$mounted" ]; then umount "$mounted" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh copy of the demo, its board written by the Windows board writer.
make_demo() { copy_demo "$1" wine_run /dev/null /dev/stderr "$boardwriter"; }

# run <dir> <config> <expected exit code> [VAR=value...]: standard output
# (a pipe, so the transcript) goes to <dir>/screen.txt.
run() {
  local dir=$1 config=$2 want=$3
  shift 3
  local status=0
  (cd "$dir" && unset TARNOVEL TN BBS && for setting in "$@"; do export "${setting?}"; done &&
    wine_run screen.txt stderr.txt "$tnbul" "$config" </dev/null) || status=$?
  [ "$status" = "$want" ] ||
    fail "$config in $dir ended with exit code $status, expected $want; the transcript ends: $(tail -n 3 "$dir/screen.txt")"
  [ ! -s "$dir/stderr.txt" ] || fail "$config wrote to standard error: $(cat "$dir/stderr.txt")"
}

# last_line <dir>: the last line of the transcript, without its line end.
last_line() { tail -n 1 "$1/screen.txt" | tr -d '\r'; }

expect_runtime_error() {
  local dir=$1 number=$2
  local line
  line=$(last_line "$dir")
  [[ "$line" =~ ^Runtime\ error\ $number\ at\ [0-9A-F]{4}:[0-9A-F]{4}\.$ ]] ||
    fail "expected runtime error $number, the transcript ends with: $line"
}

write_config() {  # write_config <file> <line>...: lines ended with CR LF
  local file=$1
  shift
  printf '%s\r\n' "$@" >"$file"
}

# --- The demo run: same bulletins and transcript as on Linux ---
demo="$work/demo"
make_demo "$demo"
chmod a-w "$demo"/BOARD/*.DAT  # read-only board files are only read
board_before=$(cd "$demo/BOARD" && sha256sum ./*.DAT && stat -c '%n %y' ./*.DAT)
run "$demo" DEMO.CFG 0
board_after=$(cd "$demo/BOARD" && sha256sum ./*.DAT && stat -c '%n %y' ./*.DAT)
[ "$board_before" = "$board_after" ] || fail "the board's files changed: $board_after"
for bulletin in TOPPOST.TXT TOPCALL.TXT TOPFILE.TXT; do
  cmp -s "$demo/BULLETIN/$bulletin" "$expected/$bulletin" ||
    fail "$bulletin differs from the Linux bulletin"
done
# The lines after the screen show host paths with the host's separator.
sed 's#(TEMPLATES\\#(TEMPLATES/#' "$demo/screen.txt" | cmp -s - "$expected/screen.txt" ||
  fail "the transcript differs from Linux's"
leftover=$(ls -A "$demo/BULLETIN" | grep -v -x -e TOPPOST.TXT -e TOPCALL.TXT -e TOPFILE.TXT || true)
[ -z "$leftover" ] || fail "unexpected files in BULLETIN: $leftover"

# --- Names: lower case, the system's own drive letter, a mapped drive ---
names="$work/names"
make_demo "$names"
windows_dir="Z:$(printf '%s' "$names" | tr / '\\')"
write_config "$names/LOWER.CFG" 's20&CA' 'board\' 'templates\toppost.tpl bulletin\lower.txt'
run "$names" LOWER.CFG 0
cmp -s "$names/BULLETIN/LOWER.TXT" "$expected/TOPPOST.TXT" ||
  fail "names in lower case did not reach the demo's files"
write_config "$names/DRIVE.CFG" 's20&CA' "$windows_dir\\BOARD\\" \
  "$windows_dir\\TEMPLATES\\TOPPOST.TPL $windows_dir\\BULLETIN\\DRIVE.TXT"
run "$names" DRIVE.CFG 0
cmp -s "$names/BULLETIN/DRIVE.TXT" "$expected/TOPPOST.TXT" || fail "Z: did not lead to the board"
# TNBUL_DRIVE_Q still maps a drive letter, as on Linux: a board moved from
# another machine keeps the names its files hold.
write_config "$names/MAPPED.CFG" 's20&CA' 'Q:\BOARD\' 'Q:\TEMPLATES\TOPPOST.TPL Q:\BULLETIN\MAPPED.TXT'
run "$names" MAPPED.CFG 0 "TNBUL_DRIVE_Q=$windows_dir"
cmp -s "$names/BULLETIN/MAPPED.TXT" "$expected/TOPPOST.TXT" || fail "TNBUL_DRIVE_Q was not used"

# --- No variable and no line 2: the program's own directory holds the board ---
beside="$work/beside"
make_demo "$beside"
cp "$tnbul" "$beside/BOARD/tnbul.exe"
write_config "$beside/BESIDE.CFG" 's20&CA' '' 'TEMPLATES\TOPPOST.TPL BULLETIN\BESIDE.TXT'
status=0
(cd "$beside" && unset TARNOVEL TN BBS &&
  wine_run screen.txt screen.txt "$beside/BOARD/tnbul.exe" BESIDE.CFG </dev/null) || status=$?
[ "$status" = 0 ] || fail "a board beside the program: exit code $status"
cmp -s "$beside/BULLETIN/BESIDE.TXT" "$expected/TOPPOST.TXT" ||
  fail "the program's own directory was not taken for the board's"

# --- Board files missing or short ---
case_dir() {  # case_dir <name>: a fresh demo for one case
  local dir="$work/case-$1"
  make_demo "$dir"
  printf '%s' "$dir"
}
dir=$(case_dir no-tarnovel)
rm "$dir/BOARD/TARNOVEL.DAT"
run "$dir" DEMO.CFG 1
grep -q "Couldn't find BOARD\\\\TARNOVEL.DAT" "$dir/screen.txt" || fail "no message for TARNOVEL.DAT"
# After the transcript, where it was looked for, as a Windows path.
grep -q '(no BOARD\\TARNOVEL.DAT)' "$dir/screen.txt" ||
  fail "the place tried is not shown as a Windows path: $(tail -n 3 "$dir/screen.txt")"

dir=$(case_dir short-tarnovel)
truncate -s -1 "$dir/BOARD/TARNOVEL.DAT"
run "$dir" DEMO.CFG 100
expect_runtime_error "$dir" 100

dir=$(case_dir no-users)
rm "$dir/BOARD/USERS.DAT"
run "$dir" DEMO.CFG 2
expect_runtime_error "$dir" 002

dir=$(case_dir users-directory)
rm "$dir/BOARD/USERS.DAT"
mkdir "$dir/BOARD/USERS.DAT"
run "$dir" DEMO.CFG 5
expect_runtime_error "$dir" 005

# --- A wildcard template name: found by the search, then opened as written ---
dir=$(case_dir wildcard)
printf 'previous\r\n' >"$dir/BULLETIN/WILD.TXT"
write_config "$dir/WILD.CFG" 's20&CA' 'BOARD\' 'TEMPLATES\TOPP?ST.TPL BULLETIN\WILD.TXT'
run "$dir" WILD.CFG 2
expect_runtime_error "$dir" 002
[ "$(cat "$dir/BULLETIN/WILD.TXT")" = $'previous\r' ] || fail "the previous bulletin was touched"

# --- C: is the system's own drive: no hint to map it ---
dir=$(case_dir system-drive)
run "$dir" 'C:\NOPE\RUN.CFG' 1
grep -q "Couldn't find C:\\\\NOPE\\\\RUN.CFG" "$dir/screen.txt" || fail "no message for C:\NOPE\RUN.CFG"
if grep -q "is not mapped" "$dir/screen.txt"; then
  fail "C: was called unmapped: $(grep "is not mapped" "$dir/screen.txt")"
fi

# --- Bulletins: a missing directory, a read-only bulletin ---
dir=$(case_dir no-directory)
printf 'previous\r\n' >"$dir/BULLETIN/TOPCALL.TXT"
write_config "$dir/EDGE.CFG" 's20&CA' 'BOARD\' 'TEMPLATES\TOPCALL.TPL NOWHERE\TOPCALL.TXT' \
  'TEMPLATES\TOPCALL.TPL BULLETIN\TOPCALL.TXT'
run "$dir" EDGE.CFG 3
expect_runtime_error "$dir" 003
[ "$(cat "$dir/BULLETIN/TOPCALL.TXT")" = $'previous\r' ] || fail "the previous bulletin was touched"

dir=$(case_dir read-only-bulletin)
printf 'kept\r\n' >"$dir/BULLETIN/TOPPOST.TXT"
chmod a-w "$dir/BULLETIN/TOPPOST.TXT"  # Wine shows this as the read-only attribute
run "$dir" DEMO.CFG 5
expect_runtime_error "$dir" 005
[ "$(cat "$dir/BULLETIN/TOPPOST.TXT")" = $'kept\r' ] || fail "the read-only bulletin was replaced"
leftover=$(temporary_files "$dir/BULLETIN")
[ -z "$leftover" ] || fail "temporary files left behind: $leftover"

# --- Device names: NUL takes a bulletin, CON is no template ---
dir=$(case_dir devices)
write_config "$dir/DEVICES.CFG" 's20&CA' 'BOARD\' 'TEMPLATES\TOPFILE.TPL NUL' \
  'CON BULLETIN\CON.TXT' 'TEMPLATES\TOPPOST.TPL BULLETIN\AFTER.TXT'
run "$dir" DEVICES.CFG 0
grep -q '^Created: NUL$' "$dir/screen.txt" || fail "no bulletin written to NUL"
[ ! -e "$dir/BULLETIN/CON.TXT" ] || fail "CON was read as a template"
cmp -s "$dir/BULLETIN/AFTER.TXT" "$expected/TOPPOST.TXT" || fail "the run did not go on after CON"

# --- A full disk: bulletins on a tmpfs too small for them ---
dir=$(case_dir full-disk)
mkdir "$dir/FULL"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=4k tnbul-full "$dir/FULL" 2>/dev/null; then
  mounted="$dir/FULL"
  head -c 4096 /dev/zero >"$dir/FULL/FILLER" 2>/dev/null || true
  printf 'previous\r\n' >"$dir/FULL/TOPPOST.TXT" 2>/dev/null || true
  write_config "$dir/FULL.CFG" 's20&CA' 'BOARD\' 'TEMPLATES\TOPPOST.TPL FULL\TOPPOST.TXT'
  run "$dir" FULL.CFG 101
  expect_runtime_error "$dir" 101
  leftover=$(temporary_files "$dir/FULL")
  [ -z "$leftover" ] || fail "temporary files left on the full disk: $leftover"
  umount "$mounted"
  mounted=""
else
  echo "(skipped: the full-disk case needs root to mount a tmpfs, and none could be mounted)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS"
