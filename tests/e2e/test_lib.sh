# Shared by the shell tests (sourced, with $source_dir set): a failure
# counter and a fresh copy of the demo board.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# copy_demo <dir> <board writer command...>: the demo's board files (written
# by the given board writer, e.g. "wine PATH.exe" for Windows), templates
# and RunConfig in dir.
copy_demo() {
  local dir=$1
  shift
  mkdir -p "$dir/BOARD" "$dir/BULLETIN" "$dir/TEMPLATES"
  "$@" "$source_dir/demo/board.txt" "$dir/BOARD" >/dev/null </dev/null
  cp "$source_dir"/demo/TEMPLATES/*.TPL "$dir/TEMPLATES/"
  cp "$source_dir/demo/DEMO.CFG" "$dir/"
}
