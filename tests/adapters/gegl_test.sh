#!/usr/bin/env bash
# The gegl program with lunsen:smooth from GEGL_PATH gives the pixels of
# `lunsen render`: 8-bit PNG in all three key modes and at an odd size,
# 16-bit PNG kept at 16 bits, float TIFF kept float; refusals.
#   gegl_test.sh PLUGIN LUNSEN SAME_PIXELS SOURCE_DIR
plugin=$1 lunsen=$2 same_pixels=$3 src=$4
. "$(dirname "$0")/host_test_lib.sh"
need_program gegl
need_program ffmpeg
need_program oiiotool
need_file "$plugin" "the GEGL operation was not built (libgegl-dev missing)"
# GEGL_PATH replaces GEGL's own operations folder, which holds the loaders.
export GEGL_PATH="$(dirname "$plugin"):$(pkg-config --variable=pluginsdir gegl-0.4)"

# case NAME IN EXT "GEGL PROPERTIES" LUNSEN-OPTIONS...
case_() {
  local name=$1 in=$2 ext=$3 props=$4
  shift 4
  # shellcheck disable=SC2086 # the properties are words on gegl's command line
  gegl "$in" -o "$work/$name.gegl.$ext" -- lunsen:smooth $props >"$work/$name.log" 2>&1 || cat "$work/$name.log"
  "$lunsen" render "$in" "$work/$name.lunsen.$ext" "$@" --quiet
  same "$name" "$work/$name.gegl.$ext" "$work/$name.lunsen.$ext"
}

cel=$src/samples/cel.png
key=$src/samples/cel-key.png

case_ defaults "$cel" png ""
differs defaults-smooths "$work/defaults.gegl.png" "$cel"
case_ settings "$cel" png "threshold=24 softness=100 bias=50" --threshold 24 --softness 100 --bias 50
crop "$cel" 61 17 101 77 "$work/cel-odd.png"
case_ odd-size "$work/cel-odd.png" png "threshold=12" --threshold 12
case_ key-on "$key" png "threshold=40 softness=50 bias=20 key=true key-color=#00ff00 key-threshold=30" \
  --threshold 40 --softness 50 --bias 20 --key 0,255,0 --key-threshold 30
case_ key-inverted "$key" png \
  "threshold=40 softness=50 bias=20 key=true key-color=#00ff00 key-threshold=30 invert=true" \
  --threshold 40 --softness 50 --bias 20 --key 0,255,0 --key-threshold 30 --invert
case_ key-on-alpha-in "$cel" png "key=true key-threshold=12" --key 255,255,255 --key-threshold 12

# 16-bit: the sample with its colours scaled, so few values are multiples of 257.
ffmpeg -v error -y -i "$cel" -vf "colorchannelmixer=rr=0.9:gg=0.95:bb=0.85" -pix_fmt rgba64be "$work/cel16.png"
case_ deep16 "$work/cel16.png" png "threshold=12" --threshold 12
depth deep16-depth "$work/deep16.gegl.png" uint16
case_ deep16-key "$work/cel16.png" png "key=true key-threshold=20" --key 255,255,255 --key-threshold 20

# Float: one opaque frame (GEGL's TIFF loader premultiplies, which only full
# alpha leaves exact) as float TIFF for gegl, which writes float TIFF with
# straight alpha, and as float EXR for lunsen, written with --straight so
# that it too holds the straight values.
oiiotool "$key" -d float -o "$work/key-float.tif"
oiiotool "$key" -d float -o "$work/key-float.exr"
# float_case NAME "GEGL PROPERTIES" LUNSEN-OPTIONS...
float_case() {
  local name=$1 props=$2
  shift 2
  # shellcheck disable=SC2086 # the properties are words on gegl's command line
  gegl "$work/key-float.tif" -o "$work/$name.gegl.tif" -- lunsen:smooth $props >"$work/$name.log" 2>&1 ||
    cat "$work/$name.log"
  "$lunsen" render "$work/key-float.exr" "$work/$name.lunsen.exr" --straight "$@" --quiet
  same "$name" "$work/$name.gegl.tif" "$work/$name.lunsen.exr"
  depth "$name-depth" "$work/$name.gegl.tif" float
}
float_case float "threshold=30 softness=80 bias=10" --threshold 30 --softness 80 --bias 10
float_case float-key "key=true key-color=#00ff00 key-threshold=30" --key 0,255,0 --key-threshold 30

# Refusals. A value outside a property's range: GEGL refuses to set it (and
# says so), the property keeps its default.
gegl "$cel" -o "$work/out-of-range.gegl.png" -- lunsen:smooth threshold=0 softness=101 >"$work/range.log" 2>&1 || true
same out-of-range "$work/out-of-range.gegl.png" "$work/defaults.lunsen.png"
says out-of-range-said "$work/range.log" "out of range for property 'threshold'"
# An endless input has no whole frame: it passes through unchanged, with a
# warning, rather than asking for more memory than there is.
gegl -o "$work/endless.gegl.png" -- gegl:checkerboard lunsen:smooth gegl:crop width=64 height=64 \
  >"$work/endless.log" 2>&1
gegl -o "$work/endless.plain.png" -- gegl:checkerboard gegl:crop width=64 height=64 >/dev/null 2>&1
same endless "$work/endless.gegl.png" "$work/endless.plain.png"
says endless-said "$work/endless.log" "lunsen:smooth: the input is .* passes through unchanged"

finish
