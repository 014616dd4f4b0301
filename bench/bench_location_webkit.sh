#!/usr/bin/env bash
# Time of a location lookup in the real web view (WebKitGTK), cold and warm, under a virtual
# display with a throw-away home. The same round as bench/location-browser.bench.js runs in
# Chromium. Not a test: it prints figures and never fails on a time.
#   bench/bench_location_webkit.sh [build-dir] [rounds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-7}"
program="$build/bin/bench_location_webkit"
if [ ! -x "$program" ]; then
  echo "build bench_location_webkit first (cmake --build $build --target bench_location_webkit)" >&2
  exit 1
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

NO_AT_BRIDGE=1 HOME="$home" XDG_DATA_HOME= XDG_CACHE_HOME= XDG_CONFIG_HOME= \
  xvfb-run -a -s "-screen 0 1400x1000x24" dbus-run-session -- \
  "$program" "$here/location-lookup.page.js" "$rounds" 2>/dev/null |
  { grep -v '^SpiRegistry daemon' || true; }  # the accessibility bus announcing itself
