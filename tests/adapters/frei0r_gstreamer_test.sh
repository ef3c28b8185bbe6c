#!/usr/bin/env bash
# GStreamer's frei0r plugin finds lunsen_smooth.so in FREI0R_PATH and makes it
# the element frei0r-filter-lunsen-smooth, whose properties are the frei0r
# parameters (the key colour as key-color-r, -g, -b). Through gst-launch-1.0
# it gives the pixels of `lunsen render` for the same frame and settings: the
# defaults, other settings, odd sizes, the key on and inverted, and two
# different frames through one instance.
#   frei0r_gstreamer_test.sh PLUGIN LUNSEN SAME_PIXELS SOURCE_DIR
plugin=$1 lunsen=$2 same_pixels=$3 src=$4
. "$(dirname "$0")/host_test_lib.sh"
need_program gst-launch-1.0
need_program gst-inspect-1.0
need_file "$plugin" "the frei0r filter was not built (frei0r-plugins-dev missing)"
# FREI0R_PATH replaces the folders GStreamer's frei0r plugin looks in by
# default. A registry of the test's own keeps the user's cache out of it.
export FREI0R_PATH=$(dirname "$plugin")
export GST_REGISTRY=$work/registry.bin
for feature in frei0r pngdec pngenc videoconvert videocrop videoflip; do
  gst-inspect-1.0 "$feature" >/dev/null 2>&1 ||
    skip "GStreamer's $feature is not installed (gstreamer1.0-plugins-base, -good, -bad)"
done
filter=$(basename "$plugin" .so)
element=frei0r-filter-${filter//_/-}
if ! gst-inspect-1.0 "$element" >"$work/inspect.log" 2>&1; then
  echo "FAILED: GStreamer's frei0r plugin made no element $element of $plugin"
  cat "$work/inspect.log"
  exit 1
fi

# unit V MIN MAX: the frei0r value 0..1 of the effect's value V.
unit() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { printf "%.6f", (v - lo) / (hi - lo) }'; }

# through SOURCE SINK [PROPERTY=VALUE ...]: PNG frames from the SOURCE
# element (with its properties) through the filter into SINK.
through() {
  local source=$1 sink=$2
  shift 2
  # shellcheck disable=SC2086 # SOURCE and SINK are an element and its properties
  gst-launch-1.0 -q $source ! pngdec ! videoconvert ! video/x-raw,format=RGBA ! "$element" "$@" ! \
    videoconvert ! pngenc ! $sink
}

# smooth IN OUT [PROPERTY=VALUE ...]: one picture through the filter.
smooth() {
  local in=$1 out=$2
  shift 2
  through "filesrc location=$in" "filesink location=$out" "$@"
}

# case NAME IN THRESHOLD SOFTNESS BIAS KEY(off|R,G,B) KEY_THRESHOLD INVERT(y|n)
case_() {
  local name=$1 in=$2 t=$3 s=$4 b=$5 key=$6 kt=$7 inv=$8
  local args=(--threshold "$t" --softness "$s" --bias "$b")
  local props=("threshold=$(unit "$t" 1 255)" "softness=$(unit "$s" 0 100)" "bias=$(unit "$b" 0 100)")
  if [ "$key" != off ]; then
    IFS=, read -r r g bl <<<"$key"
    args+=(--key "$key" --key-threshold "$kt")
    props+=(key=true "key-color-r=$(unit "$r" 0 255)" "key-color-g=$(unit "$g" 0 255)"
      "key-color-b=$(unit "$bl" 0 255)" "key-threshold=$(unit "$kt" 0 255)")
    [ "$inv" = y ] && args+=(--invert) && props+=(invert=true)
  fi
  "$lunsen" render "$in" "$work/$name.lunsen.png" "${args[@]}" --quiet
  smooth "$in" "$work/$name.gst.png" "${props[@]}"
  same "$name" "$work/$name.gst.png" "$work/$name.lunsen.png"
}

cel=$src/samples/cel.png
key=$src/samples/cel-key.png

# The sample with no properties set: the effect's defaults.
"$lunsen" render "$cel" "$work/defaults.lunsen.png" --quiet
smooth "$cel" "$work/defaults.gst.png"
same defaults "$work/defaults.gst.png" "$work/defaults.lunsen.png"
differs defaults-smooths "$work/defaults.gst.png" "$cel"

case_ sample-strong "$cel" 24 100 50 off 0 n
case_ sample-ends "$cel" 255 1 100 off 0 n
# Odd sizes cut from the sample (640x360) where its edges are busy:
# GStreamer hands over RGBA frames with rows of exactly the width.
for size in 1x1 37x23 101x77 333x181; do
  w=${size%x*} h=${size#*x}
  gst-launch-1.0 -q filesrc location="$cel" ! pngdec ! \
    videocrop left=61 top=17 right=$((640 - 61 - w)) bottom=$((360 - 17 - h)) ! pngenc ! \
    filesink location="$work/cel-$size.png"
  case_ "odd-$size" "$work/cel-$size.png" 10 70 0 off 0 n
done
case_ key-on "$key" 40 50 20 0,255,0 30 n
case_ key-inverted "$key" 40 50 20 0,255,0 30 y
case_ key-on-alpha-in "$cel" 10 70 0 255,255,255 12 n

# Two different frames through one element: each comes out as it does alone.
cp "$cel" "$work/pair0.png"
gst-launch-1.0 -q filesrc location="$cel" ! pngdec ! videoflip video-direction=horiz ! pngenc ! \
  filesink location="$work/pair1.png"
through "multifilesrc location=$work/pair%d.png stop-index=1 caps=image/png,framerate=1/1" \
  "multifilesink location=$work/pair%d.gst.png" softness=1
for i in 0 1; do
  "$lunsen" render "$work/pair$i.png" "$work/pair$i.lunsen.png" --softness 100 --quiet
  same "pair-frame-$i" "$work/pair$i.gst.png" "$work/pair$i.lunsen.png"
done

finish
