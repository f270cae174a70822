#!/bin/sh
# Runs a command with D-Bus buses of its own: a private session bus that ends with the command,
# so that nothing starts a session bus that outlives it, and no system bus, so that no run of
# ours can reach the machine's time service. SIGTERM, SIGINT and SIGHUP are handed on to the
# command as SIGTERM; the script answers the command's exit status.
set -e
if [ "$#" -eq 0 ]; then
    echo "usage: private-buses.sh COMMAND [ARGUMENT...]" >&2
    exit 2
fi
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/system_bus_socket
# shellcheck source=scripts/hand-on-signals.sh
. "$(dirname "$0")/hand-on-signals.sh"
catch_ending_signals TERM

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wendle-bus.XXXXXX")
bus=""
trap '[ -z "$bus" ] || { kill "$bus" 2>/dev/null; wait "$bus" 2>/dev/null; }; rm -rf "$scratch"' EXIT
dbus-daemon --session --nofork --nopidfile --address="unix:path=$scratch/bus" \
    >"$scratch/log" 2>&1 &
bus=$!
tries=0
while [ ! -S "$scratch/bus" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 250 ] || ! kill -0 "$bus" 2>/dev/null; then
        echo "private-buses.sh: the session bus did not start:" >&2
        cat "$scratch/log" >&2
        exit 1
    fi
    sleep 0.02
done
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/bus"

set +e
[ -z "$signalled" ] || exit 143
"$@" &
wait_handing_on $!
exit "$handed_status"
