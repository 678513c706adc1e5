#!/usr/bin/env bash
# The Windows build's screen under Wine in an 80x25 tmux pane (Wine shows
# its console on the pane): the demo run shows the same rows as on Linux,
# with the DOS colours, and leaves the cursor where Linux leaves it, shown
# again; NO_COLOR leaves the colours out; Ctrl-C in the middle of a long
# run ends it with exit code 255, no temporary file left and the bulletin
# being written left as it was.
#
# Usage: windows_screen_test.sh <tnbul.exe> <source-dir> <build-dir>
set -euo pipefail

exe=$1
source_dir=$2
build_dir=$3
expected="$source_dir/tests/e2e/expected/screen_demo_run.txt"
source "$source_dir/tests/e2e/tmux_screen.sh"
source "$source_dir/tests/hosts/wine.sh"
work=$(new_workdir windows-screen)
trap 'tmux_cleanup; rm -rf "$work"' EXIT

# tmux_screen.sh starts "$tnbul": here a script that hands it to Wine.
make_runner() {  # make_runner <path> [VAR=value...]
  local path=$1
  shift
  printf '#!/bin/sh\nexec env WINEDEBUG=-all %s wine %q "$@"\n' "$*" "$exe" >"$path"
  chmod +x "$path"
}
tnbul="$work/tnbul"
make_runner "$tnbul"

make_demo() { copy_demo "$1" wine_run /dev/null /dev/stderr "$build_dir/tnbul-boardwriter.exe"; }
plain() { sed 's/\x1b\[[0-9;]*m//g; s/ *$//'; }

# --- The demo run: Linux's rows, colours, cursor ---
demo="$work/demo"
make_demo "$demo"
screen_run "$demo" DEMO.CFG
screen_wait 30
[ "$screen_status" = 0 ] || fail "exit code $screen_status, expected 0"
# Wine writes attribute 07h as the pane's default colours (SGR 39/49) where
# Linux names them (37/40), so the rows are compared as text and the colours
# one by one.
for i in $(seq 20); do
  screen_capture 1 25 | plain >"$work/rows"
  cmp -s "$work/rows" <(plain <"$expected") && break
  sleep 0.1
done
diff -u <(plain <"$expected") "$work/rows" >&2 || fail "the rows differ from Linux's"
[[ "$(screen_capture 14 14)" == *"92mDone."* ]] || fail "Done. is not light green"
[[ "$(screen_capture 2 2)" == *"44m"* ]] || fail "the banner has no blue background"
[[ "$(screen_capture 2 2)" == *"97mTNBUL"* ]] || fail "the banner's title is not white"
[ "$(screen_cursor)" = "1,16" ] || fail "cursor at $(screen_cursor), expected 1,16"
[ "$(tmux_ display-message -p '#{cursor_flag}')" = 1 ] || fail "the cursor was not shown again"

# --- NO_COLOR: the same glyphs, no DOS colours ---
make_runner "$tnbul" NO_COLOR=1
screen_run "$demo" DEMO.CFG
screen_wait 30
[ "$screen_status" = 0 ] || fail "NO_COLOR: exit code $screen_status, expected 0"
sleep 0.3
screen_capture 1 25 >"$work/no_color"
[ "$(plain <"$work/no_color")" = "$(plain <"$expected")" ] || fail "NO_COLOR: the rows differ"
if grep -qE $'\x1b\\[(3[0-7]|4[0-7]|9[0-7])m' "$work/no_color"; then
  fail "NO_COLOR: colours were shown: $(cat -v "$work/no_color" | head -3)"
fi
make_runner "$tnbul"

# --- Ctrl-C in a long run: 255, nothing left half-done ---
long="$work/long"
make_demo "$long"
{
  printf 's20&CA\r\nBOARD\\\r\n'
  for i in $(seq 1 3000); do printf 'TEMPLATES\\TOPPOST.TPL BULLETIN\\P%d.TXT\r\n' $((i % 20)); done
} >"$long/LONG.CFG"
screen_run "$long" LONG.CFG
for i in $(seq 200); do
  [[ "$(tmux_ capture-pane -p)" == *"Created: BULLETIN\\P3.TXT"* ]] && break
  sleep 0.05
done
tmux_ send-keys C-c
screen_wait 30
[ "$screen_status" = 255 ] || fail "Ctrl-C: exit code $screen_status, expected 255"
tmux_ capture-pane -p | grep -q '\^C' || fail "Ctrl-C: no ^C on the screen"
[ "$(tmux_ display-message -p '#{cursor_flag}')" = 1 ] || fail "Ctrl-C: the cursor is hidden"
leftover=$(temporary_files "$long")
[ -z "$leftover" ] || fail "Ctrl-C: temporary files left: $leftover"
for bulletin in "$long"/BULLETIN/P*.TXT; do
  cmp -s "$bulletin" "$source_dir/tests/e2e/expected/demo/TOPPOST.TXT" ||
    fail "Ctrl-C: $(basename "$bulletin") is not a whole bulletin"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS"
