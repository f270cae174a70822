#!/bin/sh
# Builds the fuzz targets with clang into build-fuzz/ (or $WENDLE_FUZZ_BUILD) and runs each
# for $WENDLE_FUZZ_SECONDS seconds (default 60) inside a private namespace, starting from its
# seed corpus in fuzz/corpus/<target>/. Any finding fails the run and leaves the input in
# build-fuzz/findings/. With target names on the command line only those run.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck disable=SC2046
"$top/scripts/deps.sh" $(cat "$top/scripts/build-packages.txt") clang libclang-rt-14-dev
build=${WENDLE_FUZZ_BUILD:-$top/build-fuzz}
seconds=${WENDLE_FUZZ_SECONDS:-60}
# Without the hardening flags: the fortified calls would pass the sanitizers' checks by.
checks="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWENDLE_FUZZ=ON -DWENDLE_WERROR=ON -DWENDLE_HARDENING=OFF -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$checks" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

targets="$*"
if [ -z "$targets" ]; then
    for source in "$top"/fuzz/*_fuzz.cpp; do targets="$targets $(basename "$source" .cpp)"; done
fi
# Qt's own start-up allocations are not ours to chase.
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=64
mkdir -p "$build/findings"
for target in $targets; do
    # New inputs go to a working corpus in the build tree; the seeds in the repository stay.
    mkdir -p "$build/corpus/$target" "$top/fuzz/corpus/$target"
    echo "fuzz.sh: $target for $seconds s"
    "$top/scripts/in-namespace.sh" "$build/fuzz/$target" -max_total_time="$seconds" \
        -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$build/corpus/$target" "$top/fuzz/corpus/$target"
done
