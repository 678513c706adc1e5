# Shared by the screen tests: runs tnbul in an 80x25 tmux pane and looks at
# what a person sees there. Sourced, not run; the caller sets `work` (a
# scratch directory) and calls tmux_cleanup on exit.
#
#   screen_run <dir> <args...>     starts tnbul in <dir> in a new pane, behind
#                                  the words of the array screen_wrapper if set
#   screen_wait [seconds]          waits for it to end; sets screen_status
#   screen_row <n>                 the text of row n (1-based), no colours
#   screen_capture <first> <last>  rows first..last with colours (-e) to stdout
#   screen_expect_rows <first> <last> <expected file>
#                                  compares (polling briefly: tmux reads the
#                                  pane's output on its own schedule); with
#                                  TNBUL_E2E_UPDATE=1 writes the file instead
#   screen_cursor                  "column,row" of the cursor, 1-based
#   fail <message>                 counts a failure

export LC_ALL=C.UTF-8
if ! command -v tmux >/dev/null 2>&1; then
  echo "FAIL: tmux is not installed" >&2
  exit 1
fi
# Each run gets a tmux server of its own: a new session on a server that is
# still shutting down can fail.
socket_base="tnbul-e2e-$$-$RANDOM"
runs=0
socket="$socket_base-0"
screen_wrapper=()
# The pane's command is bash (its quoting is printf %q's); tmux would take
# the login shell, which for a service account is nologin.
tmux_() { SHELL=$BASH tmux -L "$socket" -f /dev/null "$@"; }
tmux_cleanup() { tmux_ kill-server >/dev/null 2>&1 || true; }
source "$source_dir/tests/e2e/test_lib.sh"

screen_run() {
  local dir=$1
  shift
  tmux_cleanup
  runs=$((runs + 1))
  socket="$socket_base-$runs"
  rm -f "$work/status"
  local run_line
  # The shell records the exit code and idles, so the pane keeps what the
  # program left on it; it writes nothing itself.
  printf -v run_line 'cd %q && env -u NO_COLOR -u TARNOVEL -u TN -u BBS TERM=xterm' "$dir"
  local arg
  for arg in "${screen_wrapper[@]}" "$tnbul"; do printf -v run_line '%s %q' "$run_line" "$arg"; done
  for arg in "$@"; do printf -v run_line '%s %q' "$run_line" "$arg"; done
  printf -v run_line '%s; echo $? > %q; %s; exec sleep 120' "$run_line" "$work/status" "$screen_end_mark"
  tmux_ new-session -d -x 80 -y 25 "$run_line"
}

# Once the program has ended, the pane's shell sets the pane's path (OSC 7);
# tmux takes in what the pane got in order, so once the path shows, so does
# everything the program wrote. The path is neither a cell, the cursor nor
# the title (which the viewer's checks look at).
screen_end_path=tnbul-run-ended
screen_end_mark="printf '\\033]7;$screen_end_path\\007'"
screen_wait_taken_in() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(tmux_ display-message -p '#{pane_path}')" = "$screen_end_path" ] && return
    sleep 0.1
  done
  fail "tmux never showed the end of the run"
}

screen_wait() {
  local tenths=$((${1:-10} * 10))
  local i
  for ((i = 0; i < tenths; i++)); do
    [ -s "$work/status" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/status" ]; then
    fail "tnbul did not end within ${1:-10} s"
    tmux_ capture-pane -p >&2 || true
    screen_status=timeout
    return
  fi
  screen_status=$(cat "$work/status")
  screen_wait_taken_in
}

screen_row() { tmux_ capture-pane -p -S $(($1 - 1)) -E $(($1 - 1)) | sed 's/ *$//'; }

screen_capture() { tmux_ capture-pane -p -e -N -S $(($1 - 1)) -E $(($2 - 1)); }

screen_expect_rows() {
  local first=$1 last=$2 expected=$3
  if [ "${TNBUL_E2E_UPDATE:-}" = 1 ]; then
    screen_capture "$first" "$last" >"$expected"
    echo "wrote $expected"
    return
  fi
  local i
  for i in $(seq 20); do
    screen_capture "$first" "$last" >"$work/actual"
    cmp -s "$work/actual" "$expected" && return
    sleep 0.1
  done
  fail "rows $first-$last differ from $expected (- expected, + shown by tmux):"
  diff -u "$expected" "$work/actual" | cat -v >&2 || true
}

screen_cursor() {
  local xy
  xy=$(tmux_ display-message -p '#{cursor_x},#{cursor_y}')
  echo "$((${xy%,*} + 1)),$((${xy#*,} + 1))"
}
