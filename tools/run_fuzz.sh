#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS (default 20) on a copy of
# its committed seed corpus. Usage: tools/run_fuzz.sh [SECONDS] [TARGET...]
# A target's extra libFuzzer flags, one per line, live in fuzz/<target>.options,
# and its dictionary in fuzz/<target>.dict. See docs/fuzzing.md.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do
    [ -e "$f" ] || continue
    name=$(basename "$f" .cpp)
    targets+=("${name%_fuzz}")
  done
fi
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
cmake --preset fuzz >/dev/null
# Only the fuzz targets (and what they link): the fuzz step does not depend
# on the rest of the tree building under clang.
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
# One run per core at a time: each target still gets SECONDS of a core of its
# own, and the whole step takes about SECONDS per round of nproc targets.
run_one() {
  local t=$1 work="build/fuzz/corpus-$1" artifacts="build/fuzz/artifacts-$1" flags=() rc=0 found
  mkdir -p "$work"
  [ -d "fuzz/corpus/$t" ] && cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  [ -f "fuzz/$t.dict" ] && flags+=(-dict="fuzz/$t.dict")
  if [ -f "fuzz/$t.options" ]; then
    while read -r flag; do
      [ -n "$flag" ] && [ "${flag#\#}" = "$flag" ] && flags+=("$flag")
    done < "fuzz/$t.options"
  fi
  rm -rf "$artifacts" && mkdir -p "$artifacts"
  "build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${flags[@]}" "$work" > "build/fuzz/fuzz_$t.log" 2>&1 || rc=$?
  # With -ignore_ooms=1 (fork mode) the run may end with the out-of-memory
  # status (71) of its last child; that passes as long as no crash, leak or
  # timeout was found.
  found=$(find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \) | head -n 1)
  if [ "$rc" -eq 71 ] && printf '%s\n' "${flags[@]}" | grep -qx -- '-ignore_ooms=1' && [ -z "$found" ]; then
    rc=0
  fi
  [ "$rc" -eq 0 ] && [ -z "$found" ] && return 0
  [ "$rc" -ne 0 ] || rc=1
  return "$rc"
}

# Reports a finished run, in the order of the targets; stops at the first
# that failed.
report() {
  local t=$1 rc=$2
  echo "---- fuzz_$t for ${seconds}s"
  if [ "$rc" -ne 0 ]; then
    tail -n 60 "build/fuzz/fuzz_$t.log"
    echo "fuzz_$t failed (status $rc); its inputs are in build/fuzz/artifacts-$t/"
    wait  # the other runs of the round end within SECONDS
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)|^#[0-9]+: .*oom/timeout/crash' \
    "build/fuzz/fuzz_$t.log" | tail -n 3 || true
}

at_once=$(nproc)
for ((i = 0; i < ${#targets[@]}; i += at_once)); do
  batch=("${targets[@]:i:at_once}")
  pids=()
  for t in "${batch[@]}"; do
    run_one "$t" &
    pids+=($!)
  done
  for j in "${!batch[@]}"; do
    rc=0
    wait "${pids[j]}" || rc=$?
    report "${batch[j]}" "$rc"
  done
done
