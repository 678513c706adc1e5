#!/usr/bin/env bash
# tnbul-view and its pager in a tmux pane of 10 rows: a bulletin longer than
# the window opens in less -R (its first rows in colour, the rest waiting),
# Ctrl-C leaves it running, q ends it and the viewer with 0; one that fits,
# --no-pager and output off a terminal never start a pager; PAGER is run as
# the user's command (a bare name as it is, a command line by the shell)
# and gets exactly the viewer's bytes, while no byte or name of a file ever
# reaches a shell.
#
# Usage: view_pager_test.sh <tnbul-binary> <source-dir> <build-dir>
set -euo pipefail

source_dir=$2
build_dir=$(cd "$3" && pwd)
viewer="$build_dir/tnbul-view"
source "$source_dir/tests/e2e/tmux_screen.sh"
work=$(new_workdir e2e-view-pager)
trap 'tmux_cleanup; rm -rf "$work"' EXIT
command -v less >/dev/null || { echo "FAIL: less is not installed" >&2; exit 1; }

rows=10
for ((i = 1; i <= 30; i++)); do printf '|%02dline %d\r\n' $((9 + i % 7)) "$i"; done >"$work/long.bul"
printf '|12short\r\none\r\ntwo\r\n' >"$work/short.bul"
# A name and a text that a shell would run (in $work, where the panes start).
hostile_name="$work/\$(touch pwned-name);touch pwned-name2.bul"
{ printf '$(touch %s/pwned-text)`touch %s/pwned-tick`\r\n' "$work" "$work"; cat "$work/long.bul"; } >"$hostile_name"

# start_view <environment words...> -- <viewer args...>: the viewer in a new
# pane of $rows rows, with the variables given (PAGER and LESS unset
# otherwise).
start_view() {
  local line arg
  printf -v line 'cd %q && env -u NO_COLOR -u PAGER -u LESS -u LV TERM=xterm' "$work"
  while [ "$1" != -- ]; do printf -v line '%s %q' "$line" "$1"; shift; done
  shift
  printf -v line '%s %q' "$line" "$viewer"
  for arg in "$@"; do printf -v line '%s %q' "$line" "$arg"; done
  tmux_cleanup
  runs=$((runs + 1))
  socket="$socket_base-$runs"
  rm -f "$work/status"
  tmux_ new-session -d -x 80 -y "$rows" \
    "$line; echo \$? > $(printf %q "$work/status"); $screen_end_mark; exec sleep 120"
}

# wait_for <seconds> <test command...>: polls until the command succeeds.
wait_for() {
  local tenths=$(($1 * 10)) i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
ended() { [ -s "$work/status" ]; }
pane_has() { tmux_ capture-pane -p | grep -q "$1"; }

# A long bulletin: less shows its first rows, in colour, and waits.
start_view -- "$work/long.bul"
wait_for 10 pane_has '^line 9' || fail "the pager did not show the start: $(tmux_ capture-pane -p | head -3)"
[ "$(screen_row 1)" = "line 1" ] || fail "row 1 in the pager: $(screen_row 1)"
pane_has '^line 10$' && fail "the pager showed more than its window"
tmux_ capture-pane -p -e | head -1 | grep -q $'\e\\[[0-9;]*9[0-7]' || fail "no colours through the pager (less without -R?)"
ended && fail "the viewer ended while its pager was still open"
tmux_ send-keys C-c
sleep 0.3
ended && fail "Ctrl-C in the pager ended the viewer under it"
tmux_ send-keys q
wait_for 10 ended || fail "the viewer did not end after q"
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "leaving the pager early: exit $(cat "$work/status" 2>/dev/null)"

# One that fits in the window (with the prompt's row), and --no-pager. The
# PAGER settings are command lines for the shell: the paths in them quoted,
# since $TMPDIR may hold a space.
printf -v pager_ran %q "$work/pager-ran"
for case in short no-pager; do
  args=("$work/short.bul")
  [ "$case" = no-pager ] && args=(--no-pager "$work/long.bul")
  start_view PAGER="touch $pager_ran" -- "${args[@]}"
  wait_for 10 ended || fail "${args[*]}: the viewer did not end by itself"
  [ "$(cat "$work/status")" = 0 ] || fail "${args[*]}: exit $(cat "$work/status")"
done
screen_wait_taken_in
# The last line, then the row the cursor waits on.
[ "$(screen_row 9)" = "line 30" ] || fail "--no-pager: the last line is not the bulletin's: $(screen_row 9)"
[ -e "$work/pager-ran" ] && fail "a pager ran for a bulletin that fits, or with --no-pager"

# Off a terminal nothing changes, even with PAGER set.
PAGER="touch $pager_ran" "$viewer" "$work/long.bul" >"$work/piped.txt"
[ -e "$work/pager-ran" ] && fail "a pager ran off a terminal"
[ "$(wc -l <"$work/piped.txt")" = 30 ] || fail "off a terminal: $(wc -l <"$work/piped.txt") lines"

# PAGER as a command line: the shell runs the user's setting, the pager gets
# the viewer's bytes exactly; a file's name and text never reach a shell.
start_view PAGER="cat > $(printf %q "$work/paged")" -- "$hostile_name"
wait_for 10 ended || fail "PAGER=cat >: the viewer did not end"
[ "$(cat "$work/status")" = 0 ] || fail "PAGER=cat >: exit $(cat "$work/status")"
script -qec "$(printf '%q --no-pager %q' "$viewer" "$hostile_name")" /dev/null | tr -d '\r' >"$work/direct"
cmp -s "$work/paged" "$work/direct" || fail "the pager got other bytes than the viewer writes: $(cmp "$work/paged" "$work/direct" 2>&1)"
grep -q 'line 30' "$work/paged" || fail "the pager did not get the whole bulletin"
for made in pwned-name pwned-name2.bul pwned-text pwned-tick; do
  [ -e "$work/$made" ] && fail "a file's name or text was run by a shell: $made"
done

# A bare program name is run as it is (here one that is not there: the
# viewer says so and shows the text itself). Searched for in a PATH of
# directories anyone may search: one that the user may not search (root's
# own, for a test run as another user) makes the search end "Permission
# denied".
start_view PATH=/usr/bin:/bin PAGER=no-such-pager-here -- "$work/long.bul"
wait_for 10 ended || fail "a missing pager: the viewer did not end"
screen_wait_taken_in
[ "$(cat "$work/status")" = 0 ] || fail "a missing pager: exit $(cat "$work/status")"
pane_has 'cannot start the pager no-such-pager-here: No such file or directory' ||
  fail "a missing pager is not named: $(tmux_ capture-pane -p | tail -3)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: the viewer's pager on a terminal"
