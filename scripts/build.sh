#!/bin/sh
# Installs what the build needs and builds into build/ (or $WENDLE_BUILD).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=${WENDLE_BUILD:-$top/build}
"$top/scripts/deps.sh" g++ cmake make qt6-base-dev fonts-liberation libgtest-dev iproute2 util-linux
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
