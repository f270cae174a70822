#!/bin/sh
# Builds the program and runs it inside a private user and network namespace, where it can
# probe servers on 127.0.0.1 and can never set this machine's clock. When Debian's inetd is
# installed, 127.0.0.1 answers every service there (inetd's daytime and time, fortune, w, the
# finger daemon, and cat on port 23). The program gets a session bus of its own and no system
# bus: it can never reach the machine's time service, and leaves no bus behind.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=${WENDLE_BUILD:-$top/build}
"$top/scripts/build.sh" wendle16
"$top/scripts/deps.sh" dbus-daemon dbus-bin
# shellcheck disable=SC2016 # expanded by the inner shell
exec "$top/scripts/in-namespace.sh" sh -c '
    if [ -x /usr/sbin/inetd ]; then
        /usr/sbin/inetd -d "$0/scripts/classic-services.conf" >/dev/null 2>&1 &
        servers=$!
        trap "kill $servers 2>/dev/null" EXIT
    fi
    "$0/scripts/private-buses.sh" "$1/wendle16"' "$top" "$build"
