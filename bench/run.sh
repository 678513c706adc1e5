#!/usr/bin/env bash
# The speed and memory benchmark of a whole tnbul run.
#
# For boards of 1,000, 10,000 and 65,535 seeded random users (written with
# tnbul-boardwriter), and one of 500,000 (more than a board can number, to
# show the cost per record), it runs tnbul end to end with its output not a
# terminal, with the condition
#   typical     level 20 or more, without flag L:  S20 ! FL
# as the pass alone (no pairs), with one bulletin of all nine tables (50
# places each, names, counters and ratios, 13 codes a line), and with ten
# bulletins of three tables each; and with one bulletin under
#   conference  the same, conference A met, and
#               female or level 100 or more:       S20 ! FL & CA & (GF | S100)
# Then the floor of the job, bench/floor.cc (tnbul-floor): the fields the
# typical condition and the nine tables need, read where they are mapped,
# and one bulletin written durably; the same floor without the syncs, to
# show what durability costs on this disk; and the floor's ranking alone,
# the floor of the pass. The yardstick is
#   cat USERS.DAT > /dev/null
# on the same file, timed in the same way and interleaved with the runs
# (yardstick, pass, typical, conference, ten, floor, floor without syncs,
# floor of the pass, yardstick, ...) so that machine noise hits all of them alike. Before the
# warm runs of each board, USERS.DAT is evicted from the page cache and read
# back whole with cat, so that it lies in the cache as a file read in
# sequence does. Last, the
# typical run on the largest board is timed inside tmux (an 80x25
# terminal), interleaved with the same run off the terminal.
#
# Prints, per size: median wall time, its ratio to the yardstick (the
# median of each round's ratio to the yardstick's run of the same round),
# the time per 1,000 users, and the largest peak resident memory seen (both
# from tnbul-timed, bench/timed.cc, around the command alone), plus a digest
# of everything the runs wrote (bulletins and screen transcript), so two
# builds can be compared for identical output. Then, on the 65,535-user
# board with USERS.DAT evicted from the page cache before each run
# (posix_fadvise DONTNEED, through dd's nocache flag), the typical run and
# the floor against a cold cat.
#
# Usage: bench/run.sh [BUILD_DIR]      (default: build)
# Environment: BENCH_RUNS (default 9) runs per size and configuration,
#              BENCH_SIZES (default "1000 10000 65535 500000"),
#              BENCH_COLD=0 skips the cold-cache part,
#              BENCH_TERMINAL=0 skips the tmux part,
#              BENCH_WORK=DIR keeps the boards and outputs in DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=${1:-build}
runs=${BENCH_RUNS:-9}
sizes=${BENCH_SIZES:-"1000 10000 65535 500000"}
terminal=${BENCH_TERMINAL:-1}
cold=${BENCH_COLD:-1}

source bench/common.sh
bench_setup bench

# --- The templates: one line per place, every field of the place's user ---
write_template() {  # table letters...
  local t p
  for t in "$@"; do
    printf '|09\xDB |15Table %s\r\n' "$t"
    for p in $(seq -w 1 50); do
      printf '|08%s. |11~%sN%s{20 |03~%sM%s{20 |14~%sP%s}06 ~%sC%s}06 ~%sD%s}06 ' \
        "$p" "$t" "$p" "$t" "$p" "$t" "$p" "$t" "$p" "$t" "$p"
      printf '~%sU%s}06 ~%sK%s}08 ~%sJ%s}08 ~%sS%s}08 ~%sR%s}07 ~%sA%s}07 ~%sB%s}07 ~%sT%s}07\r\n' \
        "$t" "$p" "$t" "$p" "$t" "$p" "$t" "$p" "$t" "$p" "$t" "$p" "$t" "$p" "$t" "$p"
    done
  done
}

# --- One board per size, with its run configurations ---
# PASS.CFG has no pairs: the statistics pass alone. TYPICAL.CFG and
# CONFER.CFG write one bulletin of all nine tables (450 lines); TEN.CFG
# writes ten bulletins of three tables each, the three templates in turn.
make_board() {  # size
  local dir=$work/board$1
  mkdir -p "$dir/DATA"
  cat >"$dir/board.txt" <<'EOF'
[system]
LevelRatio[255] = 0
[conference]
EntryAcs[@] = ""
EntryAcs[A] = "!FZ & S10"
EntryAcs[B] = "S50"
EOF
  "$boardwriter" --random-users "$1" --seed 1 "$dir/board.txt" "$dir/DATA" >/dev/null
  write_template P C R D U K J A B >"$dir/ALL.TPL"
  write_template P C R >"$dir/TOP1.TPL"
  write_template D U K >"$dir/TOP2.TPL"
  write_template J A B >"$dir/TOP3.TPL"
  local typical='S20 ! FL' ten=() b
  for ((b = 1; b <= 10; b++)); do ten+=("$(printf 'TOP%d.TPL TEN%02d.TXT' $(((b - 1) % 3 + 1)) "$b")"); done
  printf '%s\r\n' "$typical" 'DATA\' >"$dir/PASS.CFG"
  printf '%s\r\n' "$typical" 'DATA\' 'ALL.TPL ALL.TXT' >"$dir/TYPICAL.CFG"
  printf '%s\r\n' 'S20 ! FL & CA & (GF | S100)' 'DATA\' 'ALL.TPL ALL.TXT' >"$dir/CONFER.CFG"
  printf '%s\r\n' "$typical" 'DATA\' "${ten[@]}" >"$dir/TEN.CFG"
}

