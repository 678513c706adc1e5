# Wine for a script (sourced): no debug channels, and wine_start, which starts
# one Wine server for the script's whole run with its output away from the
# caller's pipes (Wine's services keep the first program's output open, so
# ctest or a $(...) would wait on them) and makes the prefix once, so each
# later start takes a fraction of a second.
#
#   wine_start [PREFIX]   PREFIX: a prefix of the script's own (WINEPREFIX)
#   wine_stop             ends the server: for the script's EXIT trap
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
