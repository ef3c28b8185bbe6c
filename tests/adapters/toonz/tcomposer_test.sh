#!/usr/bin/env bash
# lunsen.plugin in a real Toonz host: the tcomposer of Tahoma2D or OpenToonz
# named by LUNSEN_TCOMPOSER (built from their public sources) renders
# scenes with the effect over a level, and each frame must equal what
# `lunsen render --premultiplied` makes of the same scene rendered without
# the effect (the premultiplied frame the host hands the plug-in): 8 and 16
# bits, whole frames and tiles (-maxtilesize small), eight keyframed frames
# on all threads, the colour key. Skipped (77) without LUNSEN_TCOMPOSER.
#   tcomposer_test.sh PLUGIN LUNSEN SAME_PIXELS SOURCE_DIR DLOPEN_SHIM
# LUNSEN_TOONZ_STUFF: the host's stuff folder (default: the source tree's,
# <tcomposer>/../../src/stuff, for a build in <work>/<host>/build beside its
# sources in <work>/<host>/src).
plugin=$1 lunsen=$2 same_pixels=$3 src=$4 shim=${5:-}
. "$(dirname "$0")/../host_test_lib.sh"
tcomposer=${LUNSEN_TCOMPOSER:-}
[ -n "$tcomposer" ] || skip "LUNSEN_TCOMPOSER names no tcomposer"
need_file "$tcomposer" "no tcomposer at $tcomposer"
need_file "$plugin" "lunsen.plugin was not built"
need_program oiiotool
stuff_in=${LUNSEN_TOONZ_STUFF:-$(dirname "$tcomposer")/../../src/stuff}
need_file "$stuff_in/profiles" "no stuff folder at $stuff_in (set LUNSEN_TOONZ_STUFF)"

# The host's own stuff folder, with the plug-in in its plugins/ folder.
cp -r "$stuff_in" "$work/stuff"
mkdir -p "$work/stuff/plugins"
cp "$plugin" "$work/stuff/plugins/lunsen.plugin"
export QT_QPA_PLATFORM=offscreen
# Tahoma2D takes its stuff folder as -TAHOMA2DROOT; OpenToonz as -TOONZROOT,
# and needs its loader's dlopen mended.
if grep -q TAHOMA2DROOT "$tcomposer"; then
  root=-TAHOMA2DROOT
  preload=
else
  root=-TOONZROOT
  need_file "$shim" "the dlopen shim OpenToonz needs was not built"
  preload=$shim
fi

# A project: scenes go in its scenes/ folder.
project=$work/project
mkdir -p "$project/scenes"
echo '<project><version>70 1</version><folders><folder name="+scenes" path="scenes"/><folder name="+extras" path="extras"/><folder name="+drawings" path="drawings"/><folder name="+inputs" path="inputs"/><folder name="+outputs" path="outputs"/></folders></project>' \
  >"$project/project_otprj.xml"
echo '<scenes>".."</scenes>' >"$project/scenes/scenes.xml"

# scene NAME LEVEL BPP FRAMES PARAMS: NAME-with.tnz (the level through the
# effect, whose parameters PARAMS sets) and NAME-without.tnz (the level
# alone), FRAMES frames of the level at BPP (32 or 64) bits, the camera the
# level's size at the level's DPI, so the level reaches the effect pixel for
# pixel.
scene() {
  local name=$1 level=$2 bpp=$3 frames=$4 params=$5 w h size
  w=$(oiiotool --info "$level" | sed -E 's/.*: +([0-9]+) x +([0-9]+),.*/\1/')
  h=$(oiiotool --info "$level" | sed -E 's/.*: +([0-9]+) x +([0-9]+),.*/\2/')
  size=$(awk -v w="$w" -v h="$h" 'BEGIN { printf "%.17g %.17g", w / 72, h / 72 }')
  local head="<tnz version=\"71.1\" framecount=\"$frames\"><generator>lunsen test</generator><properties>
<cameras><camera><cameraSize>$size</cameraSize><cameraRes>$w $h</cameraRes><cameraXPrevalence>1</cameraXPrevalence><interestRect>0 0 -1 -1</interestRect></camera></cameras>
<outputs><output name=\"main\"><range>0 $((frames - 1))</range><step>1</step><shrink>1</shrink><fps>24</fps><path>\"out.tif\"</path><bpp>$bpp</bpp><resquality>0</resquality>
<formatsProperties><formatProperties ext=\"tif\"><property type=\"enum\" name=\"Bits Per Pixel\" value=\"$bpp(RGBM)\"/></formatProperties></formatsProperties></output></outputs>
<bgColor>0 0 0 0</bgColor></properties>
<levelSet><levels><level id='1'>\"level\"<info dpix=\"72\" dpiy=\"72\"/><path>\"$level\"</path></level></levels></levelSet>
<xsheet><columns><levelColumn id='2'><status>0</status><cells><cell>0 $frames <level id='1'/> -2 0</cell></cells><fx><Toonz_columnFx id='3'><params></params><ports></ports><numberId>1</numberId><fxId>\"lvlColFx1\"</fxId><opened>1</opened></Toonz_columnFx></fx></levelColumn></columns>
<pegbars><pegbar id=\"Col1\"><parent id=\"Table\" handle=\"\" parentHandle=\"\"></parent><isOpened>0</isOpened><center>0 0 0 0</center><status>0</status><nodePos>0 0</nodePos></pegbar></pegbars><fxnodes>"
  local tail="<xsheet><Toonz_xsheetFx id='4'><params></params><ports></ports><numberId>1</numberId><fxId>\"xsheetFx1\"</fxId><opened>1</opened></Toonz_xsheetFx></xsheet>
<output><Toonz_outputFx id='5'><params></params><ports><source><Toonz_xsheetFx id='4'/></source></ports><numberId>1</numberId><fxId>\"outputFx1\"</fxId><opened>1</opened></Toonz_outputFx></output></fxnodes></xsheet></tnz>"
  printf '%s\n%s\n%s\n' "$head" \
    "<internal><fxnode><lunsen id='6'><params>$params</params><ports><Source><Toonz_columnFx id='3'/></Source></ports><numberId>1</numberId><fxId>\"lunsen1\"</fxId><opened>1</opened></lunsen></fxnode></internal><terminal><fxnode><lunsen id='6'/></fxnode></terminal>" \
    "$tail" >"$project/scenes/$name-with.tnz"
  printf '%s\n%s\n%s\n' "$head" "<terminal><fxnode><Toonz_columnFx id='3'/></fxnode></terminal>" "$tail" \
    >"$project/scenes/$name-without.tnz"
}

