#!/bin/sh
# Builds the program and runs it as a demo inside a private user and network namespace, where it
# probes servers on 127.0.0.1 and ::1 and can never set this machine's clock. Debian's inetd,
# installed when missing, answers there every service the window shows (its own daytime and
# time, and cat on port 23), and the hidden ones where their servers are installed (fortune, w,
# fingerd).
#
#   scripts/run.sh [--own-settings] [--no-build] [QT-OPTION...]
#
# The demo keeps its settings in the build folder (demo-settings/WENDLE.INI, first written with
# Host=127.0.0.1, so that the first Go is answered); --own-settings opens the user's own
# WENDLE.INI instead. --no-build runs the program already built in the build folder.
#
# The program stays on the desktop's session bus where the namespace can reach it (a unix:path=
# address), so that screen readers, notifications and portals find it; else it gets a private
# bus that ends with it. It never reaches a system bus, so never the machine's time service.
# SIGTERM, SIGINT and SIGHUP end the program as its window's close button does, and with it
# everything the script started.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)

if [ "$1" = "--inside" ]; then
    # In the namespace: the services, then the program on the bus chosen; an ending signal
    # reaches the program as SIGTERM, and the services end after it.
    program=$2 user=$3 group=$4
    shift 4
    # shellcheck source=scripts/hand-on-signals.sh
    . "$top/scripts/hand-on-signals.sh"
    catch_ending_signals TERM
    servers="" run_folder=""
    if [ -x /usr/sbin/inetd ]; then
        # inetd writes its pid file in /run, and namespace root is root on files: a mount
        # namespace of its own gives it a folder of the run's own there.
        run_folder=$(mktemp -d "${TMPDIR:-/tmp}/wendle-demo-run.XXXXXX")
        # shellcheck disable=SC2016 # expanded by the inner shell
        unshare --mount sh -c 'mount --bind "$0" /run && exec "$@"' "$run_folder" \
            /usr/sbin/inetd -d "$top/scripts/classic-services.conf" >/dev/null 2>&1 &
        servers=$!
    fi
    # A session bus takes only its own user, known by the id the kernel gives it; where the
    # namespace made that user root, the program meets the bus in a namespace of its own in
    # which it is that user again.
    as_user=""
    [ "$(id -u)" = "$user" ] || as_user="unshare --user --map-user=$user --map-group=$group"
    bus=$top/scripts/private-buses.sh
    if [ -n "$WENDLE_SESSION_BUS" ] &&
       DBUS_SESSION_BUS_ADDRESS=$WENDLE_SESSION_BUS $as_user dbus-send --session --print-reply \
           --reply-timeout=2000 --dest=org.freedesktop.DBus /org/freedesktop/DBus \
           org.freedesktop.DBus.GetId >/dev/null 2>&1; then
        export DBUS_SESSION_BUS_ADDRESS="$WENDLE_SESSION_BUS"
        bus=$as_user
    fi
    unset WENDLE_SESSION_BUS
    set +e
    if [ -z "$signalled" ]; then
        $bus "$program" "$@" &
        wait_handing_on $!
    fi
    [ -z "$servers" ] || { kill "$servers" 2>/dev/null; wait "$servers"; }
    [ -z "$run_folder" ] || rm -rf "$run_folder"
    exit "${handed_status:-143}"
fi

build=${WENDLE_BUILD:-$top/build}
own_settings="" no_build=""
while [ "$#" -gt 0 ]; do
    case $1 in
        --own-settings) own_settings=yes ;;
        --no-build) no_build=yes ;;
        *) break ;;
    esac
    shift
done
[ -n "$no_build" ] || "$top/scripts/build.sh" wendle16

if [ -z "$own_settings" ]; then
    XDG_CONFIG_HOME=$build/demo-settings
    export XDG_CONFIG_HOME
    if [ ! -e "$XDG_CONFIG_HOME/WENDLE.INI" ]; then
        mkdir -p "$XDG_CONFIG_HOME"
        printf '[Default]\nHost=127.0.0.1\n' >"$XDG_CONFIG_HOME/WENDLE.INI"
    fi
fi

# The namespace script points both bus addresses nowhere; the session's own is handed past it
# where the namespace may reach it: a socket by its path (an abstract one is the network
# namespace's own). libdbus's default, when no address is set, is the runtime folder's bus.
session_bus=${DBUS_SESSION_BUS_ADDRESS:-}
if [ -z "$session_bus" ] && [ -n "$XDG_RUNTIME_DIR" ] && [ -S "$XDG_RUNTIME_DIR/bus" ]; then
    session_bus="unix:path=$XDG_RUNTIME_DIR/bus"
fi
case $session_bus in
    unix:path=*) ;;
    *) session_bus="" ;;
esac
# inetd answers the demo's probes; dbus-send looks for the session bus.
"$top/scripts/deps.sh" openbsd-inetd dbus-daemon dbus-bin
export WENDLE_SESSION_BUS="$session_bus"
exec "$top/scripts/in-namespace.sh" sh "$0" --inside "$build/wendle16" "$(id -u)" "$(id -g)" "$@"
