#!/usr/bin/env bash
# The OpenFX bundle in real hosts built from their public sources, when a
# developer names them (Debian's MLT 7.12 predates the OpenFX module, and
# Debian has no Natron):
#   LUNSEN_MELT_OFX         melt of an MLT with its OpenFX module; when it
#                           sits in PREFIX/bin, PREFIX/lib joins the library path
#   LUNSEN_NATRON_RENDERER  Natron's NatronRenderer; its reader and writer
#                           (openfx-io's IO.ofx.bundle) come from OFX_PLUGIN_PATH,
#                           PySide2 from PYTHONPATH (Debian's when unset)
# Each host named renders the frames of `lunsen render` at the depths it
# hands over (MLT: 8 and 16 bits straight; Natron: float premultiplied) with
# the defaults, other settings, the key on and soft alpha (and, in MLT, both
# row orders). No host named: skipped.
#   ofx_real_hosts_test.sh BUNDLE LUNSEN SAME_PIXELS SOURCE_DIR
bundle=$1 lunsen=$2 same_pixels=$3 src=$4
. "$(dirname "$0")/host_test_lib.sh"
need_file "$bundle/Contents/Linux-x86-64/lunsen.ofx" "the OpenFX bundle was not built"
[ -n "${LUNSEN_MELT_OFX:-}${LUNSEN_NATRON_RENDERER:-}" ] ||
  skip "no real OpenFX host named (LUNSEN_MELT_OFX, LUNSEN_NATRON_RENDERER)"
need_program ffmpeg
need_program oiiotool

# The hosts search a folder holding only our bundle, ahead of the user's.
mkdir "$work/ofx"
cp -r "$bundle" "$work/ofx/"
export OFX_PLUGIN_PATH="$work/ofx${OFX_PLUGIN_PATH:+:$OFX_PLUGIN_PATH}"

cel=$src/samples/cel.png
key=$src/samples/cel-key.png
# 16-bit: the sample with its colours scaled, so few values are multiples of 257.
ffmpeg -v error -y -i "$cel" -vf "colorchannelmixer=rr=0.9:gg=0.95:bb=0.85" -pix_fmt rgba64be "$work/cel16.png"
ffmpeg -v error -y -i "$key" -pix_fmt rgba64be "$work/key16.png"
# Soft alpha: the keyed sample, whose edges are partly transparent, so that
# straight and premultiplied frames differ where it counts.
"$lunsen" render "$key" "$work/soft.png" --key 0,255,0 --key-threshold 30 --quiet
ffmpeg -v error -y -i "$work/soft.png" -pix_fmt rgba64be "$work/soft16.png"

# The settings, each as the hosts' parameters (the bundle's names) and as the
# renderer's options: NAME|IN8|IN16|PARAMETERS|OPTIONS.
cases=(
  "defaults|$cel|$work/cel16.png||"
  "settings|$cel|$work/cel16.png|threshold=24 softness=100 bias=50|--threshold 24 --softness 100 --bias 50"
  "key-on|$key|$work/key16.png|threshold=40 softness=50 bias=20 keyEnable=1 keyColor=0,255,0 keyThreshold=30|--threshold 40 --softness 50 --bias 20 --key 0,255,0 --key-threshold 30"
  "key-inverted|$key|$work/key16.png|keyEnable=1 keyColor=0,255,0 keyThreshold=30 keyInvert=1|--key 0,255,0 --key-threshold 30 --invert"
  "soft-alpha|$work/soft.png|$work/soft16.png|threshold=12|--threshold 12"
)

# melt_color R,G,B: the colour as MLT writes it (#rrggbb).
melt_color() {
  local r g b
  IFS=, read -r r g b <<<"$1"
  printf '#%02x%02x%02x' "$r" "$g" "$b"
}

# MLT's abnormal: producer leaves out the normalising filters, whose trip
# through 4:2:2 would change the frame before the effect sees it; the
# profile follows the picture, so nothing is scaled. terminate_on_pause lets
# the consumer end the run after the frame: stopped from outside, melt
# sometimes quits before writing it.
melt_render() {
  local out=$1 in=$2 pix_fmt=$3 params=$4 props=() p
  for p in $params; do
    case $p in keyColor=*) p=keyColor=$(melt_color "${p#keyColor=}") ;; esac
    props+=("$p")
  done
  "$LUNSEN_MELT_OFX" "abnormal:$in" out=0 -filter openfx.org.lunsen.smooth "${props[@]}" \
    -consumer "avformat:$out.%d.png" vcodec=png pix_fmt="$pix_fmt" terminate_on_pause=1 \
    "mlt_image_format=$([ "$pix_fmt" = rgba ] && echo rgba || echo rgba64)" >"$out.log" 2>&1 ||
    cat "$out.log"
  mv "$out.1.png" "$out.png" 2>/dev/null || { echo "melt wrote no frame:"; cat "$out.log"; }
}

