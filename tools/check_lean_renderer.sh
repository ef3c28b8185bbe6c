#!/usr/bin/env bash
# Refuses a program that carries the simulated host's test machinery: any
# symbol of namespace hostsim, or any of the call logs, books and fault
# switches by name, wherever they live. The program must still hold the host
# runtime (hostrt::Host), so an unreadable or stripped file does not pass.
# Usage: check_lean_renderer.sh PROGRAM
# Prints each such symbol and exits 1 when there is one.
set -euo pipefail
program=${1:?usage: check_lean_renderer.sh PROGRAM}

symbols=$(nm -C "$program")
if ! grep -q 'hostrt::Host::smartRender' <<<"$symbols"; then
    echo "$program: no hostrt::Host::smartRender among its symbols"
    exit 1
fi

fixture='hostsim::|::(acquireLog|releaseLog|requestLog|misuseLog|badCalls|suiteCount|keepCallLogs|relayRecords|gatherRenders|failCallback|failHandleNew|failHandleLock|refuseSuite|errorButPointer|clearFaults)\('
found=$(grep -E "$fixture" <<<"$symbols" || true)
if [[ -n $found ]]; then
    echo "$found"
    echo "$program: links the simulated host's logs, books or faults ($(wc -l <<<"$found") symbols)"
    exit 1
fi
echo "$program: the host runtime alone"
