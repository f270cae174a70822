#!/bin/sh
# Runs the built program in a real window under Xvfb, inside the private namespace, and
# saves a screenshot of the whole screen: scripts/screenshot.sh [OUT.png] [SECONDS]. The
# program has a session bus of its own, which ends with it.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=${WENDLE_BUILD:-$top/build}
out=${1:-$build/artefacts/screen.png}
wait=${2:-3}
"$top/scripts/deps.sh" xvfb xauth imagemagick x11-apps dbus-daemon dbus-bin >/dev/null
mkdir -p "$(dirname "$out")"
# shellcheck disable=SC2016 # expanded by the inner shell
exec "$top/scripts/in-namespace.sh" xvfb-run -a -s "-screen 0 800x600x24" \
    "$top/scripts/private-buses.sh" sh -c '
    XDG_CONFIG_HOME=$(mktemp -d) "$0/wendle16" &
    program=$!
    sleep "$2"
    import -window root "$1"
    kill $program
    wait $program' "$build" "$out" "$wait"
