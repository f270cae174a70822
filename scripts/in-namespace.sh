#!/bin/sh
# Runs a command inside a private user and network namespace with only loopback up: the
# services' real ports can be bound on 127.0.0.1, and setting the clock fails (no process in
# a namespace of its own holds the right to set the machine's clock).
#
# Run by root, the namespace maps the first 65536 user and group ids onto themselves, so that
# daemons which drop to "nobody" (a finger daemon) work inside it; anyone else gets the usual
# mapping of their own id to root.
set -e
if [ "$#" -eq 0 ]; then
    echo "usage: in-namespace.sh COMMAND [ARGUMENT...]" >&2
    exit 2
fi

# A namespace does not cut a D-Bus socket: nothing run inside may reach this machine's buses
# (its time service could set the real clock). Whatever needs a bus starts a private one.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/system_bus_socket
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/session_bus_socket

if [ "$(id -u)" -ne 0 ] || [ -n "$WENDLE_NARROW_NAMESPACE" ]; then
    exec unshare -rn sh -c 'ip link set lo up && exec "$@"' in-namespace "$@"
fi

ready=$(mktemp -u "${TMPDIR:-/tmp}/wendle-ns.XXXXXX")
up="$ready.up"
mkfifo "$ready"
trap 'rm -f "$ready" "$up"' EXIT
# The command gets SIGINT and SIGQUIT as this script got them, not ignored as a script's
# background command gets them; the ending signals that reach this script are handed on to it.
ignored=0x$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$$/status")
as_given=""
[ $((ignored & 2)) -ne 0 ] || as_given=INT
[ $((ignored & 4)) -ne 0 ] || as_given="${as_given:+$as_given,}QUIT"
# shellcheck source=scripts/hand-on-signals.sh
. "$(dirname "$0")/hand-on-signals.sh"
catch_ending_signals same
# Open both ways, the pipe never keeps this script waiting for its reader, which may be gone;
# it stays open until the end, so that what is written waits there for the reader.
exec 3<>"$ready"
# shellcheck disable=SC2016 # expanded by the inner shell
env ${as_given:+"--default-signal=$as_given"} unshare --user --net sh -c \
    'read go < "$0" && [ "$go" = go ] && ip link set lo up 2>/dev/null && : > "$1" && shift &&
     exec "$@"' "$ready" "$up" "$@" 3<&- &
child=$!
handed_to=$child
own=$(readlink /proc/self/ns/user)
while [ -z "$signalled" ]; do
    # Gone, or in a namespace of its own.
    entered=$(readlink "/proc/$child/ns/user" 2>/dev/null) || break
    [ "$entered" = "$own" ] || break
    sleep 0.005
done
if [ -z "$signalled" ] && echo "0 0 65536" >"/proc/$child/uid_map" 2>/dev/null &&
   echo "0 0 65536" >"/proc/$child/gid_map" 2>/dev/null; then
    echo go >&3
else
    echo stop >&3
fi
set +e
wait_handing_on "$child"
status=$handed_status
set -e
exec 3>&-
if [ ! -e "$up" ] && [ -z "$signalled" ]; then
    # The wide mapping could not be made or used here (a parent namespace with fewer ids, or
    # a sandbox that keeps a process from regaining its rights): the usual mapping then.
    rm -f "$ready" "$up"
    exec unshare -rn sh -c 'ip link set lo up && exec "$@"' in-namespace "$@"
fi
rm -f "$ready" "$up"
exit "$status"
