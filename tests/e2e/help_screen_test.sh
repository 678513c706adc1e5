#!/usr/bin/env bash
# Runs tnbul with no argument in an 80x25 tmux pane and checks rows 1-18 as
# the terminal shows them, characters and colours (capture-pane -e), against
# the checked-in capture; then that the run ended with exit code 1 and left
# the cursor in column 1 of row 19, below the message.
#
# Usage: help_screen_test.sh <tnbul-binary> <source-dir> <build-dir>
# With TNBUL_E2E_UPDATE=1 the capture is written to the expected file instead.
set -euo pipefail

tnbul=$1
source_dir=$2
build_dir=$3
expected="$source_dir/tests/e2e/expected/help_screen_rows_1_18.txt"
source "$source_dir/tests/e2e/test_lib.sh"

if ! command -v tmux >/dev/null 2>&1; then
  echo "FAIL: tmux is not installed" >&2
  exit 1
fi

export LC_ALL=C.UTF-8
work=$(new_workdir e2e-help-screen)
socket="tnbul-e2e-help-$$-$RANDOM"
# The pane's command is bash (its quoting is printf %q's); tmux would take
# the login shell, which for a service account is nologin.
tmux_() { SHELL=$BASH tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The shell records the exit code and then idles, so the pane (and what the
# program left on it) stays until it is captured; it writes nothing itself.
printf -v run_line 'env -u NO_COLOR %q; echo $? > %q; exec sleep 120' "$tnbul" "$work/status"
tmux_ new-session -d -x 80 -y 25 "$run_line"

# Bounded wait for the program to end (at most 10 s).
for _ in $(seq 100); do
  [ -s "$work/status" ] && break
  sleep 0.1
done
if [ ! -s "$work/status" ]; then
  echo "FAIL: tnbul did not end within 10 s" >&2
  tmux_ capture-pane -p -e >&2 || true
  exit 1
fi

capture() { tmux_ capture-pane -p -e -N -S 0 -E 17 > "$work/actual"; }

if [ "${TNBUL_E2E_UPDATE:-}" = 1 ]; then
  sleep 0.5  # let tmux take in the last bytes
  capture
  cp "$work/actual" "$expected"
  echo "wrote $expected"
  exit 0
fi

# tmux reads the pane's output on its own schedule: poll briefly until the
# capture matches, then report the last one.
matched=0
for _ in $(seq 30); do
  capture
  if cmp -s "$work/actual" "$expected"; then
    matched=1
    break
  fi
  sleep 0.1
done

status=0
if [ "$matched" != 1 ]; then
  echo "FAIL: rows 1-18 differ from $expected (- expected, + shown by tmux):" >&2
  diff -u "$expected" "$work/actual" | cat -v >&2 || true
  status=1
fi

exit_code=$(cat "$work/status")
if [ "$exit_code" != 1 ]; then
  echo "FAIL: exit code $exit_code, expected 1" >&2
  status=1
fi

cursor=$(tmux_ display-message -p '#{cursor_x},#{cursor_y}')
if [ "$cursor" != "0,18" ]; then
  echo "FAIL: cursor at $cursor (0-based x,y), expected 0,18: column 1 of row 19" >&2
  status=1
fi

[ "$status" = 0 ] && echo "PASS: help screen rows 1-18, exit code 1, cursor below the message"
exit "$status"
