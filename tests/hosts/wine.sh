# Wine for a script (sourced): no debug channels, and wine_start, which starts
# one Wine server for the script's whole run with its output away from the
# caller's pipes (Wine's services keep the first program's output open, so
# ctest or a $(...) would wait on them) and makes the prefix once, so each
# later start takes a fraction of a second.
#
#   wine_start [PREFIX]   PREFIX: a prefix of the script's own (WINEPREFIX)
#   wine_stop             ends the server: for the script's EXIT trap
#   wine_run OUT ERR ARGS...  wine ARGS, started again if Wine failed to
#                         start the program (below)
export WINEDEBUG=-all

wine_start() {
  if [ $# -gt 0 ]; then
    export WINEPREFIX=$1
    mkdir -p "$WINEPREFIX"
  fi
  wineserver -p >/dev/null 2>&1 </dev/null || true  # one may be running already
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

wine_stop() { wineserver -k >/dev/null 2>&1 || true; }

# wine_run OUT ERR ARGS...: wine ARGS with standard output to OUT and standard
# error to ERR (the same name: both to that one file); returns its exit code.
# With many Wine programs starting at once (ctest -j), Wine now and then fails
# to start one: it exits 1 having written nothing, or cmd says "ShellExecuteEx
# failed" (about one start in 300 here). That is no fault of the program,
# whose exit 1 always comes with a message, so it is started again, twice at
# most, and the script's standard error says so. Only regular files are
# looked at: an exit 1 into /dev/null is always started again.
wine_run() {
  local out=$1 err=$2 status file
  shift 2
  for _ in 1 2 3; do
    status=0
    if [ "$out" = "$err" ]; then
      wine "$@" >"$out" 2>&1 || status=$?
    else
      wine "$@" >"$out" 2>"$err" || status=$?
    fi
    [ "$status" = 1 ] || return "$status"
    for file in "$out" "$err"; do
      if [ -f "$file" ] && [ -s "$file" ] && ! grep -q 'ShellExecuteEx failed' "$file"; then
        return 1
      fi
    done
    echo "(Wine did not start: $*; starting it again)" >&2
  done
  return "$status"
}
