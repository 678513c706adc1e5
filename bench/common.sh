# Shared by the benchmarks (sourced): the build of the programs timed, the
# work directory, and the timing of one command.
#
# bench_setup NAME: builds tnbul, the board writer, the floor program and
# the timer (RelWithDebInfo) in $build_dir, makes $work (BENCH_WORK=DIR
# keeps it; otherwise a temporary directory removed at exit), and sets
# $tnbul, $boardwriter, $floor and $timer. tnbul and the floor are timed as
# the packages ship tnbul: stripped copies in $work/bin, made with the
# build's strip as `cmake --install --strip` makes them (the same bytes).
bench_setup() {
  scripts/ensure_deps.sh build bench
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" --target tnbul tnbul-boardwriter tnbul-floor tnbul-timed >/dev/null
  local built strip_tool
  built=$(cd "$build_dir" && pwd)
  boardwriter=$built/tnbul-boardwriter
  timer=$built/bench/tnbul-timed
  if [ -n "${BENCH_WORK:-}" ]; then
    work=$BENCH_WORK
    mkdir -p "$work"
  else
    work=$(mktemp -d "${TMPDIR:-/tmp}/tnbul-$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
  fi
  strip_tool=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$built/CMakeCache.txt")
  mkdir -p "$work/bin"
  tnbul=$work/bin/tnbul
  floor=$work/bin/tnbul-floor
  "${strip_tool:-strip}" -o "$tnbul" "$built/tnbul"
  "${strip_tool:-strip}" -o "$floor" "$built/bench/tnbul-floor"
}

# timed <dir> <output file> <command...>: runs the command in dir without
# the board variables, its output to the file; prints "microseconds
# kilobytes" (wall time from its start to its end, peak resident memory,
# both taken by tnbul-timed around the command alone). Any failure or
# message on the error output ends the benchmark.
timed() {
  local dir=$1 out=$2 figures status=0
  shift 2
  figures=$(cd "$dir" && env -u TARNOVEL -u TN -u BBS "$timer" "$out" "$work/stderr" "$@") ||
    status=$?
  if [ "$status" -ne 0 ] || [ -s "$work/stderr" ]; then
    echo "bench: '$*' in $dir failed (exit $status): $(cat "$work/stderr")" >&2
    exit 1
  fi
  echo "$figures"
}
