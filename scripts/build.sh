#!/bin/sh
# Installs what the build needs and builds into build/ (or $WENDLE_BUILD): everything, or the
# targets named on the command line. With WENDLE_SANITIZE=1 the build checks memory and
# undefined behaviour as it runs (build-asan/); with WENDLE_BENCHMARKS=ON it has the benchmarks.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck disable=SC2046
"$top/scripts/deps.sh" $(cat "$top/scripts/build-packages.txt")
benchmarks="-DWENDLE_BENCHMARKS=${WENDLE_BENCHMARKS:-OFF}"
if [ -n "$WENDLE_SANITIZE" ]; then
    build=${WENDLE_BUILD:-$top/build-asan}
    checks="-fsanitize=address,undefined -fno-omit-frame-pointer"
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$checks" \
        -DCMAKE_EXE_LINKER_FLAGS="$checks" -DWENDLE_WERROR=ON "$benchmarks" >/dev/null
else
    build=${WENDLE_BUILD:-$top/build}
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWENDLE_WERROR=ON \
        "$benchmarks" >/dev/null
fi
targets=""
for target in "$@"; do targets="$targets --target $target"; done
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" $targets
