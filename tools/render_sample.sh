#!/usr/bin/env bash
# Builds the plug-in and the lunsen renderer, then smooths the bundled sample
# into out/, with a before/after comparison picture.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target lunsen lunsen_cli
mkdir -p out
build/release/lunsen render samples/cel.png out/cel.png --compare out/cel-compare.png
build/release/lunsen render samples/cel-key.png out/cel-key.png --key '#00FF00' --compare out/cel-key-compare.png
echo "Wrote out/cel.png, out/cel-compare.png, out/cel-key.png and out/cel-key-compare.png"
