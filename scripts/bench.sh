#!/bin/sh
# Builds the benchmarks (Release, into build-bench/) and runs them all inside the private
# namespace, then prints one table of ratios. WENDLE_BENCH_QUICK=1 runs each for a moment only.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "$1" != "--inside" ]; then
    build=${WENDLE_BENCH_BUILD:-$top/build-bench}
    # shellcheck disable=SC2046
    "$top/scripts/deps.sh" $(cat "$top/scripts/build-packages.txt") strace
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DWENDLE_WERROR=ON >/dev/null
    cmake --build "$build" -j"$(nproc)"
    export QT_QPA_PLATFORM=offscreen
    exec "$top/scripts/in-namespace.sh" sh "$0" --inside "$build/bench"
fi

bench=$2
probes=1000 seconds=60 posted=5 runs=20 counted=200
if [ -n "$WENDLE_BENCH_QUICK" ]; then
    probes=50 seconds=3 posted=1 runs=3 counted=20
fi
rows=$(mktemp)
trap 'rm -f "$rows" "$rows".*' EXIT

run() {
    "$@" 2>/dev/null | tee "$rows.out" | grep -v '^|' || true
    grep '^|' "$rows.out" >>"$rows" || true
}

echo "== $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
    "$(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(pkg-config --modversion Qt6Core 2>/dev/null)"
run "$bench/probe_bench" --probes "$probes"
run "$bench/posted_bench" --seconds "$posted"
run "$bench/idle_bench" --seconds "$seconds"
run "$bench/startup_bench" --runs "$runs"
# The tick, the date of a reply, zones and error texts, with their allocations per pass.
if [ -x "$bench/wendle_bench" ]; then
    if [ -n "$WENDLE_BENCH_QUICK" ]; then
        "$bench/wendle_bench" --benchmark_min_time=0.01 2>/dev/null
    else
        "$bench/wendle_bench" 2>/dev/null
    fi
fi

# The system calls of one probe, counted by strace on the process's own thread (the servers
# run in processes of their own): the difference of two runs, so that start-up drops out.
calls() {
    strace -c -o "$rows.few" "$bench/probe_bench" --client "$1" --probes "$counted" >/dev/null 2>&1
    strace -c -o "$rows.many" "$bench/probe_bench" --client "$1" --probes "$((counted * 2))" \
        >/dev/null 2>&1
    awk -v n="$counted" '
        FNR == 1 { file++ }
        # % time, seconds, usecs/call, calls, [errors,] syscall
        $1 ~ /^[0-9.]+$/ && $NF != "total" { count[$NF, file] = $4; names[$NF] = 1 }
        END {
            total = 0; line = ""
            for (name in names) {
                per = (count[name, 2] - count[name, 1]) / n
                if (per >= 0.05) { total += per; line = line sprintf(" %s %.1f", name, per) }
            }
            printf "%.1f%s\n", total, line
        }' "$rows.few" "$rows.many"
}
echo "System calls per probe (strace -c, the process's own thread):"
for client in hidden dialog qt bare; do
    result=$(calls "$client")
    echo "  $client: $result"
    eval "calls_$client=\${result%% *}"
done
# shellcheck disable=SC2154
awk -v ours="$calls_hidden" -v theirs="$calls_bare" 'BEGIN {
    printf "| System calls per probe, dialog hidden / bare POSIX client | %.1f | %.1f | %.2f | - |\n",
        ours, theirs, ours / theirs }' >>"$rows"
# shellcheck disable=SC2154
awk -v ours="$calls_dialog" -v theirs="$calls_qt" 'BEGIN {
    printf "| System calls per probe, dialog shown / plain Qt client | %.1f | %.1f | %.2f | - |\n",
        ours, theirs, ours / theirs }' >>"$rows"

echo
echo "| measure | Wendle16 | baseline | ratio | target |"
echo "|---|---|---|---|---|"
cat "$rows"
