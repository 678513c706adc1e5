#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/
# from small boards made with the board writer. The seeds are checked in;
# run this again only to change them.
#
# Usage: fuzz/make_corpus.sh <tnbul-boardwriter>
set -euo pipefail
boardwriter=$1
fuzz_dir=$(cd "$(dirname "$0")" && pwd)
corpus="$fuzz_dir/corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sep=$'\x1E\x1E'

# A board of three users and a conference file, DataDir /board/.
cat >"$work/board.txt" <<'BOARD'
[system]
DataDir = "/board/"
LevelRatio[10] = 3
LevelRatio[30] = -1
[user]
Name = "anna karenina"
SecondName = "Anna K"
BirthDate = "03/14/59"
FlagSet = RL JJ EA
LetterFlags = ABZ
ListVV = 1 0 5
Sex = F
StatS = 1000
StatP = 70
StatC = 12
StatU = 4
StatD = 9
StatK = 300
StatJ = 20
ValueT = 25
LevelS = 30
LevelD = 5
TimeX = 1700000000
[user]
Name = "BORIS o'neil-smith"
Sex = M
StatP = 9
StatC = 3
LevelS = 10
StatusByte = 2
[user]
Name = "\x1B[2Jcarl \x07bell"
StatP = 5000
StatC = 1
LevelS = 255
[conference]
EntryAcs[@] = "s10"
EntryAcs[A] = "s20&gf"
EntryAcs[B] = "cb|s255"
EntryAcs[C] = "ca"
BOARD
mkdir -p "$work/board"
"$boardwriter" "$work/board.txt" "$work/board" >/dev/null

rm -rf "$corpus"
mkdir -p "$corpus"/{acs_fuzz,expand_fuzz,text_reader_fuzz,run_fuzz}

# acs_fuzz: condition, user, system record, conference file, clock.
user0=$(mktemp -p "$work")
head -c 1567 "$work/board/USERS.DAT" >"$user0"
i=0
for condition in 's20' 's20&gf' '(s10|CA)&!u5' '^s255' '%' 'CA' 'CB' 'CC|CZ' 'c@' \
  'EA&FB|FZ' 'GM!GF' 'A30&D5' 'K100|L2' 'R1&T10' 'X3|Y1200' 'V1&J2' 'Z&(O1|M3' \
  's10 | (gf & ea) ! x2' 'u4d9p' 'c(' ''; do
  i=$((i + 1))
  {
    printf '%s%s' "$condition" "$sep"
    cat "$user0"
    printf '%s' "$sep"
    cat "$work/board/TARNOVEL.DAT"
    printf '%s' "$sep"
    cat "$work/board/CONFRENC.DAT"
    printf '%s' "$sep"
    printf 'Y\x2E\x0C\x17\x0D\x1E'
  } >"$corpus/acs_fuzz/seed$i"
done

# acs_fuzz on conference graphs (BoardFromGraph in acs_fuzz.cc): byte 0 is
# the number of entries less 2, then one byte per piece, 1Fh ending an entry.
i=0
for graph in '\x19' '\x03\x04\x08\x1F\x08\x10\x02\x0B\x1F\x0C\x04\x0A\x04\x1F\x13\x1F\xF7\x1F' \
  '\x03\x04\x08\x1F\x08\x10\x02\x0B\x1F\x0C\x06\x04\x1F\x13\x1F\xF7\x1F' \
  '\x00\x04\x1F\x06\x00\x1F' '\x07\x05\x01\x02\x07\x1F\x0D\x02\x23\x1F\x00\x0E\x04\x12\x1F'; do
  i=$((i + 1))
  {
    printf 'c@|ca%s' "$sep"
    cat "$user0"
    printf '%s' "$sep"
    cat "$work/board/TARNOVEL.DAT"
    printf '%s%s' "$sep" "$sep"
    printf 'Y\x2E\x0C\x17\x0D\x1D%s' "$sep"
    printf '%b' "$graph"
  } >"$corpus/acs_fuzz/graph$i"
done

# expand_fuzz: template lines, USERS.DAT, table entries.
entries() {  # user numbers 1 2 3 0 and 99 with some values, in every table
  local table
  for table in 1 2 3 4 5 6 7 8 9; do
    printf '\x03\x00\x00\x00\x88\x13\x00\x00\x01\x00\x00\x00\x46\x00\x00\x00'
    printf '\x02\x00\x00\x00\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    printf '\x63\x00\x00\x00\xFF\xFF\xFF\xFF'
  done
}
i=0
for lines in '~PN01}20 ~PP01{06 ~PT01' '|08 |1501|08. |11~CN01|03~CM01{20|14~CC01}06' \
  '~RR01 ~AA02 ~BB03 ~DD01 ~UU01 ~KK01 ~JJ01 ~SS01' '~PN51~PN00~PNxx~PN5~P' \
  $'~XN01 ~PN01\r~QN02~PN01~PN01~PN01~PN01~PN01}99{99' 'no codes at all' '~~~~~~~~~~'; do
  i=$((i + 1))
  {
    printf '%s%s' "$lines" "$sep"
    cat "$work/board/USERS.DAT"
    printf '%s' "$sep"
    entries
  } >"$corpus/expand_fuzz/seed$i"
