#!/usr/bin/env bash
# Installs what is missing, builds everything the tests need and runs every test.
#
# SANITIZE=1 builds and runs everything under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer in one build (-DZY_SANITIZE=ON,
# in build-sanitize/): any report fails its test. Arguments go to ctest (for
# example -R zymutils).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="${JOBS:-$(nproc)}"
if [ "${SANITIZE:-0}" = "1" ]; then
  build="${BUILD_DIR:-$root/build-sanitize}"
  sanitize=ON
else
  build="${BUILD_DIR:-$root/build}"
  sanitize=OFF
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZY_SANITIZE=$sanitize >/dev/null
cmake --build "$build" --parallel "$jobs"
cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
