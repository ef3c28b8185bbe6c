#!/usr/bin/env bash
# Refuses a binary that carries a test seam (tests/seams/): a symbol of the
# namespaces lunsen::os::test or lunsen::os::test_seam, or a lunsen name
# holding "Seam" or "Overrides" (the seams' own records). Reads the static
# symbol table and, for ELF files, the dynamic one; a file whose tables do
# not name EntryPointFunc counts as unread (stripped, or not the plug-in).
# Usage: check_no_test_seams.sh NM FILE
# NM is the nm of FILE's toolchain. Prints each seam symbol and exits 1 when
# there is one.
set -euo pipefail
export LC_ALL=C
nm=${1:?usage: check_no_test_seams.sh NM FILE}
file=${2:?usage: check_no_test_seams.sh NM FILE}

symbols=$("$nm" -C "$file" 2>/dev/null || true)
if [[ $(head -c 4 "$file" | od -An -c | tr -d ' ') == 177ELF ]]; then
    symbols+=$'\n'$("$nm" -C -D "$file" 2>/dev/null || true)
fi
if ! grep -q 'EntryPointFunc' <<<"$symbols"; then
    echo "$file: no symbol table naming EntryPointFunc was read"
    exit 1
fi

seams=$(grep -E 'lunsen::.*(::test::|::test_seam::|Seam|Overrides)' <<<"$symbols" |
    sed -E 's/^[0-9a-fA-F ]*[A-Za-z] //' | sort -u || true)
if [[ -n $seams ]]; then
    echo "$seams"
    echo "$file carries $(wc -l <<<"$seams") test seam symbols"
    exit 1
fi
echo "$file carries no test seams"
