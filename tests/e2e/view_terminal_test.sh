#!/usr/bin/env bash
# tnbul-view on a terminal, as a person sees it in an 80-column tmux pane:
# the chart bulletin's cells and colours against a checked-in capture, its
# glyphs against the plain text form, and the same cells again when its
# ANSI files (--utf8 as it is, --ansi through iconv from code page 437) are
# replayed with cat; the demo bulletin likewise; a hostile bulletin leaves
# the terminal as it was (no clear, no title, no colour it did not ask for).
#
# Usage: view_terminal_test.sh <tnbul-binary> <source-dir> <build-dir>
# With TNBUL_E2E_UPDATE=1 the chart's cells are written to the expected file.
set -euo pipefail

source_dir=$2
build_dir=$(cd "$3" && pwd)
viewer="$build_dir/tnbul-view"
cells="$build_dir/tnbul-test-cells"
expected="$source_dir/tests/e2e/expected/view_chart.cells"
source "$source_dir/tests/e2e/tmux_screen.sh"
work=$(new_workdir e2e-view-terminal)
source "$source_dir/tests/e2e/tmux_view.sh"
trap 'tmux_cleanup; rm -rf "$work"' EXIT
command -v iconv >/dev/null || { echo "FAIL: iconv is not installed" >&2; exit 1; }

# The text form padded to 80 columns, as cells.cc writes its text rows.
padded_text() { "$viewer" --text "$1" | awk '{ printf "text %s", $0; for (i = length($0); i < 80; i++) printf " "; printf "\n" }'; }
text_rows() { grep '^text ' "$1" | sed 's/ *$//'; }

# Shows a bulletin in a pane of its height plus one, then replays its ANSI
# forms; all three must give the same cells.
check_bulletin() {
  local name=$1 file=$2 rows=$3
  pane_show $((rows + 1)) "$(printf '%q %q' "$viewer" "$file")"
  [ "$pane_status" = 0 ] || fail "$name: exit code $pane_status"
  pane_cells 1 "$rows" >"$work/$name.shown"
  "$viewer" --utf8 "$file" >"$work/$name.utf8"
  "$viewer" --ansi "$file" >"$work/$name.ans"
  pane_show $((rows + 1)) "cat $(printf %q "$work/$name.utf8")"
  pane_cells 1 "$rows" >"$work/$name.utf8.shown"
  pane_show $((rows + 1)) "iconv -f CP437 -t UTF-8 $(printf %q "$work/$name.ans")"
  pane_cells 1 "$rows" >"$work/$name.ans.shown"
  cmp -s "$work/$name.shown" "$work/$name.utf8.shown" ||
    fail "$name: --utf8 replayed differs from the viewer: $(diff "$work/$name.shown" "$work/$name.utf8.shown" | head -8)"
  cmp -s "$work/$name.shown" "$work/$name.ans.shown" ||
    fail "$name: --ansi replayed differs from the viewer: $(diff "$work/$name.shown" "$work/$name.ans.shown" | head -8)"
  # The glyphs a person reads are the text form's, row for row.
  diff <(text_rows "$work/$name.shown") <(padded_text "$file" | sed 's/ *$//'; for ((i = $("$viewer" --text "$file" | wc -l); i < rows; i++)); do echo "text"; done) >/dev/null ||
    fail "$name: the pane's glyphs differ from --text"
}

write_chart "$work/chart.bul"
check_bulletin chart "$work/chart.bul" 40
if [ "${TNBUL_E2E_UPDATE:-}" = 1 ]; then
  cp "$work/chart.shown" "$expected"
  echo "wrote $expected"
else
  cmp -s "$work/chart.shown" "$expected" ||
    fail "chart cells differ from $expected: $(diff "$expected" "$work/chart.shown" | head -12)"
  # The same in words. Row r is lines 3r-2 (text), 3r-1 (fg), 3r (bg).
  row() { sed -n "$(($2 * 3 - 3 + $1))p" "$work/chart.shown"; }
  [ "$(row 2 2 | cut -c6-53)" = "00-11-22-33-44-55-66-77-88-99-aa-bb-cc-dd-ee-ff-" ] ||
    fail "row 2 does not show the 16 foregrounds: $(row 2 2)"
  [ "$(row 3 3 | cut -c6-37)" = "00001111222233334444555566667777" ] ||
    fail "row 3 does not show the 8 backgrounds: $(row 3 3)"
  [ "$(row 1 6 | sed 's/ *$//')" = "text" ] || fail "row 6 should be empty after a full row: $(row 1 6)"
  [ "$(row 1 7 | sed 's/ *$//')" = "text CX" ] || fail "row 7: $(row 1 7)"
  [ "$(row 1 9 | sed 's/ *$//')" = "text 12345678901234567890" ] || fail "row 9 (the wrap): $(row 1 9)"
  [ "$(row 1 10 | sed 's/ *$//')" = "text |x |30 |2" ] || fail "row 10: $(row 1 10)"
  [ "$(row 1 40 | sed 's/ *$//')" = "text line 40" ] || fail "row 40: $(row 1 40)"
