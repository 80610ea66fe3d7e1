#!/usr/bin/env bash
# Time from start to the first wizard page of the demo installer under Wine (null display
# driver): the builder writes the demo package, first_page_bench starts it repeatedly and prints
# the best and median times.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export TOVIK_BUILD="${TOVIK_BUILD:-$top/build}"
"$top/scripts/build" >/dev/null
work="$TOVIK_BUILD/bench-first-page"
rm -rf "$work" && mkdir -p "$work"
"$TOVIK_BUILD/host/tools/builder/builder" build "$top/examples/demo/manifest.json" -o "$work/setup.exe" \
  --stub "$TOVIK_BUILD/win/run/setup.exe" >/dev/null
ls -l "$work/setup.exe" | awk '{print "setup file: " $5 " bytes"}'

source "$top/scripts/wine-env"
wine_prefix_start
trap wine_prefix_stop EXIT
wine "$TOVIK_BUILD/win/bench/first_page_bench.exe" "Z:$work/setup.exe" 10