# The page cache state of USERS.DAT before the warm runs: evicted
# (posix_fadvise DONTNEED, through dd's nocache flag), then read back whole
# with cat, as a file read in sequence lies in the cache.
# A board just written is synced first: dirty pages are not evicted, and
# their writeback would land in the timed runs' syncs (ten bulletins took
# 4.1x cat so, against 2.2x).
evict() {
  sync "$1"
  dd if="$1" iflag=nocache count=0 status=none
}
read_back() {
  evict "$1"
  cat "$1" >/dev/null
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
maximum() { sort -n | tail -n 1; }
ms() { awk -v us="$1" 'BEGIN {printf "%.1f", us / 1000}'; }
# The median of the rounds' ratios, line by line of two files of times: a
# drift of the machine's speed between rounds then moves both alike.
paired_ratio() {
  paste -d' ' <(cut -d' ' -f1 "$1") <(cut -d' ' -f1 "$2") |
    awk '{printf "%.6f\n", $1 / $2}' | median | awk '{printf "%.2f", $1}'
}
mib() { awk -v kb="$1" 'BEGIN {printf "%.2f", kb / 1024}'; }

per_1k() { awk -v us="$1" -v n="$2" 'BEGIN {printf "%.3f", us / n}'; }

runs_named=(cat pass typical confer ten floor nosync floorpass)
echo "Warm runs: before them USERS.DAT is evicted from the page cache and read back whole with cat."
printf '%-8s %-14s %10s %7s %9s %9s  %s\n' users run "median ms" ratio "ms/1k" "peak MiB" \
  "output digest"
for size in $sizes; do
  make_board "$size"
  dir=$work/board$size
  for run in "${runs_named[@]}"; do : >"$work/$run.txt"; done
  read_back "$dir/DATA/USERS.DAT"
  # One untimed round warms the binaries.
  (cd "$dir" && env -u TARNOVEL -u TN -u BBS "$tnbul" TYPICAL.CFG </dev/null >/dev/null)
  for ((i = 0; i < runs; i++)); do
    timed "$dir" /dev/null cat DATA/USERS.DAT >>"$work/cat.txt"
    timed "$dir" "$dir/screen-pass.txt" "$tnbul" PASS.CFG >>"$work/pass.txt"
    digest_pass=$(cd "$dir" && sha256sum <screen-pass.txt)
    timed "$dir" "$dir/screen-typical.txt" "$tnbul" TYPICAL.CFG >>"$work/typical.txt"
    digest_typical=$(cd "$dir" && cat ALL.TXT screen-typical.txt | sha256sum)
    timed "$dir" "$dir/screen-confer.txt" "$tnbul" CONFER.CFG >>"$work/confer.txt"
    digest_confer=$(cd "$dir" && cat ALL.TXT screen-confer.txt | sha256sum)
    timed "$dir" "$dir/screen-ten.txt" "$tnbul" TEN.CFG >>"$work/ten.txt"
    digest_ten=$(cd "$dir" && cat TEN*.TXT screen-ten.txt | sha256sum)
    timed "$dir" /dev/null "$floor" typical DATA/USERS.DAT FLOOR.TXT >>"$work/floor.txt"
    timed "$dir" /dev/null "$floor" typical DATA/USERS.DAT FLOOR.TXT nosync >>"$work/nosync.txt"
    timed "$dir" /dev/null "$floor" typical DATA/USERS.DAT >>"$work/floorpass.txt"
  done
  for run in "${runs_named[@]}"; do
    us=$(cut -d' ' -f1 "$work/$run.txt" | median)
    kb=$(cut -d' ' -f2 "$work/$run.txt" | maximum)
    case $run in
      cat) name=yardstick digest=- ;;
      pass) name=pass digest=${digest_pass:0:16} ;;
      typical) name=typical digest=${digest_typical:0:16} ;;
      confer) name=conference digest=${digest_confer:0:16} ;;
      ten) name=ten digest=${digest_ten:0:16} ;;
      floor) name=floor digest=- ;;
      nosync) name="floor, no sync" digest=- ;;
      floorpass) name="floor, pass" digest=- ;;
    esac
    printf '%-8s %-14s %10s %7s %9s %9s  %s\n' "$size" "$name" "$(ms "$us")" \
      "$(paired_ratio "$work/$run.txt" "$work/cat.txt")" "$(per_1k "$us" "$size")" "$(mib "$kb")" \
      "$digest"
  done
  # The largest boards take room; keep only the one the later parts use.
  [ "$size" -le 65535 ] || [ -n "${BENCH_WORK:-}" ] || rm -f "$dir/DATA/USERS.DAT"