# compose SCENE OUT [OPTIONS...]: tcomposer renders SCENE into OUT.0001.tif...
compose() {
  local scene=$1 out=$2
  shift 2
  if ! LD_PRELOAD=$preload "$tcomposer" "$project/scenes/$scene.tnz" -o "$out.tif" "$@" "$root" "$work/stuff" \
    >"$out.log" 2>&1; then
    echo "FAILED: tcomposer $scene $*:"
    tail -20 "$out.log"
    failed=$((failed + 1))
  fi
}

# case_ NAME SCENE FRAME TCOMPOSER-OPTIONS -- LUNSEN-OPTIONS...: frame FRAME of
# SCENE-with equals lunsen render of frame 1 of SCENE-without.
declare -A rendered
case_() {
  local name=$1 scene=$2 frame=$3 composer=() f
  shift 3
  while [ "$1" != -- ]; do composer+=("$1") && shift; done
  shift
  local key="$scene ${composer[*]}"
  if [ -z "${rendered[$key]:-}" ]; then
    rendered[$key]=$work/$name
    compose "$scene-with" "$work/$name" "${composer[@]}"
    [ -e "$work/$scene-without.0001.tif" ] || compose "$scene-without" "$work/$scene-without"
  fi
  f=$(printf '%04d' "$frame")
  # A scene tcomposer did not render counts as this case's failure; the
  # other cases still run and the summary line still comes.
  if ! "$lunsen" render "$work/$scene-without.0001.tif" "$work/$name.lunsen.tif" --premultiplied --quiet "$@"; then
    echo "FAILED: $name: no frame of $scene-without to compare with"
    failed=$((failed + 1))
    return
  fi
  same "$name" "${rendered[$key]}.$f.tif" "$work/$name.lunsen.tif"
}

cel=$work/cel-1920x1080.png
oiiotool "$src/samples/cel.png" --dup --dup --mosaic 3x1 --dup --dup --mosaic 1x3 -o "$cel"

scene big8 "$cel" 32 1 ""
case_ 8-bit big8 1 -- 
differs 8-bit-smooths "$work/8-bit.0001.tif" "$work/big8-without.0001.tif"
says plugin-loaded "$work/8-bit.log" "plugin count:1"
depth 8-bit-depth "$work/8-bit.0001.tif" uint8
case_ 8-bit-tiled big8 1 -maxtilesize small --
scene big16 "$cel" 64 1 ""
case_ 16-bit big16 1 --
depth 16-bit-depth "$work/16-bit.0001.tif" uint16
case_ 16-bit-tiled big16 1 -maxtilesize small --

# Eight frames on all threads, the threshold keyframed from 10 to 80.
keyed="<threshold><default>10</default><keyframes><L>0 10</L><L><prev>80</prev>7 80</L></keyframes></threshold><softness><default>50</default></softness><bias><default>30</default></bias>"
scene frames "$src/samples/cel.png" 32 8 "$keyed"
for f in 1 2 3 4 5 6 7 8; do
  case_ "frame-$f" frames "$f" -nthreads all -- --threshold $((f * 10)) --softness 50 --bias 30
done
differs keyframes-reach-frames "$work/frame-1.0001.tif" "$work/frame-1.0008.tif"

# The colour key on a pure green (colour channels stored 0..1).
key="<keyEnable>0 1</keyEnable><keyColor><red><default>0</default></red><green><default>1</default></green><blue><default>0</default></blue><matte><default>1</default></matte></keyColor><keyThreshold><default>30</default></keyThreshold>"
scene key "$src/samples/cel-key.png" 32 1 "$key"
case_ key key 1 -- --key 0,255,0 --key-threshold 30
"$lunsen" render "$work/key-without.0001.tif" "$work/default-key.lunsen.tif" --premultiplied --quiet
differs key-keys "$work/key.0001.tif" "$work/default-key.lunsen.tif"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
