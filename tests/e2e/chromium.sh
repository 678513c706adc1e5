# Headless Chromium for the viewer's HTML checks. Sourced; the caller sets
# `work`.
#
#   chromium_shot <html> <png> <width> <height>   a screenshot of the page
#   chromium_dom <html>                           the page's DOM once loaded

chromium_bin=$(command -v chromium || command -v chromium-browser || true)

chromium_() {
  local profile
  profile=$(mktemp -d "$work/chromium-profile.XXXXXX")
  local flags=(--headless --disable-gpu --disable-quic --no-first-run
    --disable-background-networking --disable-component-update --disable-sync
    --user-data-dir="$profile" --force-color-profile=srgb --hide-scrollbars)
  # The sandbox needs user namespaces that root in a container lacks.
  [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
  # Headless Chromium has been seen to hang once in a loaded run: a bounded
  # wait, then one more try, so a hang fails the test instead of stalling CI.
  local attempt status
  for attempt in 1 2; do
    timeout -k 5 90 "$chromium_bin" "${flags[@]}" "$@" 2>"$work/chromium.log" && status=0 || status=$?
    [ "$status" -ne 124 ] && [ "$status" -ne 137 ] && break
    echo "chromium did not finish in 90 s (try $attempt)" >&2
  done
  rm -rf "$profile"
  return "$status"
}

chromium_shot() {
  chromium_ --window-size="$3,$4" --screenshot="$2" "file://$1" >/dev/null
  [ -s "$2" ] || { echo "chromium made no screenshot:" >&2; tail -5 "$work/chromium.log" >&2; return 1; }
}

chromium_dom() { chromium_ --dump-dom "file://$1"; }
