#!/usr/bin/env bash
# Draws docs/gegl-before-after.png: a piece of the bundled sample (the cat's
# ear and whiskers) before and after `gegl ... -- lunsen:smooth`, side by
# side and magnified 4x without smoothing, so each pixel shows.
#   adapters/gegl/before_after.sh [BUILD_DIR]   (default build/release)
# Needs gegl and ffmpeg (Debian gegl, ffmpeg).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
op="$build/adapters/gegl/lunsen-gegl.so"
[ -f "$op" ] || { echo "before_after: no $op; build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GEGL_PATH="$(dirname "$op"):$(pkg-config --variable=pluginsdir gegl-0.4)"

gegl samples/cel.png -o "$work/after.png" -- lunsen:smooth >/dev/null 2>&1
ffmpeg -v error -i samples/cel.png -i "$work/after.png" -filter_complex \
  "[0]format=rgb24,crop=150:100:200:85,scale=iw*4:ih*4:flags=neighbor,pad=iw+8:ih:0:0:white[a];
   [1]format=rgb24,crop=150:100:200:85,scale=iw*4:ih*4:flags=neighbor[b];[a][b]hstack" \
  -frames:v 1 -y docs/gegl-before-after.png
echo "wrote docs/gegl-before-after.png"
