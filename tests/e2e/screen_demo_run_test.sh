#!/usr/bin/env bash
# A complete run on the demo board, seen in an 80x25 tmux pane: the banner,
# the progress line at 100%, one Created line per bulletin and Done., with
# their colours (capture-pane -e) as checked in; exit code 0; the board's
# files keep their bytes and modification times; no temporary file is left.
#
# Usage: screen_demo_run_test.sh <tnbul-binary> <source-dir> <build-dir>
# With TNBUL_E2E_UPDATE=1 the capture is written to the expected file.
set -euo pipefail

tnbul=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source_dir=$2
build_dir=$3
expected="$source_dir/tests/e2e/expected/screen_demo_run.txt"
source "$source_dir/tests/e2e/tmux_screen.sh"
work=$(new_workdir e2e-screen-demo)
trap 'tmux_cleanup; rm -rf "$work"' EXIT

demo="$work/demo"
copy_demo "$demo" "$build_dir/tnbul-boardwriter"
board_before=$(cd "$demo/BOARD" && sha256sum ./*.DAT && stat -c '%n %y' ./*.DAT)

screen_run "$demo" DEMO.CFG
screen_wait 20
[ "$screen_status" = 0 ] || fail "exit code $screen_status, expected 0"

screen_expect_rows 1 25 "$expected"
if [ "${TNBUL_E2E_UPDATE:-}" != 1 ]; then
  # The same in words, so that a failure says what is missing.
  [[ "$(screen_row 2)" == *"TNBUL v1.00 - Tarnovel Top Users Bulletin Generator"* ]] ||
    fail "no banner in row 2: $(screen_row 2)"
  [ "$(screen_row 7)" = "Building statistics [100%]" ] || fail "row 7: $(screen_row 7)"
  [ "$(screen_row 9)" = 'Created: BULLETIN\TOPPOST.TXT' ] || fail "row 9: $(screen_row 9)"
  [ "$(screen_row 10)" = 'Created: BULLETIN\TOPCALL.TXT' ] || fail "row 10: $(screen_row 10)"
  [ "$(screen_row 11)" = 'Created: BULLETIN\TOPFILE.TXT' ] || fail "row 11: $(screen_row 11)"
  [ "$(screen_row 14)" = "Done." ] || fail "row 14: $(screen_row 14)"
  # Done. in light green (DOS colour 10): SGR 92.
  done_row=$(screen_capture 14 14)
  [[ "${done_row%%Done.*}" == *"92m"* ]] || fail "Done. is not light green: $(cat -v <<<"$done_row")"
  [ "$(screen_cursor)" = "1,16" ] || fail "cursor at $(screen_cursor), expected 1,16"
fi

board_after=$(cd "$demo/BOARD" && sha256sum ./*.DAT && stat -c '%n %y' ./*.DAT)
[ "$board_before" = "$board_after" ] || fail "the board's files changed"
leftover=$(temporary_files "$demo")
[ -z "$leftover" ] || fail "temporary files left: $leftover"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: the demo run as a person sees it"
