#!/bin/sh
# Builds and runs the benchmarks inside the private namespace.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=${WENDLE_BENCH_BUILD:-$top/build-bench}
"$top/scripts/deps.sh" libbenchmark-dev
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWENDLE_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target wendle_bench
exec "$top/scripts/in-namespace.sh" "$build/bench/wendle_bench" "$@"
