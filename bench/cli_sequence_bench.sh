#!/usr/bin/env bash
# Renders a 48-frame 1920x1080 sequence with the lunsen program, once with
# --jobs 1 and once with one job per core, and reports the times and the
# speed-up. The frames are the bundled sample scaled up 3x without
# smoothing (so its edges stay aliased) and rolled sideways frame by frame.
#
#   bench/cli_sequence_bench.sh [BUILD_DIR] [FRAMES]   (default build/release, 48)
#
# Needs ImageMagick's convert (Debian imagemagick) to make the frames.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
frames=${2:-48}
lunsen="$build/lunsen"
[ -x "$lunsen" ] || { echo "cli_sequence_bench: no $lunsen; build first (cmake --build $build)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lunsen-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

convert samples/cel.png -filter point -resize '1920x1080!' "$work/base.png"
for ((n = 1; n <= frames; n++)); do
  convert "$work/base.png" -roll "+$((n * 7))+0" "$work/in_$(printf %04d "$n").png"
done

seconds() {  # seconds JOBS: wall time of one render of the whole sequence
  local start end
  start=$(date +%s.%N)
  "$lunsen" render "$work/in_####.png" "$work/out_####.png" --frames "1-$frames" --jobs "$1" --quiet
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

startup() {  # the fixed cost of one run: loading the program and its libraries
  local start end
  start=$(date +%s.%N)
  "$lunsen" --version >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

cores=$(nproc)
seconds 1 >/dev/null  # warm the file cache and the dynamic loader
serial=$(seconds 1)
parallel=$(seconds "$cores")
fixed=$(startup)
awk -v f="$frames" -v c="$cores" -v s="$serial" -v p="$parallel" -v z="$fixed" 'BEGIN {
  rounds = int((f + c - 1) / c)
  printf "frames           %d x 1920x1080 RGBA 8-bit PNG\n", f
  printf "--jobs 1         %.2f s  (%.1f frames/s)\n", s, f / s
  printf "--jobs %-3d       %.2f s  (%.1f frames/s)\n", c, p, f / p
  printf "speed-up         %.2f x on %d cores (%.2f per core; goal 0.80)\n", s / p, c, s / p / c
  printf "start-up         %.2f s per run (lunsen --version)\n", z
  printf "frames alone     %.2f x (start-up taken out of both; at most %.1f x with %d rounds of %d)\n",
         (s - z) / (p - z), f / rounds, rounds, c
}'
