#!/usr/bin/env bash
# Peak resident memory of one `lunsen render` frame, for a few sizes and
# depths: the figures the renderer's frame cost (cli/memory_budget.cpp) is
# checked against. Prints the peak, the peak above a 16x16 frame's, and that
# in bytes a pixel.
#   bash bench/memory_peaks.sh [BUILD_DIR] [SIZES...]   (default: build/release 1024 2048 4096)
set -euo pipefail
build=${1:-build/release}; shift || true
sizes=${*:-1024 2048 4096}
lunsen=$build/lunsen
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
peak() { /usr/bin/time -f %M "$lunsen" render "$@" --quiet 2>&1 >/dev/null | tail -1; }
oiiotool --pattern checker 16x16 3 -d uint8 -o "$work/tiny.png"
base=$(peak "$work/tiny.png" "$work/o.png")
printf '%-34s %6s %10s %10s %8s\n' case size peak_kB above_kB B/pixel
for s in $sizes; do
  oiiotool --pattern checker:width=64:height=64 ${s}x${s} 4 -d float -o "$work/f.exr"
  oiiotool --pattern checker:width=64:height=64 ${s}x${s} 4 -d float --compression none -o "$work/fu.exr"
  oiiotool --pattern checker:width=64:height=64 ${s}x${s} 3 -d uint8 -o "$work/b.png"
  oiiotool --pattern checker:width=64:height=64 ${s}x${s} 4 -d uint16 -o "$work/h.png"
  while read -r name args; do
    # shellcheck disable=SC2086
    kb=$(peak $args)
    printf '%-34s %6s %10s %10s %8.1f\n' "$name" "$s" "$kb" $((kb - base)) "$(echo "($kb - $base) * 1024 / ($s * $s)" | bc -l)"
  done <<CASES
float-exr-rgba $work/f.exr $work/o.exr
float-exr-rgba-uncompressed $work/fu.exr $work/o.exr
float-exr-rgba-depth8 $work/f.exr $work/o8.exr --depth 8
float-exr-rgba-compare $work/f.exr $work/oc.exr --compare $work/c.png
png8-rgb $work/b.png $work/o.png
png8-rgb-depth32 $work/b.png $work/o32.png --depth 32
png8-rgb-key $work/b.png $work/ok.png --key 0,0,0
png16-rgba $work/h.png $work/o16.png
CASES
done
