#!/usr/bin/env bash
# Peak memory and time of `zym build` on a ~100 MB description, next to
# Python's json.load of the same file and `zym check` of the result.
# Usage: tools/zym/bench/build-vs-python.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
zym="${1:-$root/build}/tools/zym/zym"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$root/tools/zym/bench/make-description.py" "$work/big.json"
measure() { /usr/bin/time -f "$1: %e s, peak %M KB" "${@:2}"; }
measure "zym build" "$zym" build "$work/big.json" -o "$work/big.zym"
measure "python3 json.load" python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$work/big.json"
measure "zym check" "$zym" check --quiet "$work/big.zym"
echo "input $(stat -c %s "$work/big.json") bytes, output $(stat -c %s "$work/big.zym") bytes"
