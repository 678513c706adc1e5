# Shared by the benchmarks (sourced): the build of the programs timed, the
# work directory, and the timing of one command.
#
# bench_setup NAME: builds tnbul, the board writer, the floor program and
# the timer (RelWithDebInfo) in $build_dir, sets $tnbul, $boardwriter,
# $floor and $timer, and makes $work (BENCH_WORK=DIR keeps it; otherwise a
# temporary directory removed at exit).
bench_setup() {
  scripts/ensure_deps.sh build bench
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" --target tnbul tnbul-boardwriter tnbul-floor tnbul-timed >/dev/null
  tnbul=$(cd "$build_dir" && pwd)/tnbul
  boardwriter=$(cd "$build_dir" && pwd)/tnbul-boardwriter
  floor=$(cd "$build_dir" && pwd)/bench/tnbul-floor
  timer=$(cd "$build_dir" && pwd)/bench/tnbul-timed
  if [ -n "${BENCH_WORK:-}" ]; then
    work=$BENCH_WORK
    mkdir -p "$work"
  else
    work=$(mktemp -d "${TMPDIR:-/tmp}/tnbul-$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
  fi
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
