#!/bin/sh
# Builds the benchmarks (Release, into build-bench/) and runs them all inside the private
# namespace, then prints one table: each row the medians of both sides over several rounds, the
# median of the rounds' ratios and their spread. The native twin is the anchor where it
# applies; docs/BENCHMARKS.md says what both sides of each row do. WENDLE_BENCH_QUICK=1 runs
# each for a moment only.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "$1" != "--inside" ]; then
    build=${WENDLE_BENCH_BUILD:-$top/build-bench}
    # shellcheck disable=SC2046
    "$top/scripts/deps.sh" $(cat "$top/scripts/build-packages.txt") strace
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DWENDLE_WERROR=ON -DWENDLE_BENCHMARKS=ON >/dev/null
    cmake --build "$build" -j"$(nproc)"
    export QT_QPA_PLATFORM=offscreen
    exec "$top/scripts/in-namespace.sh" sh "$0" --inside "$build/bench"
fi

bench=$2
rounds=3 probes=1000 seconds=20 posted=5 runs=10 opens=100 counted=200
if [ -n "$WENDLE_BENCH_QUICK" ]; then
    probes=50 seconds=3 posted=1 runs=2 opens=10 counted=20
fi
rows=$(mktemp)
trap 'rm -f "$rows" "$rows".*' EXIT

run() {
    "$@" 2>/dev/null | tee "$rows.out" | grep -v '^|' || true
    grep '^|' "$rows.out" >>"$rows" || true
}

echo "== $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
    "$(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(pkg-config --modversion Qt6Core 2>/dev/null)"
run "$bench/probe_bench" --probes "$probes" --rounds "$rounds"
run "$bench/open_bench" --opens "$opens" --rounds "$rounds"
run "$bench/idle_bench" --seconds "$seconds" --rounds "$rounds"
run "$bench/startup_bench" --runs "$runs" --rounds "$rounds"
run "$bench/posted_bench" --seconds "$posted" --rounds "$rounds"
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
for client in hidden bare dialog twin quote quote-qt; do
    result=$(calls "$client")
    echo "  $client: $result"
    eval "calls_$(echo "$client" | tr - _)=\${result%% *}"
done
row() {
    awk -v what="$1" -v ours="$2" -v theirs="$3" 'BEGIN {
        printf "| %s | %.1f | %.1f | %.2f | - | - |\n", what, ours, theirs, ours / theirs }' >>"$rows"
}
# shellcheck disable=SC2154
row "System calls per Time probe hidden, program / bare POSIX client" "$calls_hidden" "$calls_bare"
# shellcheck disable=SC2154
row "System calls per Time probe shown, program / native twin" "$calls_dialog" "$calls_twin"
# shellcheck disable=SC2154
row "System calls per Quote probe, program / minimal Qt client" "$calls_quote" "$calls_quote_qt"

echo
echo "| measure | Wendle16 | baseline | ratio | spread (rounds) | target |"
echo "|---|---|---|---|---|---|"
cat "$rows"