fi

work_demo="$work/demo"
write_demo_bulletin "$work_demo"
check_bulletin demo "$demo_bulletin" "$("$viewer" --text "$demo_bulletin" | wc -l)"
# Its first rule is blue, the title white after a light blue square.
[ "$(sed -n 2p "$work/demo.shown" | cut -c6-10)" = "11111" ] || fail "demo row 1 is not blue"
[[ "$(sed -n 4p "$work/demo.shown")" == "text ■ TOP POSTERS"* ]] || fail "demo row 2: $(sed -n 4p "$work/demo.shown")"
[ "$(sed -n 5p "$work/demo.shown" | cut -c6-18)" = "9-fff-fffffff" ] || fail "demo row 2 colours"

# A hostile bulletin, seen after a marker line in the same pane.
write_hostile "$work/hostile.bul"
"$viewer" --utf8 "$work/hostile.bul" >"$work/hostile.utf8"
"$viewer" --ansi "$work/hostile.bul" >"$work/hostile.ans"
lines=$("$viewer" --text "$work/hostile.bul" | wc -l)
for form in viewer text utf8 ansi; do
  case $form in
    viewer) command="$(printf '%q %q' "$viewer" "$work/hostile.bul")" ;;
    text) command="$(printf '%q %q' "$viewer" "$work/hostile.bul") | cat" ;;
    utf8) command="cat $(printf %q "$work/hostile.utf8")" ;;
    ansi) command="iconv -f CP437 -t UTF-8 $(printf %q "$work/hostile.ans")" ;;
  esac
  pane_show $((lines + 3)) "echo MARKER; $command; echo AFTER-\$?"
  [ "$(screen_row 1)" = MARKER ] || fail "hostile ($form): the marker row is gone: $(screen_row 1)"
  [ "$(screen_row 2)" = '<script>alert("x")</script><b onmouseover=alert(1)>&amp;</b>]]>' ] ||
    fail "hostile ($form): row 2: $(screen_row 2)"
  # iconv leaves the glyphs of 01h-1Fh control characters, which a UTF-8
  # terminal does not show, so that replay may take fewer rows.
  after_row=$((lines + 2))
  [ "$form" = ansi ] && after_row=$(tmux_ capture-pane -p | grep -n '^AFTER-' | cut -d: -f1)
  [ "$(screen_row "${after_row:-0}")" = AFTER-0 ] ||
    fail "hostile ($form): the output did not end where expected: $(screen_row $((lines + 2)))"
  title=$(tmux_ display-message -p '#{pane_title}')
  [[ "$title" != *PWNED* && "$title" != *AFTER* ]] || fail "hostile ($form): the pane title was set: $title"
  pane_cells 2 $((lines + 1)) >"$work/hostile.$form.shown"
  # Its one PipeCode makes white; nothing else changes a colour (the text
  # form has none at all).
  allowed='-7f'
  [ "$form" = text ] && allowed='-7'
  if grep '^fg ' "$work/hostile.$form.shown" | cut -c6- | grep -q "[^$allowed]" ||
    grep '^bg ' "$work/hostile.$form.shown" | cut -c6- | grep -q '[^0]'; then
    fail "hostile ($form): a colour changed: $(grep -v '^text' "$work/hostile.$form.shown" | grep '[^-7f0 ]' | head -2)"
  fi
  grep -q 'after the end' "$work/hostile.$form.shown" && fail "hostile ($form): text after 1Ah shown"
done
# In code page 437 nothing is left that a terminal obeys, once the viewer's
# own colour sequences and line ends are taken out.
if LC_ALL=C sed -e 's/\x1b\[[0-9;]*m//g' -e 's/\r$//' "$work/hostile.ans" | LC_ALL=C grep -q $'[\x07-\x0f\x11\x13\x1a\x1b\x7f\x90\x98\x9b-\x9f]'; then
  fail "--ansi carries a control byte: $(LC_ALL=C sed -e 's/\x1b\[[0-9;]*m//g' "$work/hostile.ans" | cat -v | head -3)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: the viewer on a terminal, and its ANSI files replayed"
