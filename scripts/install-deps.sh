#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need
# (with --fuzz, also what scripts/fuzz.sh needs). Idempotent: prints nothing and touches nothing when all is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  liblua5.1-0-dev          # the embedded script language (Lua 5.1)
  nlohmann-json3-dev       # JSON for scene files and model descriptions
  libcli11-dev             # command-line parsing of the tools
  qtbase5-dev              # Qt 5 Widgets: the exporter's toolbar, options dialog and about box
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev         # benchmarks
  libmeshoptimizer-dev     # reference for the welding benchmark
  libsimdjson-dev          # fast parsing of large model descriptions (zym build)
  libassimp-dev            # import of common 3D formats (zyhost import)
  libtinyobjloader-dev     # fast OBJ parsing for large meshes
  assimp-testmodels        # real assets no one here wrote, for the import tests
  gltfpack                 # the peer the import-and-export benchmark compares against
  time                     # wall time and peak memory of the tools in scripts/bench-obj.sh
)

# scripts/fuzz.sh needs clang's libFuzzer as well.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
