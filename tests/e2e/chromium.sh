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
  "$chromium_bin" "${flags[@]}" "$@" 2>"$work/chromium.log"
  rm -rf "$profile"
}

chromium_shot() {
  chromium_ --window-size="$3,$4" --screenshot="$2" "file://$1" >/dev/null
  [ -s "$2" ] || { echo "chromium made no screenshot:" >&2; tail -5 "$work/chromium.log" >&2; return 1; }
}

chromium_dom() { chromium_ --dump-dom "file://$1"; }
