#!/bin/sh
# Builds the program and runs the whole test suite inside a private user and network
# namespace, offscreen. Never falls back to the machine's own ports or clock.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
if ! unshare -rn true 2>/dev/null; then
    echo "test.sh: cannot make a private user and network namespace (unshare -rn);" >&2
    echo "test.sh: the tests bind the services' real ports and must never reach this" >&2
    echo "test.sh: machine's network or clock, so they do not run without one." >&2
    exit 2
fi
build=${WENDLE_BUILD:-$top/build}
if [ -n "$WENDLE_SANITIZE" ]; then
    build=${WENDLE_BUILD:-$top/build-asan}
    # Any finding fails its test; Qt's own start-up allocations are not ours to chase.
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0
fi
# The suite runs each benchmark once (BenchSmoke.*), so its build has them.
WENDLE_BENCHMARKS=ON "$top/scripts/build.sh"
# shellcheck disable=SC2046 # one package a word
"$top/scripts/deps.sh" $(cat "$top/scripts/test-packages.txt")
cd "$build"
export QT_QPA_PLATFORM=offscreen
exec "$top/scripts/in-namespace.sh" ctest --output-on-failure -j"$(nproc)" "$@"