done

# text_reader_fuzz: text files of every kind of line end.
printf 'S10\r\nBOARD\\\r\nT1.TPL OUT.TXT\r\n' >"$corpus/text_reader_fuzz/crlf"
printf 'one\ntwo\nthree\n' >"$corpus/text_reader_fuzz/lf"
printf '\r\r\r\n\r' >"$corpus/text_reader_fuzz/cr"
printf 'abc\x1Adef\r\n' >"$corpus/text_reader_fuzz/eof"
printf 'x\x00y\r\n\n\r\n' >"$corpus/text_reader_fuzz/nul"
printf '\xF3%0300d\r\nnext' 0 >"$corpus/text_reader_fuzz/long"
printf '\xF0\r\n\r\n' >"$corpus/text_reader_fuzz/boundary"

# run_fuzz: flags, RUN.CFG, TARNOVEL.DAT, USERS.DAT, CONFRENC.DAT, T1.TPL, T2.TPL.
run_seed() {  # name flags runconfig template1 template2
  {
    printf '%b%s' "$2" "$sep"
    printf '%b%s' "$3" "$sep"
    cat "$work/board/TARNOVEL.DAT"
    printf '%s' "$sep"
    cat "$work/board/USERS.DAT"
    printf '%s' "$sep"
    cat "$work/board/CONFRENC.DAT"
    printf '%s' "$sep"
    printf '%b%s' "$4" "$sep"
    printf '%b' "$5"
  } >"$corpus/run_fuzz/$1"
}
t1='Top posters\r\n~PN01}20 ~PP01{06 ~PT01\r\n~PN02}20 ~PP02{06\r\n'
t2='~CN01 ~CC01 ~RR01 ~AA01 ~BB01\r\n~UN03~DD03~KK03~JJ03~SS03\r\n'
run_seed complete '\x00' 's10\r\n\\board\r\nT1.TPL BULLETIN\\POST.TXT\r\nT2.TPL BULLETIN\\OLD.TXT\r\n' "$t1" "$t2"
run_seed conference '\x00' 'ca|cb\r\n/board/\r\n; a comment\r\n t1.tpl   bulletin/post.txt \r\n' "$t1" "$t2"
run_seed env_home '\x04' '\r\n\r\nT2.TPL OUT.TXT\r\nMISSING.TPL X.TXT\r\n' "$t1" "$t2"
run_seed readonly '\x08' 's10\r\n\\board\r\nT1.TPL BULLETIN\\POST.TXT\r\n' "$t1" "$t2"
run_seed disk_full '\x10' 's10\r\n\\board\r\nT1.TPL POST.TXT\r\n' "$t1" "$t2"
run_seed break '\x20' 's10\r\n\\board\r\nT1.TPL POST.TXT\r\n' "$t1" "$t2"
run_seed no_conference '\x02' 'cz\r\n\\board\r\nT1.TPL NOWHERE\\POST.TXT\r\n' "$t1" "$t2"
run_seed no_home '\x00' 's10\r\n\\elsewhere\r\n' "$t1" "$t2"
run_seed own_datadir '\x01' 's10\r\n\\board\r\nT1.TPL POST.TXT\r\n' "$t1" "$t2"
# view_fuzz: a template, colours, wraps, overwrites, long pages, escapes.
mkdir -p "$corpus/view_fuzz"
cp "$fuzz_dir/../demo/TEMPLATES/TOPPOST.TPL" "$corpus/view_fuzz/template"
printf '|09Top |15posters|17 on blue |16\r\n||07x|3|30|24|2\r\n' >"$corpus/view_fuzz/codes"
printf '|01%080d\r\n\r\n|17%0100d\r\n' 0 0 >"$corpus/view_fuzz/wrap"
printf 'abcdef\rXY\b\bZ\x07!\nlone\nfeeds\n' >"$corpus/view_fuzz/overwrite"
for i in $(seq 40); do printf '|%02dline %d\r\n' $((i % 24)) "$i"; done >"$corpus/view_fuzz/long"
printf '<script>&amp;</script>\x1b[2J\x1b]0;x\x07\x00\xff\x9b\x1a after' >"$corpus/view_fuzz/hostile"
echo "seeds written to $corpus"
