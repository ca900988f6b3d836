#!/usr/bin/env bash
# Installs what is missing, builds everything the tests need and runs every test,
# twice: first in the ordinary optimised build (build/) that users run, then
# under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer in one
# build (-DZY_SANITIZE=ON, in build-sanitize/), where any report fails its test.
# The ordinary build comes first so that the tools in build/ are never older than
# the sources when a later stage fails. Stops at the first build with a failure.
#
# SANITIZE=1 runs only the sanitized build, SANITIZE=0 only the ordinary one;
# with one of them, BUILD_DIR picks its folder. Arguments go to ctest (for
# example -R zymutils).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="${JOBS:-$(nproc)}"
case "${SANITIZE:-both}" in
  1) builds=(sanitize) ;;
  0) builds=(plain) ;;
  *) builds=(plain sanitize); unset BUILD_DIR ;;
esac

for kind in "${builds[@]}"; do
  start=$SECONDS
  if [ "$kind" = sanitize ]; then
    build="${BUILD_DIR:-$root/build-sanitize}"
    sanitize=ON
  else
    build="${BUILD_DIR:-$root/build}"
    sanitize=OFF
  fi
  echo "== $kind build in $build" >&2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZY_SANITIZE=$sanitize >/dev/null
  cmake --build "$build" --parallel "$jobs"
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" "$@")
  echo "== $kind build and tests: $((SECONDS - start)) s" >&2
done
