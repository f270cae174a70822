# shellcheck shell=sh
# Shared by the install tests: a scratch folder removed at exit, and the environment every run
# of the program gets. No run may reach the machine's session or system bus, or its settings.
set -eu

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wendle-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent
export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch/home"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# Ends the test: 0 when no check failed.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# expect_line FILE LINE: FILE holds LINE exactly, as one whole line.
expect_line() {
    grep -qxF -- "$2" "$1" || fail "$1 has no line '$2'"
}

# run_alive PROGRAM SECONDS [ARGUMENT...]: the program is still running after SECONDS, and
# when asked to end (SIGTERM) it closes its window and ends with 0.
run_alive() {
    program=$1 seconds=$2
    shift 2
    "$program" "$@" >"$scratch/alive.out" 2>&1 &
    pid=$!
    sleep "$seconds"
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" && status=0 || status=$?
        fail "$program $* ended within ${seconds}s with status $status: $(cat "$scratch/alive.out")"
        return 0
    fi
    kill -TERM "$pid"
    wait "$pid" && status=0 || status=$?
    [ "$status" -eq 0 ] || fail "$program $* ended on SIGTERM with status $status"
}

# expect_offers NAME FILE: the text tells what the window offers: the three services it shows
# (Tovo, DayTime, Time), that Quote, Finger and Users are built in but hidden, and no charge
# or six services, but where it says they are hidden.
expect_offers() {
    text=$(tr '\n' ' ' <"$2" | tr -s ' ')
    for service in Tovo DayTime Time; do
        case $text in *"$service"*) ;; *) fail "$1 does not name the service $service" ;; esac
    done
    echo "$text" | grep -q 'Quote, Finger and Users[^.]* hidden' ||
        fail "$1 does not say that Quote, Finger and Users are hidden"
    echo "$text" | sed 's/\. /.\n/g' | grep -iE 'six( classic)? services|charge' |
        grep -v hidden >"$scratch/promised" && fail "$1 promises: $(cat "$scratch/promised")"
    return 0
}