if [ -n "${LUNSEN_MELT_OFX:-}" ]; then
  melt_lib=$(dirname "$(dirname "$LUNSEN_MELT_OFX")")/lib
  [ -d "$melt_lib" ] && export LD_LIBRARY_PATH="$melt_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  filters=$("$LUNSEN_MELT_OFX" -query filters 2>/dev/null)
  if grep -q "openfx.org.lunsen.smooth" <<<"$filters"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $LUNSEN_MELT_OFX does not list openfx.org.lunsen.smooth"
    failed=$((failed + 1))
  fi
  for row in "${cases[@]}"; do
    IFS='|' read -r name in8 in16 params options <<<"$row"
    melt_render "$work/mlt8-$name" "$in8" rgba "$params"
    # shellcheck disable=SC2086 # the options are words on the command line
    "$lunsen" render "$in8" "$work/mlt8-$name.lunsen.png" $options --quiet
    same "mlt 8-bit $name" "$work/mlt8-$name.png" "$work/mlt8-$name.lunsen.png"
    melt_render "$work/mlt16-$name" "$in16" rgba64be "$params"
    # shellcheck disable=SC2086
    "$lunsen" render "$in16" "$work/mlt16-$name.lunsen.png" $options --quiet
    same "mlt 16-bit $name" "$work/mlt16-$name.png" "$work/mlt16-$name.lunsen.png"
    depth "mlt 16-bit $name depth" "$work/mlt16-$name.png" uint16
  done
  differs "mlt smooths" "$work/mlt8-defaults.png" "$cel"
  # mlt_origin=1 hands the same memory with positive row bytes, which by the
  # standard's bottom-up rows is the picture upside down: the effect must
  # give the pixels of the flipped frame, flipped back.
  melt_render "$work/mlt8-top-down" "$cel" rgba "mlt_origin=1"
  ffmpeg -v error -y -i "$cel" -vf vflip "$work/cel-flipped.png"
  "$lunsen" render "$work/cel-flipped.png" "$work/flipped.lunsen.png" --quiet
  ffmpeg -v error -y -i "$work/flipped.lunsen.png" -vf vflip "$work/mlt8-top-down.lunsen.png"
  same "mlt 8-bit positive row bytes" "$work/mlt8-top-down.png" "$work/mlt8-top-down.lunsen.png"
fi

# Natron builds Read -> lunsen -> Write from a script; Write keeps float.
cat >"$work/graph.py" <<'PY'
import os
import NatronEngine

def set_params(node, words):
    for word in words.split():
        name, value = word.split("=", 1)
        p = node.getParam(name)
        if p is None:
            raise RuntimeError("no parameter " + name)
        if isinstance(p, NatronEngine.ChoiceParam):
            p.setValue(p.getOptions().index(value))
        elif isinstance(p, NatronEngine.BooleanParam):
            p.setValue(value == "1")
        elif isinstance(p, NatronEngine.IntParam):
            p.setValue(int(value))
        elif isinstance(p, NatronEngine.ColorParam):
            for i, channel in enumerate(value.split(",")):
                p.setValue(int(channel) / 255.0, i)
        else:
            p.setValue(float(value))

reader = app.createNode("fr.inria.built-in.Read")
reader.getParam("filename").setValue(os.environ["LUNSEN_IN"])
effect = app.createNode("org.lunsen.smooth")
effect.connectInput(0, reader)
set_params(effect, os.environ["LUNSEN_PARAMS"])
writer = app.createNode("fr.inria.built-in.Write")
writer.setScriptName("Writer1")
writer.connectInput(0, effect)
writer.getParam("filename").setValue(os.environ["LUNSEN_OUT"])
set_params(writer, "bitDepth=32f")
PY

natron_render() {
  local out=$1 in=$2 params=$3
  LUNSEN_IN=$in LUNSEN_OUT=$out.exr LUNSEN_PARAMS=$params \
    "$LUNSEN_NATRON_RENDERER" -w Writer1 1-1 "$work/graph.py" >"$out.log" 2>&1 || cat "$out.log"
  [ -e "$out.exr" ] || { echo "Natron wrote no frame:"; cat "$out.log"; }
}

if [ -n "${LUNSEN_NATRON_RENDERER:-}" ]; then
  # Natron keeps its settings, plug-in list and image cache under HOME.
  export HOME=$work/natron-home
  mkdir "$HOME"
  [ -n "${PYTHONPATH:-}" ] || [ ! -d /usr/lib/python3/dist-packages/PySide2 ] ||
    export PYTHONPATH=/usr/lib/python3/dist-packages
  for row in "${cases[@]}"; do
    IFS='|' read -r name in8 _ params options <<<"$row"
    # Float EXR holds premultiplied colour, which Natron hands over as it is.
    oiiotool "$in8" -d float -o "$work/natron-$name.in.exr"
    natron_render "$work/natron-$name" "$work/natron-$name.in.exr" "$params"
    # shellcheck disable=SC2086 # the options are words on the command line
    "$lunsen" render "$work/natron-$name.in.exr" "$work/natron-$name.lunsen.exr" $options --premultiplied --quiet
    same "natron float $name" "$work/natron-$name.exr" "$work/natron-$name.lunsen.exr"
    depth "natron float $name depth" "$work/natron-$name.exr" float
  done
  differs "natron smooths" "$work/natron-defaults.exr" "$work/natron-defaults.in.exr"
fi

finish
