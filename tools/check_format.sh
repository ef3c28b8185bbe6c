#!/usr/bin/env bash
# Fails when a C or C++ source of the tree differs from .clang-format's layout.
# Usage: check_format.sh ROOT [--fix]
# Uses clang-format 14 (Debian 12's), whose layout the tree is kept in: other
# versions lay some constructs out differently. Exits 77 (skipped) without it.
# With --fix, rewrites the files in place instead. The planted tree of the
# floors test is a fixture whose lines its expected output names: left out.
set -euo pipefail
export LC_ALL=C
root=${1:?usage: check_format.sh ROOT [--fix]}
fix=${2:-}

tool=
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
        tool=$candidate
        break
    fi
done
if [[ -z $tool ]]; then
    echo "check_format: clang-format 14 not found; tools/install_deps.sh installs it" >&2
    exit 77
fi

cd "$root"
mapfile -d '' files < <(find . -path ./build -prune -o -path './build-*' -prune -o -path ./.git -prune -o \
    -path ./tests/floors/tree -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)
if [[ $fix == --fix ]]; then
    "$tool" -i "${files[@]}"
    exit 0
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$tool" --dry-run --Werror "${files[@]}" 2>"$log"; then
    grep -o '^[^:]*\.[ch]p*:' "$log" | sort -u | sed 's/:$//; s/^/not formatted: /' >&2
    echo "check_format: run tools/check_format.sh . --fix" >&2
    exit 1
fi
