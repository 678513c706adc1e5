# Shared by the viewer's checks: fixtures, and a tmux pane that shows a
# shell command's output as a person sees it. Sourced after tmux_screen.sh
# (which gives the tmux server, `work` and `fail`); the caller sets `viewer`,
# `cells` (the tnbul-test-cells tool), `build_dir` and `source_dir`.
#
#   pane_show <rows> <command>   runs a shell command in a new 80-column pane
#                                and waits for it to end; sets pane_status
#   pane_cells <first> <last>    those rows of the pane as cells (cells.cc)
#   write_chart <file>           a bulletin that uses every colour and rule
#   write_hostile <file>         markup, script, escape sequences, every byte
#   write_demo_bulletin <dir>    runs tnbul on the demo board; sets demo_bulletin

pane_show() {
  local rows=$1 command=$2
  tmux_cleanup
  runs=$((runs + 1))
  socket="$socket_base-$runs"
  rm -f "$work/status"
  tmux_ new-session -d -x 80 -y "$rows" \
    "env -u NO_COLOR TERM=xterm bash -c $(printf %q "$command"); echo \$? > $(printf %q "$work/status"); $screen_end_mark; exec sleep 120"
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$work/status" ] && break
    sleep 0.1
  done
  pane_status=$(cat "$work/status" 2>/dev/null || echo timeout)
  [ "$pane_status" = timeout ] || screen_wait_taken_in
}

pane_cells() { tmux_ capture-pane -p -e -N -S $(($1 - 1)) -E $(($2 - 1)) | "$cells"; }

# Rows 1-10 exercise colours and rules; 11-40 make it longer than a screen.
write_chart() {
  {
    printf '|15Colour chart: foregrounds, backgrounds, wrap and overwrite\r\n'
    local c
    for c in 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15; do printf '|%s\xdb\xdb ' "$c"; done
    printf '\r\n'
    for c in 16 17 18 19 20 21 22 23; do printf '|%s %s ' "$c" "$c"; done
    printf '|16\r\n'
    printf '|14|17 yellow on blue |16|12red|07 |02|22green on brown|16 \xb0\xb1\xb2\xdb\xdc\xdf\r\n'
    printf '|01'
    for c in $(seq 80); do printf '\xc4'; done
    printf '\r\n'  # the wrap already moved on: this leaves row 6 empty
    printf '|11ab\bX\rC\r\n'
    printf '|07'
    for c in $(seq 10); do printf 1234567890; done
    printf '\r\n'
    printf '||07x |30 |24|2\r\n'
    for c in $(seq 11 40); do printf '|%02dline %s\r\n' $((c % 16)) "$c"; done
  } >"$1"
}

write_hostile() {
  {
    printf '<script>alert("x")</script><b onmouseover=alert(1)>&amp;</b>]]>\r\n'
    printf '\x1b]0;PWNED\x07\x1b[2J\x1b[H\x1b[31mred?\x1b[0m \x1bc \x9b31m \x1bP+q\x1b\\\r\n'
    printf '|15every byte:\r\n'
    local b
    for b in $(seq 0 255); do
      [ "$b" -eq 26 ] && continue  # 1Ah ends the text: it comes last
      printf "\\x$(printf %02x "$b")"
    done
    printf '\r\nend\r\n\x1a\x1b[2J\x1b]0;AFTER\x07after the end\r\n'
  } >"$1"
}

write_demo_bulletin() {
  local demo=$1
  copy_demo "$demo" "$build_dir/tnbul-boardwriter"
  (cd "$demo" && "$build_dir/tnbul" DEMO.CFG >/dev/null)
  demo_bulletin="$demo/BULLETIN/TOPPOST.TXT"
}
