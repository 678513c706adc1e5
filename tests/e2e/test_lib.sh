# Shared by the shell tests (sourced, with $source_dir set): a failure
# counter, scratch directories under $TMPDIR, the program's temporary files
# found by name, and a fresh copy of the demo board.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# new_workdir <purpose>: prints a fresh directory under $TMPDIR (/tmp when
# unset), wherever the clone and the build lie. The caller removes it.
new_workdir() {
  mktemp -d "${TMPDIR:-/tmp}/tnbul-$1.XXXXXX"
}

# temporary_files <dir>...: every entry below the directories whose own name
# holds the program's temporary mark (".NAME.tnbul-XXXXXX"), one path a
# line. Only names are matched, never the paths above them, which may hold
# "tnbul-" themselves.
temporary_files() {
  find "$@" -mindepth 1 -name '*.tnbul-*'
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
