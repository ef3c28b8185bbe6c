# Shared by the host tests: a scratch folder, the comparison of two pictures
# by their stored samples, and the closing count. A test that cannot run
# (its program or plug-in missing) exits 77, which CTest reports as skipped.

set -euo pipefail

skip() { echo "skipped: $*"; exit 77; }
need_program() { command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed"; }
need_file() { [ -n "$1" ] && [ -e "$1" ] || skip "$2"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# same NAME A B: A and B hold the same pixels (same_pixels, from the build).
same() {
  local name=$1 a=$2 b=$3
  if "$same_pixels" "$a" "$b"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $name: $a and $b differ"
    failed=$((failed + 1))
  fi
}

# depth NAME FILE TYPE: FILE's samples are of TYPE (uint8, uint16, float).
depth() {
  local name=$1 file=$2 want=$3 got
  got=$("$same_pixels" --format "$file") || got="no readable"
  if [ "$got" = "$want" ]; then
    passed=$((passed + 1))
  else
    echo "FAILED: $name: $file holds $got samples, not $want"
    failed=$((failed + 1))
  fi
}

# differs NAME A B: the effect changed something (guards against a plug-in
# that passes every frame through and so equals a pass-through reference).
differs() {
  local name=$1 a=$2 b=$3
  if "$same_pixels" "$a" "$b" 2>/dev/null; then
    echo "FAILED: $name: $a is unchanged"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}

# says NAME FILE PATTERN: the host's log FILE has a line matching PATTERN.
says() {
  if grep -q -- "$3" "$2"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $1: no line like '$3' in:"
    cat "$2"
    failed=$((failed + 1))
  fi
}

# crop IN X Y W H OUT: a W x H piece of IN, pixels untouched (ffmpeg).
crop() {
  ffmpeg -v error -y -i "$1" -vf "crop=$4:$5:$2:$3" -frames:v 1 "$6"
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