done

# --- The file not in the page cache: evicted before each run ---
if [ "$cold" = 1 ] && [ -e "$work/board65535/DATA/USERS.DAT" ]; then
  dir=$work/board65535
  for run in cat typical floor; do : >"$work/cold-$run.txt"; done
  for ((i = 0; i < runs; i++)); do
    evict "$dir/DATA/USERS.DAT"
    timed "$dir" /dev/null cat DATA/USERS.DAT >>"$work/cold-cat.txt"
    evict "$dir/DATA/USERS.DAT"
    timed "$dir" /dev/null "$tnbul" TYPICAL.CFG >>"$work/cold-typical.txt"
    evict "$dir/DATA/USERS.DAT"
    timed "$dir" /dev/null "$floor" typical DATA/USERS.DAT FLOOR.TXT >>"$work/cold-floor.txt"
  done
  cold_cat_us=$(cut -d' ' -f1 "$work/cold-cat.txt" | median)
  cold_us=$(cut -d' ' -f1 "$work/cold-typical.txt" | median)
  cold_floor_us=$(cut -d' ' -f1 "$work/cold-floor.txt" | median)
  echo
  printf 'cold cache (65535 users, USERS.DAT evicted before each run): cat %s ms, typical %s ms (%s), floor %s ms (%s)\n' \
    "$(ms "$cold_cat_us")" "$(ms "$cold_us")" \
    "$(paired_ratio "$work/cold-typical.txt" "$work/cold-cat.txt")" \
    "$(ms "$cold_floor_us")" "$(paired_ratio "$work/cold-floor.txt" "$work/cold-cat.txt")"
fi

# --- The console on a terminal: tmux, 80x25, against the same run off it ---
# Both runs are made by one shell inside one tmux pane, in turn (on the
# terminal, then the same run with its output to /dev/null), so that tmux's
# own start-up and the machine's drift hit both alike.
if [ "$terminal" = 1 ]; then
  # The largest board a board can hold, else the last one measured.
  size=$(echo "$sizes" | tr ' ' '\n' | grep -x 65535 || echo "$sizes" | tr ' ' '\n' | tail -n 1)
  dir=$work/board$size
  socket=tnbul-bench-$$
  inner=$work/in-terminal.sh
  : >"$work/terminal.txt"
  : >"$work/plain.txt"
  cat >"$inner" <<EOF
#!/usr/bin/env bash
cd "$dir"
for ((i = 0; i < $runs; i++)); do
  start=\${EPOCHREALTIME/./}
  env -u TARNOVEL -u TN -u BBS "$tnbul" TYPICAL.CFG </dev/null || echo "status \$?" >>"$work/terminal.failed"
  end=\${EPOCHREALTIME/./}
  echo "\$((10#\$end - 10#\$start))" >>"$work/terminal.txt"
  start=\${EPOCHREALTIME/./}
  env -u TARNOVEL -u TN -u BBS "$tnbul" TYPICAL.CFG </dev/null >/dev/null
  end=\${EPOCHREALTIME/./}
  echo "\$((10#\$end - 10#\$start))" >>"$work/plain.txt"
done
touch "$work/terminal.done"
EOF
  chmod +x "$inner"
  rm -f "$work/terminal.done" "$work/terminal.failed"
  read_back "$dir/DATA/USERS.DAT"
  SHELL=$BASH tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "$inner; sleep 30"
  for ((w = 0; w < 1200; w++)); do
    [ -e "$work/terminal.done" ] && break
    sleep 0.05
  done
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -e "$work/terminal.done" ] || { echo "bench: the runs in tmux did not finish" >&2; exit 1; }
  if [ -e "$work/terminal.failed" ]; then
    echo "bench: a run in tmux failed: $(cat "$work/terminal.failed")" >&2
    exit 1
  fi
  terminal_us=$(median <"$work/terminal.txt")
  plain_us=$(median <"$work/plain.txt")
  terminal_ratio=$(paired_ratio "$work/terminal.txt" "$work/plain.txt")
  echo
  printf 'terminal (tmux 80x25, %s users, typical): median %s ms, off the terminal %s ms, ratio %s\n' \
    "$size" "$(ms "$terminal_us")" "$(ms "$plain_us")" "$terminal_ratio"
fi
