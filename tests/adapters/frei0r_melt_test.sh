#!/usr/bin/env bash
# MLT's melt (the engine of Kdenlive and Shotcut) finds lunsen_smooth.so in
# FREI0R_PATH, names its parameters and defaults, and renders the pixels of
# `lunsen render` with the defaults, at odd sizes (which ffmpeg cannot hand
# a frei0r filter) and with the key on; a value in the effect's own units is
# refused with the 0..1 value to give.
#   frei0r_melt_test.sh PLUGIN LUNSEN SAME_PIXELS SOURCE_DIR
plugin=$1 lunsen=$2 same_pixels=$3 src=$4
. "$(dirname "$0")/host_test_lib.sh"
need_program melt
need_program ffmpeg
need_file "$plugin" "the frei0r filter was not built (frei0r-plugins-dev missing)"
export FREI0R_PATH=$(dirname "$plugin")
filter=frei0r.$(basename "$plugin" .so)

info=$(melt -query "filter=$filter" 2>/dev/null)
if grep -q "identifier: $filter" <<<"$info" && grep -q "default: 0.7" <<<"$info"; then
  passed=$((passed + 1))
else
  echo "FAILED: melt does not describe $filter with softness 0.7"
  failed=$((failed + 1))
fi

# profile W H: an MLT profile of the frames' own size, so MLT scales nothing.
profile() {
  cat >"$work/profile" <<PROFILE
description=cel
frame_rate_num=25
frame_rate_den=1
width=$1
height=$2
progressive=1
sample_aspect_num=1
sample_aspect_den=1
display_aspect_num=$1
display_aspect_den=$2
colorspace=709
PROFILE
}
profile 640 360

# render NAME IN [PROPERTY=VALUE ...]: one frame through the filter.
# terminate_on_pause: melt otherwise now and then ends a one-frame render
# before the consumer has written the frame (exit 0, no file).
render() {
  local name=$1 in=$2
  shift 2
  melt -profile "$work/profile" "$in" out=0 -attach "$filter" "$@" \
    -consumer "avformat:$work/$name.melt%d.png" vcodec=png pix_fmt=rgba terminate_on_pause=1 >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log"; }
}

render defaults "$src/samples/cel.png"
"$lunsen" render "$src/samples/cel.png" "$work/defaults.lunsen.png" --quiet
same defaults "$work/defaults.melt1.png" "$work/defaults.lunsen.png"

# Odd sizes cut from the sample where its edges are busy.
for size in 37x23 101x77 333x181; do
  w=${size%x*} h=${size#*x}
  crop "$src/samples/cel.png" 61 17 "$w" "$h" "$work/cel-$size.png"
  profile "$w" "$h"
  render "odd-$size" "$work/cel-$size.png"
  "$lunsen" render "$work/cel-$size.png" "$work/odd-$size.lunsen.png" --quiet
  same "odd-$size" "$work/odd-$size.melt1.png" "$work/odd-$size.lunsen.png"
done
profile 640 360

# MLT hands a property as written, so the effect's own value (softness=70)
# reaches the filter as 70: the frame passes through, and the line on
# stderr gives the 0..1 value to use instead.
render own-units "$src/samples/cel.png" softness=70
says own-units "$work/own-units.log" "lunsen_smooth: softness must be 0..1 (for 70 use 0.7); the frame passes through unchanged"
same own-units "$work/own-units.melt1.png" "$src/samples/cel.png"

render key "$src/samples/cel-key.png" threshold=0.153543 softness=0.5 bias=0.2 key=1 key_color=#00ff00 \
  key_threshold=0.117647 invert=0
"$lunsen" render "$src/samples/cel-key.png" "$work/key.lunsen.png" --threshold 40 --softness 50 --bias 20 \
  --key 0,255,0 --key-threshold 30 --quiet
same key "$work/key.melt1.png" "$work/key.lunsen.png"

finish
