#!/bin/sh
# Runs a test script against the real program on a desktop of its own: a private X server,
# a private session bus (which starts the accessibility bus when asked, and no notification
# daemon), no system bus and a scratch settings folder. The session lives in a process
# namespace of its own, so that no process it starts (X server, buses, accessibility daemons,
# window manager, the program) outlives it, however the test ends.
#   desktop_session.sh PROGRAM TEST.py [ARTEFACTS]
set -e
if [ "$#" -lt 2 ]; then
    echo "usage: desktop_session.sh PROGRAM TEST.py [ARTEFACTS]" >&2
    exit 2
fi
if [ "$$" -ne 1 ]; then
    mkdir -p /tmp/.X11-unix
    exec unshare --pid --fork --kill-child --mount-proc "$0" "$@"
fi
# The X server's socket folder is the session's own, and the server keeps no lock file in
# /tmp: a server of another session can neither take its display nor remove its socket.
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix

program=$1
test=$2
artefacts=${3:-.}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wendle-desktop.XXXXXX")
server=""
# shellcheck disable=SC2317 # called by the trap below
finish() {
    # The X server removes its lock and socket only when asked to end; the namespace takes
    # whatever is left.
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

mkdir -p "$scratch/config" "$scratch/runtime" "$artefacts"
chmod 700 "$scratch/runtime"
Xvfb -displayfd 3 -nolock -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
server=$!
tries=0
while [ ! -s "$scratch/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "desktop_session.sh: the X server did not start:" >&2
        cat "$scratch/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done

DISPLAY=:$(cat "$scratch/display")
XDG_CONFIG_HOME=$scratch/config
XDG_RUNTIME_DIR=$scratch/runtime
DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent
QT_QPA_PLATFORM=xcb
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
WENDLE_PROGRAM=$program
WENDLE_ARTEFACTS=$artefacts
PYTHONDONTWRITEBYTECODE=1
export DISPLAY XDG_CONFIG_HOME XDG_RUNTIME_DIR DBUS_SYSTEM_BUS_ADDRESS QT_QPA_PLATFORM \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON WENDLE_PROGRAM WENDLE_ARTEFACTS PYTHONDONTWRITEBYTECODE
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

# The session bus starts on demand what a desktop's would (the accessibility bus among them),
# but no notification daemon: one is there only when a test starts it.
mkdir "$scratch/services"
for service in /usr/share/dbus-1/services/*.service; do
    grep -qx 'Name=org.freedesktop.Notifications' "$service" ||
        ln -s "$service" "$scratch/services/"
done
cat >"$scratch/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$scratch</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$scratch/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF

# Debian's interpreter, which has the accessibility bindings, whatever else is on the path.
set +e
dbus-run-session --config-file="$scratch/session.conf" -- /usr/bin/python3 "$test" 2>&1
status=$?
set -e
exit $status
