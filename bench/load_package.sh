#!/usr/bin/env bash
# Load time of a package with 10,000 file entries and 16 language sets: the builder writes it,
# the Windows loader reads it under Wine, and the best and median times are printed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export TOVIK_BUILD="${TOVIK_BUILD:-$top/build}"
"$top/scripts/build" >/dev/null
work="$TOVIK_BUILD/bench-load"
rm -rf "$work" && mkdir -p "$work"

python3 - "$work/manifest.json" <<'PY'
import json, sys
files = [{"text": "file %d\n" % i, "name": "dir%02d\\file%05d.txt" % (i % 50, i),
          "menuShortcutName": "File %d.lnk" % i if i % 10 == 0 else ""} for i in range(10000)]
languages = [{"files": files}] + [{"texts": {"messages": {"0": "Set %d" % k}}} for k in range(1, 16)]
json.dump({"product": "Bench", "languages": languages}, open(sys.argv[1], "w"))
PY
"$TOVIK_BUILD/host/tools/builder/builder" build "$work/manifest.json" -o "$work/setup.exe" >/dev/null
ls -l "$work/setup.exe" | awk '{print "package file: " $5 " bytes"}'

source "$top/scripts/wine-env"
wine_prefix_start
trap wine_prefix_stop EXIT
wine "$TOVIK_BUILD/win/bench/load_bench.exe" "Z:$work/setup.exe" 15
