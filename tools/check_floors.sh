#!/usr/bin/env bash
# Refuses an #include that reaches a folder above the including layer.
# Usage: check_floors.sh ROOT [FLOORS]
# ROOT is a source tree; FLOORS (default ROOT/cmake/floors.txt) names each
# layer and the folders it may include from besides its own. Every file of a
# layer's folder is read; an include whose first path part is a folder of the
# project (a layer, "version", or any folder at ROOT's top) must be the
# layer's own or one it may use, and no include may climb with "..".
# Prints each forbidden include as FILE:LINE and exits 1 when there is one.
set -euo pipefail
export LC_ALL=C  # the same order of files everywhere
root=${1:?usage: check_floors.sh ROOT [FLOORS]}
floors=${2:-$root/cmake/floors.txt}

declare -A allowed=()
declare -A project=([version]=1)
while IFS= read -r line; do
    [[ $line =~ ^([a-z]+):(.*)$ ]] || continue
    allowed[${BASH_REMATCH[1]}]="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
    project[${BASH_REMATCH[1]}]=1
done <"$floors"
for dir in "$root"/*/; do
    name=$(basename "$dir")
    project[$name]=1
done

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">]'
bad=0
for layer in $(printf '%s\n' "${!allowed[@]}" | sort); do
    [[ -d $root/$layer ]] || continue
    while IFS= read -r -d '' file; do
        number=0
        while IFS= read -r text || [[ -n $text ]]; do
            number=$((number + 1))
            [[ $text =~ $include_re ]] || continue
            target=${BASH_REMATCH[1]}
            reason=
            if [[ $target == ../* || $target == */../* ]]; then
                reason="climbs out of its folder"
            elif [[ $target == */* ]]; then
                first=${target%%/*}
                if [[ -n ${project[$first]:-} && " ${allowed[$layer]} " != *" $first "* ]]; then
                    reason="$layer/ may include only: $(echo ${allowed[$layer]} | sed 's/\([a-z]*\)/\1\//g')"
                fi
            fi
            if [[ -n $reason ]]; then
                echo "${file#"$root"/}:$number: #include \"$target\": $reason"
                bad=$((bad + 1))
            fi
        done <"$file"
    done < <(find "$root/$layer" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.rc' -o -name '*.in' \) -print0 | sort -z)
done

if ((bad)); then
    echo "$bad forbidden includes"
    exit 1
fi
echo "no forbidden includes"
