#!/bin/sh
# Builds the benchmarks (Release, into build-bench/) and runs them all inside the private
# namespace, then prints one table: each row the program's and the baseline's values over
# several rounds and the rounds' ratios, each as min/median/max, and its target. The native
# twin is the anchor where it applies; docs/BENCHMARKS.md says what both sides of each row do.
# The idle and start-up rows run offscreen, on an X server (Xvfb) and on Wayland (weston,
# headless), each a server of the run's own. WENDLE_BENCH_QUICK=1 runs each for a moment only.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
case "$1" in
--inside)
    # A process namespace, so that no server started here outlives the run, and a mount
    # namespace, so that the X server's socket folder is the run's own.
    exec unshare --pid --fork --kill-child --mount-proc sh "$0" --session "$2"
    ;;
--session) ;;
*)
    build=${WENDLE_BENCH_BUILD:-$top/build-bench}
    # shellcheck disable=SC2046
    "$top/scripts/deps.sh" $(cat "$top/scripts/build-packages.txt") strace xvfb weston \
        qt6-wayland
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DWENDLE_WERROR=ON -DWENDLE_BENCHMARKS=ON >/dev/null
    cmake --build "$build" -j"$(nproc)"
    mkdir -p /tmp/.X11-unix
    exec "$top/scripts/in-namespace.sh" sh "$0" --inside "$build/bench"
    ;;
esac

bench=$2
rounds=3 probes=1000 seconds=20 posted=5 runs=10 opens=100 counted=200 counts=3
if [ -n "$WENDLE_BENCH_QUICK" ]; then
    probes=50 seconds=3 posted=1 runs=2 opens=10 counted=20 counts=1
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wendle-bench.XXXXXX")
rows=$scratch/rows
server=""
# shellcheck disable=SC2317 # called by the traps below
finish() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
: >"$rows"

run() {
    "$@" 2>/dev/null | tee "$scratch/out" | grep -v '^|' || true
    grep '^|' "$scratch/out" >>"$rows" || echo "  ($1 failed: its rows are missing)"
}

# row WHAT UNIT "OURS..." "THEIRS..." [value|ratio LIMIT]: a row of the table from values the
# script measured itself, one a round on each side.
row() {
    awk -v what="$1" -v unit="$2" -v ours="$3" -v theirs="$4" -v of="$5" -v limit="$6" '
        function spread(list, n, format,    i, j, t) {
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
                if (list[j] < list[i]) { t = list[i]; list[i] = list[j]; list[j] = t }
            median = n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
            return sprintf(format "/" format "/" format, list[1], median, list[n])
        }
        BEGIN {
            n = split(ours, a, " "); m = split(theirs, b, " ")
            for (i = 1; i <= n && i <= m; i++) r[i] = b[i] > 0 ? a[i] / b[i] : 0
            ratios = n < m ? n : m
            ourText = spread(a, n, "%.1f"); ourMedian = median
            theirText = spread(b, m, "%.1f")
            ratioText = spread(r, ratios, "%.2f"); ratioMedian = median
            verdict = "-"
            if (of == "value") verdict = sprintf("value <= %.2f %s", limit,
                                                 ourMedian <= limit ? "met" : "not met")
            if (of == "ratio") verdict = sprintf("ratio <= %.2f %s", limit,
                                                 ratioMedian <= limit ? "met" : "not met")
            printf "| %s | %s%s | %s%s | %s (%d) | %s |\n", what, ourText, unit, theirText,
                unit, ratioText, ratios, verdict
        }' >>"$rows"
}

# platform NAME: starts the display server of that name (none for offscreen) and sets the
# environment the children find it by; `stop_platform` ends it.
platform() {
    case "$1" in
    offscreen)
        export QT_QPA_PLATFORM=offscreen
        ;;
    x11)
        rm -f "$scratch/display"
        Xvfb -displayfd 3 -nolock -screen 0 1024x768x24 -nolisten tcp -noreset \
            3>"$scratch/display" >"$scratch/server.log" 2>&1 &
        server=$!
        wait_for test -s "$scratch/display"
        DISPLAY=":$(cat "$scratch/display")"
        export QT_QPA_PLATFORM=xcb DISPLAY
        ;;
    wayland)
        weston --backend=headless-backend.so --socket=wendle-bench --idle-time=0 --no-config \
            >"$scratch/server.log" 2>&1 &
        server=$!
        wait_for test -S "$XDG_RUNTIME_DIR/wendle-bench"
        export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wendle-bench
        ;;
    esac
}
stop_platform() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=""
    fi
    unset DISPLAY WAYLAND_DISPLAY
}
wait_for() {
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
            echo "bench.sh: the display server did not start:" >&2
            cat "$scratch/server.log" >&2
            exit 1
        fi
        sleep 0.05
    done
}

