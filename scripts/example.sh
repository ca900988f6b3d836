#!/usr/bin/env bash
# The main job: exports the bundled example scene (plugcfg/scenes/example.json,
# completed by plugcfg/scenes/example.lua with its node texts and engine
# materials) with the exporter plug-in, as the modelling application would, and
# shows what was written: path, size, the statistics summary and the file check.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# zyhost loads every plug-in of the folder: build them all.
cmake --build "$build" --parallel "$(nproc)" --target zyhost zym zy_plugins >/dev/null
mkdir -p "$root/out"
zyhost="$build/tools/zyhost/zyhost"
scene="$root/out/example-scene.json"
out="$root/out/example.zym"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# Progress and messages go to the log; shown only when a step fails.
if ! "$zyhost" script "$root/plugcfg/scenes/example.json" "$root/plugcfg/scenes/example.lua" --save "$scene" \
       >"$log" 2>&1 ||
   ! written="$("$zyhost" export "$scene" -o "$out" 2>"$log")"; then
  cat "$log" >&2
  exit 1
fi
echo "$written"
echo "size: $(stat -c %s "$written") bytes"
"$build/tools/zym/zym" stats "$written"
"$build/tools/zym/zym" check "$written"
