#!/usr/bin/env bash
# Runs one libFuzzer target for a while: scripts/fuzz.sh TARGET SECONDS
#
# Builds the target with clang in build-fuzz/ (-DZY_BUILD_FUZZERS=ON), starts
# from a copy of its checked-in corpus ("corpus/TARGET/" beside its source) and
# keeps what it finds in build-fuzz/findings/TARGET/: the grown corpus and any
# crash, leak, timeout or out-of-memory input. Copy a finding into the
# checked-in corpus together with its fix; every test run then replays it
# (the test TARGET_corpus).
#
# Targets: zycore_path_fuzzer host_fuzz_chunks zymutils_parse_fuzzer
#          zym_fuzz_reader zym_fuzz_description zyhost_fuzz_scene
#          zyimport_fuzz_import
set -euo pipefail
usage() { sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; }
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  usage
  exit 0
fi
if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  usage >&2
  exit 2
fi
target="$1"
seconds="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
"$root/scripts/install-deps.sh" --fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZY_BUILD_FUZZERS=ON -DZY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target "$target"
binary="$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)"
corpus="$(find "$root" -path "$build" -prune -o -type d -path "*/corpus/$target" -print | head -n 1)"
if [ -z "$binary" ] || [ -z "$corpus" ]; then
  echo "fuzz.sh: no fuzz target or corpus named $target" >&2
  exit 2
fi

findings="$build/findings/$target"
mkdir -p "$findings/corpus" "$findings/artifacts"
cp -n "$corpus"/* "$findings/corpus/"
cd "$findings"
status=0
"$binary" corpus -artifact_prefix=artifacts/ -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 || status=$?
if compgen -G "artifacts/*" >/dev/null; then
  echo "fuzz.sh: findings in $findings/artifacts (add each to $corpus with its fix)" >&2
  status=1
fi
exit $status