echo "== $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
    "load $(cut -d' ' -f1-3 /proc/loadavg)," \
    "$(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(pkg-config --modversion Qt6Core 2>/dev/null)"

platform offscreen
run "$bench/probe_bench" --probes "$probes" --rounds "$rounds"
run "$bench/open_bench" --opens "$opens" --rounds "$rounds"
# The program's own loop is Qt's; an empty QT_NO_GLIB asks for GLib's.
run "$bench/posted_bench" --seconds "$posted" --rounds "$rounds"
run env QT_NO_GLIB= "$bench/posted_bench" --seconds "$posted" --rounds "$rounds" \
    --label "GLib's dispatcher"

# The X round trips of a start: receives of the main thread on its X connection until the
# first frame (strace follows the main thread only), one start a round.
# shellcheck disable=SC2016 # awk's own variables
x_receives() {
    strace -o "$scratch/trace" -e trace=connect,recvmsg,recvfrom,recv,read \
        "$bench/$1" --first-frame >/dev/null 2>&1
    awk '
        /^connect\(/ && /X11-unix/ && / = 0$/ { split($0, p, /[(,]/); fd = p[2]; n = 0 }
        fd != "" && /^(recvmsg|recvfrom|recv|read)\(/ {
            split($0, p, /[(,]/); if (p[2] == fd) n++ }
        END { print n + 0 }' "$scratch/trace"
}

for display in offscreen x11 wayland; do
    platform "$display"
    target=1.0
    [ "$display" = x11 ] && target=0.9
    run "$bench/idle_bench" --seconds "$seconds" --rounds "$rounds" --platform "$display"
    run "$bench/startup_bench" --runs "$runs" --rounds "$rounds" --platform "$display" \
        --frame-target "$target"
    if [ "$display" = x11 ]; then
        run "$bench/posted_bench" --seconds "$posted" --rounds "$rounds" --label "X11"
        ours="" theirs=""
        for _ in $(seq "$rounds"); do
            ours="$ours $(x_receives wendle_run)"
            theirs="$theirs $(x_receives twin_run)"
        done
        echo "Main-thread receives on the X connection up to the first frame: program$ours," \
            "twin$theirs"
        row "X receives of the main thread to first frame, program / native twin" "" \
            "$ours" "$theirs"
    fi
    stop_platform
done
platform offscreen

# The tick, the date of a reply, zones and error texts, with their allocations per pass.
if [ -x "$bench/wendle_bench" ]; then
    if [ -n "$WENDLE_BENCH_QUICK" ]; then
        "$bench/wendle_bench" --benchmark_min_time=0.01 2>/dev/null
    else
        "$bench/wendle_bench" 2>/dev/null
    fi
fi

# The system calls of one probe, counted by strace on every thread of the process: the
# difference of two runs, so that start-up drops out. The servers run in a process started
# here, outside the count.
"$bench/probe_bench" --serve >"$scratch/serving" 2>/dev/null &
server=$!
wait_for grep -q serving "$scratch/serving"
export WENDLE_BENCH_SERVED=1
# shellcheck disable=SC2016 # awk's own variables
calls() {
    strace -f -c -o "$scratch/few" "$bench/probe_bench" --client "$1" --probes "$counted" \
        >/dev/null 2>&1
    strace -f -c -o "$scratch/many" "$bench/probe_bench" --client "$1" \
        --probes "$((counted * 2))" >/dev/null 2>&1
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
        }' "$scratch/few" "$scratch/many"
}
echo "System calls per probe (strace -f -c, every thread of the process):"
for client in hidden bare hidden-name bare-name dialog twin quote quote-qt; do
    list=""
    for _ in $(seq "$counts"); do
        result=$(calls "$client")
        echo "  $client: $result"
        list="$list ${result%% *}"
    done
    eval "calls_$(echo "$client" | tr - _)=\$list"
done
unset WENDLE_BENCH_SERVED
stop_platform
# shellcheck disable=SC2154
row "System calls per Time probe hidden, program / bare POSIX client" "" "$calls_hidden" \
    "$calls_bare" value 9
# shellcheck disable=SC2154
row "System calls per Time probe of localhost hidden, program / bare POSIX client" "" \
    "$calls_hidden_name" "$calls_bare_name"
# shellcheck disable=SC2154
row "System calls per Time probe shown, program / native twin" "" "$calls_dialog" "$calls_twin"
# shellcheck disable=SC2154
row "System calls per Quote probe, program / minimal Qt client" "" "$calls_quote" \
    "$calls_quote_qt"

echo
echo "| measure | Wendle16 (min/median/max) | baseline (min/median/max) |" \
    "ratio (min/median/max, rounds) | target |"
echo "|---|---|---|---|---|"
cat "$rows"
