#!/usr/bin/env bash
# Every way a run ends early, seen in an 80x25 tmux pane: the three help
# screen messages in row 18 with their colours (a RunConfig name holding an
# escape sequence shows it as glyphs, never lets the terminal act on it), a
# runtime error line, and Ctrl-C in the middle of a 65,535-user pass ("^C"
# behind the percentage, exit code 255, the cursor shown again). Exit codes and cursor are checked
# too, and that the board's files are unchanged and no temporary file left.
#
# Usage: screen_fatal_errors_test.sh <tnbul-binary> <source-dir> <build-dir>
# With TNBUL_E2E_UPDATE=1 the captures are written to the expected files.
set -euo pipefail

tnbul=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source_dir=$2
build_dir=$3
expected="$source_dir/tests/e2e/expected"
source "$source_dir/tests/e2e/tmux_screen.sh"
work=$(new_workdir e2e-screen-fatal)
trap 'tmux_cleanup; rm -rf "$work"' EXIT
update=${TNBUL_E2E_UPDATE:-}

board="$work/board"
mkdir -p "$board/BOARD" "$board/BULLETIN" "$board/TEMPLATES"
"$build_dir/tnbul-boardwriter" "$source_dir/demo/board.txt" "$board/BOARD" >/dev/null
cp "$source_dir"/demo/TEMPLATES/*.TPL "$board/TEMPLATES/"
printf '%s\r\n' 's20' 'NOBOARD' >"$board/NOHOME.CFG"
printf '%s\r\n' 's20' 'BOARD' 'TEMPLATES\TOPPOST.TPL BULLETIN\TOPPOST.TXT' >"$board/RUN.CFG"
board_state() { (cd "$board/BOARD" && sha256sum ./*.DAT && stat -c '%n %y' ./*.DAT); }
board_before=$(board_state)

# expect_message <name> <message in row 18> <args...>
expect_message() {
  local name=$1 message=$2
  shift 2
  screen_run "$board" "$@"
  screen_wait 10
  [ "$screen_status" = 1 ] || fail "$name: exit code $screen_status, expected 1"
  screen_expect_rows 18 18 "$expected/screen_fatal_$name.txt"
  [ -n "$update" ] && return
  [ "$(screen_row 18)" = "■ ERROR   - $message" ] || fail "$name: row 18 is $(screen_row 18)"
  [ "$(screen_cursor)" = "1,19" ] || fail "$name: cursor at $(screen_cursor), expected 1,19"
}

expect_message arguments "Invalid number of command line parameters" A.CFG B.CFG
# ESC [ 3 1 m would turn the rest red on a terminal: it must show as "←[31M".
expect_message runconfig "Couldn't find R←[31MX.CFG" $'r\e[31mx.cfg'
expect_message tarnovel 'Couldn'"'"'t find NOBOARD\TARNOVEL.DAT' NOHOME.CFG

# A runtime error (USERS.DAT is opened before anything is drawn): the
# report line, and the cursor below it.
mv "$board/BOARD/USERS.DAT" "$work/USERS.DAT"
screen_run "$board" RUN.CFG
screen_wait 10
[ "$screen_status" = 2 ] || fail "runtime error: exit code $screen_status, expected 2"
if [ -z "$update" ]; then
  report_row=$(tmux_ capture-pane -p | grep -n '^Runtime error 002 at 0002:0201\.$' | cut -d: -f1)
  [ -n "$report_row" ] || fail "runtime error: no report line: $(tmux_ capture-pane -p)"
  [ -z "$report_row" ] || [ "$(screen_cursor)" = "1,$((report_row + 1))" ] ||
    fail "runtime error: cursor at $(screen_cursor), expected below the report in row $report_row"
fi
mv "$work/USERS.DAT" "$board/BOARD/USERS.DAT"
board_after=$(board_state)
[ "$board_before" = "$board_after" ] || fail "the board's files changed"

# Under an emulator (a cross build) strace would stop the emulator, which
# takes the key differently: the Ctrl-C case is left to the native build.
if [ -n "${TNBUL_UNDER_EMULATOR:-}" ]; then
  echo "(under an emulator: the Ctrl-C case is not run)"
else
  # Ctrl-C typed into the pane while a 65,535-user pass runs. However fast
  # the pass, the key must arrive in the middle of it, so tnbul runs under
  # strace, which stops it (SIGSTOP) at its third mapping of USERS.DAT, two
  # windows into the pass. Stopped, it takes the key's SIGINT as pending; only
  # once the SIGINT is seen pending is it continued, and the SIGINT comes first.
  # strace with -o FILE never lets the key end strace itself and exits with
  # tnbul's own exit code.
  if ! command -v strace >/dev/null 2>&1; then
    echo "FAIL: strace is not installed" >&2
    exit 1
  fi
  big="$work/big"
  mkdir -p "$big/BOARD" "$big/BULLETIN" "$big/TEMPLATES"
  big=$(cd "$big" && pwd -P)
  "$build_dir/tnbul-boardwriter" --random-users 65535 --seed 3 "$big/BOARD" >/dev/null
  cp "$source_dir/demo/TEMPLATES/TOPPOST.TPL" "$big/TEMPLATES/"
  printf 'previous\r\n' >"$big/BULLETIN/TOPPOST.TXT"
  printf '%s\r\n' 'ca' 'BOARD' 'TEMPLATES\TOPPOST.TPL BULLETIN\TOPPOST.TXT' >"$big/RUN.CFG"
  big_before=$(cd "$big/BOARD" && sha256sum ./*.DAT && stat -c '%n %y' ./*.DAT)
  trace="$big/../strace.log"
  screen_wrapper=(strace -f -o "$trace" --interruptible=never -P "$big/BOARD/USERS.DAT"
    -e trace=mmap -e inject=mmap:signal=SIGSTOP:when=3)
  screen_run "$big" RUN.CFG
  screen_wrapper=()
  # tnbul's process id, from strace's line for the stop.
  stopped=
  for _ in $(seq 200); do
    stopped=$(sed -n 's/^\([0-9]*\) *--- stopped by SIGSTOP ---$/\1/p' "$trace" 2>/dev/null || true)
    [ -n "$stopped" ] && break
    sleep 0.05
  done
  [ -n "$stopped" ] || fail "Ctrl-C: the pass was never stopped at its third window: $(cat "$trace")"
  tmux_ send-keys C-c
  # SIGINT (signal 2) pending: bit 1 of the process's shared pending set.
  pending=
  for _ in $(seq 200); do
    [ -z "$stopped" ] && break
    mask=$(sed -n 's/^ShdPnd:[[:space:]]*//p' "/proc/$stopped/status" 2>/dev/null || true)
    [ -n "$mask" ] && (((16#$mask >> 1) & 1)) && pending=1 && break
    sleep 0.05
  done
  [ -n "$pending" ] || fail "Ctrl-C: the key's SIGINT never reached the stopped tnbul"
  [ -z "$stopped" ] || kill -CONT "$stopped" 2>/dev/null || true
  screen_wait 10
  [ "$screen_status" = 255 ] || fail "Ctrl-C: exit code $screen_status, expected 255"
  if [ -z "$update" ]; then
    # Stopped in the middle, below 100%. The console's cursor stands right
    # behind the percentage, so "^C" is written there, over the "%]", and the
    # line break takes the cursor to the next row.
    [[ "$(screen_row 7)" =~ ^Building\ statistics\ \[\ {1,2}[0-9]{1,2}\^C$ ]] ||
      fail "Ctrl-C: not stopped in the middle of the pass: $(screen_row 7)"
    [ "$(screen_cursor)" = "1,8" ] || fail "Ctrl-C: cursor at $(screen_cursor), expected 1,8"
    [[ "$(tmux_ capture-pane -p)" != *"Created:"* ]] || fail "Ctrl-C: a bulletin was written"
    [ "$(tmux_ display-message -p '#{cursor_flag}')" = 1 ] || fail "Ctrl-C: the cursor is still hidden"
  fi
  [ "$(cat "$big/BULLETIN/TOPPOST.TXT")" = $'previous\r' ] || fail "Ctrl-C: the previous bulletin changed"
  big_after=$(cd "$big/BOARD" && sha256sum ./*.DAT && stat -c '%n %y' ./*.DAT)
  [ "$big_before" = "$big_after" ] || fail "Ctrl-C: the board's files changed"
fi

leftover=$(temporary_files "$work")
[ -z "$leftover" ] || fail "temporary files left: $leftover"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: every early end as a person sees it"
