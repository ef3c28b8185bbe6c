#!/usr/bin/env bash
# 1920x1080 cel frames through ffmpeg's frei0r filter with lunsen_smooth
# against the same graph with -vf null, frames per second of both, and the
# adapter's own cost (at 16 bits, the rescale in and out) as a share of the
# engine's time on the same frame (adapter_bench). The frame is the bundled
# sample scaled up 3x without smoothing, so its edges stay aliased; ffmpeg
# decodes it once and repeats it (loop filter), so decoding is not timed.
#
#   bench/frei0r_bench.sh [BUILD_DIR] [FRAMES]   (default build/release, 240)
#
# Needs ffmpeg (Debian ffmpeg) and a release build with the frei0r filter.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
frames=${2:-240}
plugin="$build/adapters/frei0r/lunsen_smooth.so"
[ -f "$plugin" ] || { echo "frei0r_bench: no $plugin; build first (cmake --build $build)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "frei0r_bench: ffmpeg is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lunsen-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -i samples/cel.png -vf "scale=1920:1080:flags=neighbor,format=rgba" "$work/cel1080.png"
ffmpeg -v error -i "$work/cel1080.png" -f rawvideo -pix_fmt rgba "$work/cel1080.rgba"

# fps FILTER: frames per second of the whole run (wall time), one thread
# for the filter graph as frei0r filters run.
fps() {
  local start end
  start=$(date +%s.%N)
  FREI0R_PATH="$(dirname "$plugin")" ffmpeg -v error -i "$work/cel1080.png" -filter_threads 1 \
    -vf "format=rgba,loop=loop=$((frames - 1)):size=1:start=0,$1" -f null -
  end=$(date +%s.%N)
  echo "$frames / ($end - $start)" | bc -l
}

null=$(fps null)
lunsen=$(fps "frei0r=filter_name=lunsen_smooth")
printf 'ffmpeg -vf null                 %7.1f fps\n' "$null"
printf 'ffmpeg -vf frei0r=lunsen_smooth %7.1f fps  (%.2f ms a frame more than null)\n' "$lunsen" \
  "$(echo "1000 / $lunsen - 1000 / $null" | bc -l)"

if [ -x "$build/bench/adapter_bench" ]; then
  "$build/bench/adapter_bench" "$work/cel1080.rgba" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi
