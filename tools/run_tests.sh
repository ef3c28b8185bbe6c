#!/usr/bin/env bash
# Builds everything and runs the whole test suite: native (release), the
# engine and render tests without vector code (portable), the Windows
# plug-in under wine, AddressSanitizer/UBSan, ThreadSanitizer, and a
# short run of each fuzz target on its corpus. The release build makes
# everything; the other presets build only what their tests run (their
# build presets' targets). What each step costs: README, "Tests,
# benchmarks and fuzzing".
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh

jobs=$(nproc)
step() { printf '\n==== %s ====\n' "$*"; }

step "native release build and tests"
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

step "portable build (no vector code) and the engine and render tests"
cmake --preset portable
cmake --build --preset portable -j "$jobs"
ctest --preset portable -j "$jobs"

step "Windows build (mingw-w64) and tests under wine"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
# Wine starts slowly and mostly waits: its tests run in parallel too (the
# dialog tests still one at a time, on their display's lock).
ctest --preset windows -j "$jobs"

step "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j "$jobs"

step "ThreadSanitizer"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
# Some kernels randomise mmap more than TSan's shadow layout allows; run
# without address-space randomisation when setarch is there.
runner=()
command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null && runner=(setarch "$(uname -m)" -R)
"${runner[@]}" ctest --preset tsan -j "$jobs"

if [ -x tools/run_fuzz.sh ] || [ -f tools/run_fuzz.sh ]; then
  step "fuzz targets, short runs on their corpora"
  bash tools/run_fuzz.sh 20
fi

step "all tests passed"
