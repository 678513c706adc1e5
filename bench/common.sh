# Shared by the benchmarks (sourced): the build of the programs timed, the
# work directory, and the timing of one command.
#
# bench_setup NAME: builds tnbul, the board writer and the floor program
# (RelWithDebInfo) in $build_dir, sets $tnbul, $boardwriter and $floor, and
# makes $work (BENCH_WORK=DIR
# keeps it; otherwise a temporary directory removed at exit).
bench_setup() {
  scripts/ensure_deps.sh build bench
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" --target tnbul tnbul-boardwriter tnbul-floor >/dev/null
  tnbul=$(cd "$build_dir" && pwd)/tnbul
  boardwriter=$(cd "$build_dir" && pwd)/tnbul-boardwriter
  floor=$(cd "$build_dir" && pwd)/bench/tnbul-floor
  if [ -n "${BENCH_WORK:-}" ]; then
    work=$BENCH_WORK
    mkdir -p "$work"
  else
    work=$(mktemp -d "${TMPDIR:-/tmp}/tnbul-$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
  fi
}

now_us() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }

# timed <dir> <output file> <command...>: runs the command in dir without
# the board variables, its output to the file; prints "microseconds
# kilobytes" (wall time, peak resident memory). Any failure or message on
# the error output ends the benchmark.
timed() {
  local dir=$1 out=$2 start end status=0
  shift 2
  start=$(now_us)
  (cd "$dir" && env -u TARNOVEL -u TN -u BBS /usr/bin/time -f %M -o "$work/rss" "$@" \
    </dev/null >"$out" 2>"$work/stderr") || status=$?
  end=$(now_us)
  if [ "$status" -ne 0 ] || [ -s "$work/stderr" ]; then
    echo "bench: '$*' in $dir failed (exit $status): $(cat "$work/stderr")" >&2
    exit 1
  fi
  echo "$((end - start)) $(tail -n 1 "$work/rss")"
}
