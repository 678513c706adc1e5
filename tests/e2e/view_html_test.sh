#!/usr/bin/env bash
# tnbul-view --html as a person sees it: the chart bulletin's page opened in
# headless Chromium, with the pixels at chosen cells in their DOS colours;
# the page is valid HTML5 (tidy) and self-contained; a hostile bulletin and
# title give a page whose DOM holds only the viewer's own elements, with
# the bulletin as text.
#
# Usage: view_html_test.sh <tnbul-binary> <source-dir> <build-dir>
set -euo pipefail
export LC_ALL=C.UTF-8

source_dir=$2
build_dir=$(cd "$3" && pwd)
viewer="$build_dir/tnbul-view"
source "$source_dir/tests/e2e/test_lib.sh"
work=$(new_workdir e2e-view-html)
trap 'rm -rf "$work"' EXIT
source "$source_dir/tests/e2e/tmux_view.sh"
source "$source_dir/tests/e2e/chromium.sh"
for tool in "$chromium_bin" tidy python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: ${tool:-chromium} is not installed" >&2; exit 1; }
done

write_chart "$work/chart.bul"
"$viewer" --html --title "Colour chart" "$work/chart.bul" >"$work/chart.html"

# Valid HTML5, and nothing it needs from elsewhere.
tidy -q -e "$work/chart.html" 2>"$work/tidy.txt" || fail "tidy: $(cat "$work/tidy.txt")"
grep -Eiq '<(link|script|img|iframe)|src=|href=|url\(|@import' "$work/chart.html" &&
  fail "the page refers to something outside it"

# A page that cannot be written whole is a failure, named.
if "$viewer" --html "$work/chart.bul" >/dev/full 2>"$work/full.err"; then
  fail "writing the page to /dev/full succeeded"
fi
[ "$(cat "$work/full.err")" = "tnbul-view: standard output: No space left on device" ] ||
  fail "writing to /dev/full said: $(cat "$work/full.err")"

chromium_shot "$work/chart.html" "$work/chart.png" 820 900
# The 16 foregrounds as full blocks (row 2, the first cell of each pair),
# the 8 backgrounds as blanks (row 3), and a few cells of row 4.
palette=(000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa
  555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff)
{
  for c in $(seq 0 15); do echo "$((c * 3 + 1)) 2 ${palette[c]} foreground $c"; done
  for c in $(seq 0 7); do echo "$((c * 4 + 1)) 3 ${palette[c]} background $c"; done
  echo "1 4 0000aa blank on blue"
  echo "39 4 00aa00 full block in green (|16 took the background back)"
  echo "80 3 000000 past the last background"
} >"$work/checks.txt"
python3 "$source_dir/tests/e2e/png_cells.py" "$work/chart.png" 80 40 <"$work/checks.txt" >"$work/pixels.txt" ||
  fail "pixels of the chart: $(cat "$work/pixels.txt")"

# A hostile bulletin under a hostile title.
write_hostile "$work/hostile.bul"
"$viewer" --html --title $'</title><script>document.title="PWNED"</script>\x1b]0;x\x07' \
  "$work/hostile.bul" >"$work/hostile.html"
tidy -q -e "$work/hostile.html" 2>"$work/tidy.txt" || fail "tidy (hostile): $(cat "$work/tidy.txt")"
chromium_dom "$work/hostile.html" >"$work/hostile.dom"
[ -s "$work/hostile.dom" ] || fail "chromium gave no DOM for the hostile page"
# Only the viewer's own elements: one of each, and spans of colour classes.
elements=$(grep -o '<[a-zA-Z][a-zA-Z0-9]*' "$work/hostile.dom" | tr -d '<' | grep -vx span | sort | tr '\n' ' ')
[ "$elements" = "body head html meta meta pre style title " ] || fail "the hostile page's elements: $elements"
grep -o '<span[^>]*>' "$work/hostile.dom" | grep -Evx '<span class="(f[0-9]+|b[0-7]|f[0-9]+ b[0-7])">' &&
  fail "a span that is not the viewer's own"
# The title is the text given, its control characters made U+FFFD.
title=$(grep -o '<title>.*</title>' "$work/hostile.dom")
[ "$title" = $'<title>&lt;/title&gt;&lt;script&gt;document.title="PWNED"&lt;/script&gt;\ufffd]0;x\ufffd</title>' ] ||
  fail "the hostile page's title: $title"
# The block's text is the bulletin's text form.
sed -n '/<pre class="tnbul">/,/<\/pre>/p' "$work/hostile.dom" |
  sed -e 's/<pre class="tnbul">//' -e 's/<\/pre>.*//' -e 's/<[^>]*>//g' \
    -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&nbsp;/\xc2\xa0/g' -e 's/&amp;/\&/g' |
  sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$work/hostile.dom.txt"
"$viewer" --text "$work/hostile.bul" | sed 's/ *$//' >"$work/hostile.txt"
cmp -s "$work/hostile.dom.txt" "$work/hostile.txt" ||
  fail "the hostile page's text differs from --text: $(diff "$work/hostile.txt" "$work/hostile.dom.txt" | head -6)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: the viewer's HTML in a browser"
