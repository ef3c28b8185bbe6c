#!/usr/bin/env bash
# ffmpeg's frei0r filter with lunsen_smooth.so gives the pixels of `lunsen
# render` for the same frame and settings: the sample, cel frames of odd
# sizes, other settings, and the key on and inverted (alpha out).
#   frei0r_ffmpeg_test.sh PLUGIN LUNSEN SAME_PIXELS SOURCE_DIR
plugin=$1 lunsen=$2 same_pixels=$3 src=$4
. "$(dirname "$0")/host_test_lib.sh"
need_program ffmpeg
need_file "$plugin" "the frei0r filter was not built (frei0r-plugins-dev missing)"
export FREI0R_PATH=$(dirname "$plugin")
filter=$(basename "$plugin" .so)

# unit V MIN MAX: the frei0r value 0..1 of the effect's value V.
unit() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { printf "%.6f", (v - lo) / (hi - lo) }'; }

# case NAME IN THRESHOLD SOFTNESS BIAS KEY(off|R,G,B) KEY_THRESHOLD INVERT(y|n)
case_() {
  local name=$1 in=$2 t=$3 s=$4 b=$5 key=$6 kt=$7 inv=$8
  local args=(--threshold "$t" --softness "$s" --bias "$b") keyon=n colour=1/1/1
  if [ "$key" != off ]; then
    keyon=y
    IFS=, read -r r g bl <<<"$key"
    colour="$(unit "$r" 0 255)/$(unit "$g" 0 255)/$(unit "$bl" 0 255)"
    args+=(--key "$key" --key-threshold "$kt")
    [ "$inv" = y ] && args+=(--invert)
  fi
  local params
  params="$(unit "$t" 1 255)|$(unit "$s" 0 100)|$(unit "$b" 0 100)|$keyon|$colour|$(unit "$kt" 0 255)|$inv"
  "$lunsen" render "$in" "$work/$name.lunsen.png" "${args[@]}" --quiet
  ffmpeg -v error -y -i "$in" -vf "frei0r=filter_name=$filter:filter_params=$params" -frames:v 1 \
    "$work/$name.ffmpeg.png"
  same "$name" "$work/$name.ffmpeg.png" "$work/$name.lunsen.png"
}

cel=$src/samples/cel.png
key=$src/samples/cel-key.png

# The sample with no parameters given: the effect's defaults.
"$lunsen" render "$cel" "$work/defaults.lunsen.png" --quiet
ffmpeg -v error -y -i "$cel" -vf "frei0r=filter_name=$filter" -frames:v 1 "$work/defaults.ffmpeg.png"
same defaults "$work/defaults.ffmpeg.png" "$work/defaults.lunsen.png"
differs defaults-smooths "$work/defaults.ffmpeg.png" "$cel"

case_ sample "$cel" 10 70 0 off 0 n
case_ sample-strong "$cel" 24 100 50 off 0 n
case_ sample-ends "$cel" 255 1 100 off 0 n
# Odd sizes cut from the sample where its edges are busy. Odd heights only:
# ffmpeg 5.1's frei0r filter hands over its frames with their rows padded to
# its own alignment (64 bytes), while frei0r frames have none, so every
# frei0r filter sees a width that is not a multiple of 16 pixels wrongly.
# Odd widths are tested through melt.
for size in 16x1 16x3 48x23 112x77 336x181; do
  w=${size%x*} h=${size#*x}
  crop "$cel" 61 17 "$w" "$h" "$work/cel-$size.png"
  case_ "odd-$size" "$work/cel-$size.png" 10 70 0 off 0 n
done
case_ key-on "$key" 40 50 20 0,255,0 30 n
case_ key-inverted "$key" 40 50 20 0,255,0 30 y
case_ key-on-alpha-in "$cel" 10 70 0 255,255,255 12 n
crop "$key" 101 41 208 151 "$work/key-odd.png"
case_ key-odd "$work/key-odd.png" 16 90 0 0,255,0 0 n

# A parameter outside 0..1: the frame passes through unchanged, and stderr
# says why.
ffmpeg -v error -y -i "$cel" -vf "frei0r=filter_name=$filter:filter_params=1.5" -frames:v 1 \
  "$work/refused.ffmpeg.png" 2>"$work/refused.log"
same refused "$work/refused.ffmpeg.png" "$cel"
says refused-said "$work/refused.log" \
  "lunsen_smooth: threshold must be 0..1, which maps onto 1..255 (got 1.5); the frame passes through unchanged"

finish
