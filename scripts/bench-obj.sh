#!/usr/bin/env bash
# Import-and-export speed on one large OBJ mesh: `zyhost export mesh.obj`
# against `gltfpack -i mesh.obj -o mesh.glb`, on the same file in the same run,
# alternating the two tools. Prints wall time, processor time (user + system)
# and peak memory (max RSS) of each run, then the medians.
#
#   scripts/bench-obj.sh [-n QUADS] [-r RUNS] [-b BUILD_DIR] [-w WORK_DIR]
#
# The mesh is a heightfield of QUADS x QUADS quads (default 708: 1,002,528
# triangles) with a normal and a texture coordinate on every vertex, written
# once to WORK_DIR/mesh.obj (default /tmp/zy-bench-obj). zyhost is taken from
# BUILD_DIR (default ./build) with its plug-ins; gltfpack and /usr/bin/time
# come from Debian (scripts/install-deps.sh).
set -euo pipefail

quads=708
runs=5
build=build
work=/tmp/zy-bench-obj
usage() { sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; }
while getopts "n:r:b:w:h" opt; do
  case $opt in
    n) quads=$OPTARG ;;
    r) runs=$OPTARG ;;
    b) build=$OPTARG ;;
    w) work=$OPTARG ;;
    h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done

zyhost=$build/tools/zyhost/zyhost
for tool in "$zyhost" /usr/bin/time; do
  [[ -x $tool ]] || { echo "bench-obj: $tool is missing (build zyhost and the plug-ins; install 'time')" >&2; exit 1; }
done
command -v gltfpack >/dev/null || { echo "bench-obj: gltfpack is missing (apt-get install gltfpack)" >&2; exit 1; }

mkdir -p "$work"
obj=$work/mesh.obj
stamp=$work/mesh.quads
if [[ ! -f $obj || "$(cat "$stamp" 2>/dev/null)" != "$quads" ]]; then
  echo "writing $obj ($quads x $quads quads)..." >&2
  awk -v n="$quads" 'BEGIN {
    for (y = 0; y <= n; y++) for (x = 0; x <= n; x++)
      printf "v %.6f %.6f %.6f\n", x, y, 3 * sin(x * 0.05) * cos(y * 0.07)
    for (y = 0; y <= n; y++) for (x = 0; x <= n; x++)
      printf "vt %.6f %.6f\n", x / n, y / n
    for (y = 0; y <= n; y++) for (x = 0; x <= n; x++) {
      dx = 0.15 * cos(x * 0.05) * cos(y * 0.07); dy = -0.21 * sin(x * 0.05) * sin(y * 0.07)
      l = sqrt(dx * dx + dy * dy + 1)
      printf "vn %.6f %.6f %.6f\n", -dx / l, -dy / l, 1 / l
    }
    for (y = 0; y < n; y++) for (x = 0; x < n; x++) {
      a = y * (n + 1) + x + 1; b = a + 1; c = a + n + 2; d = a + n + 1
      printf "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c
      printf "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, d, d, d
    }
  }' > "$obj"
  echo "$quads" > "$stamp"
fi
triangles=$((2 * quads * quads))
bytes=$(stat -c %s "$obj")

# One run: "wall cpu rss_kib" on stdout; the tool's own output goes to a log.
measure() {
  local log=$work/run.log
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" > "$log" 2>&1 ||
    { echo "bench-obj: failed: $* (see $log)" >&2; exit 1; }
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time.txt"
}

div() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/zyhost.txt"
: > "$work/gltfpack.txt"
printf "%-9s %4s %8s %8s %10s\n" tool run wall_s cpu_s rss_MiB
for ((r = 1; r <= runs; r++)); do
  z=$(measure "$zyhost" export "$obj" -o "$work/mesh.zym")
  g=$(measure gltfpack -i "$obj" -o "$work/mesh.glb")
  echo "$z" >> "$work/zyhost.txt"
  echo "$g" >> "$work/gltfpack.txt"
  for pair in "zyhost:$z" "gltfpack:$g"; do
    read -r wall cpu rss <<< "${pair#*:}"
    printf "%-9s %4d %8s %8s %10.1f\n" "${pair%%:*}" "$r" "$wall" "$cpu" "$(div "$rss" 1024)"
  done
done

echo
echo "mesh: $triangles triangles, $bytes bytes of OBJ; output $(stat -c %s "$work/mesh.zym") bytes of ZYM," \
     "$(stat -c %s "$work/mesh.glb") bytes of GLB"
printf "%-9s %8s %8s %10s\n" median wall_s cpu_s rss_MiB
for tool in zyhost gltfpack; do
  f=$work/$tool.txt
  printf "%-9s %8s %8s %10.1f\n" "$tool" "$(cut -d' ' -f1 "$f" | median)" "$(cut -d' ' -f2 "$f" | median)" \
    "$(div "$(cut -d' ' -f3 "$f" | median)" 1024)"
done
zw=$(cut -d' ' -f1 "$work/zyhost.txt" | median); gw=$(cut -d' ' -f1 "$work/gltfpack.txt" | median)
zc=$(cut -d' ' -f2 "$work/zyhost.txt" | median); gc=$(cut -d' ' -f2 "$work/gltfpack.txt" | median)
zm=$(cut -d' ' -f3 "$work/zyhost.txt" | median); gm=$(cut -d' ' -f3 "$work/gltfpack.txt" | median)
printf "zyhost / gltfpack: wall %.2fx, cpu %.2fx (goal 1.5x); peak memory %.2fx (goal 3x)\n" \
  "$(div "$zw" "$gw")" "$(div "$zc" "$gc")" "$(div "$zm" "$gm")"
