#!/usr/bin/env bash
# Time to paint one full-screen background (1024 x 768, gradient, stretched 800 x 600 image,
# title) under Wine: bench/paint_bench.exe in the build's prefix (Wine's null display driver,
# whose screen is 1024 x 768 at 32 bits per pixel).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export TOVIK_BUILD="${TOVIK_BUILD:-$top/build}"
"$top/scripts/build" >/dev/null
source "$top/scripts/wine-env"
wine_prefix_start
trap wine_prefix_stop EXIT
wine "$TOVIK_BUILD/win/bench/paint_bench.exe" "${1:-30}"
