#!/bin/sh
# Builds the program and runs the whole test suite inside a private user and network
# namespace, offscreen. Never falls back to the machine's own ports or clock.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=${WENDLE_BUILD:-$top/build}
"$top/scripts/build.sh"
"$top/scripts/deps.sh" $(cat "$top/scripts/test-packages.txt")
if ! unshare -rn true 2>/dev/null; then
    echo "test.sh: cannot make a private user and network namespace (unshare -rn);" >&2
    echo "test.sh: the tests bind the services' real ports and must never reach this" >&2
    echo "test.sh: machine's network or clock, so they do not run without one." >&2
    exit 2
fi
cd "$build"
export QT_QPA_PLATFORM=offscreen
exec "$top/scripts/in-namespace.sh" ctest --output-on-failure -j"$(nproc)" "$@"
