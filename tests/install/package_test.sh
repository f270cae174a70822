#!/bin/sh
# `cpack -G DEB`: the package's fields, its dependencies worked out from the binary, lintian
# finding no error, and the unpacked program answering --version and opening its window.
# package_test.sh BUILD-FOLDER VERSION hardened|plain (plain: built without the hardening flags)
# shellcheck source=tests/install/common.sh
. "$(dirname "$0")/common.sh"
build=$1 version=$2 hardened=$3

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack failed"; finish; }
package=$(ls "$scratch"/package/wendle16_*.deb)

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = wendle16 ] || fail "package is named $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "package version is $(field Version)"
case $(field Section) in net | utils) ;; *) fail "section is '$(field Section)'" ;; esac
field Maintainer | grep -qE '^[^<]+ <[^@ ]+@[^> ]+>$' || fail "maintainer is '$(field Maintainer)'"
[ "$(field Description | wc -l)" -ge 3 ] || fail "description has no long text"
field Description >"$scratch/description"
expect_offers "the package description" "$scratch/description"
depends=$(field Depends)
for needed in fonts-liberation libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$needed" ||
        fail "Depends lacks $needed: $depends"
done

# A Wayland desktop gets a native window when the package's platform plugin is there.
field Recommends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF qt6-wayland ||
    fail "Recommends lacks qt6-wayland: $(field Recommends)"

lintian --fail-on error --tag-display-limit 0 -I --show-overrides "$package" >"$scratch/lintian" 2>&1 ||
    { cat "$scratch/lintian"; fail "lintian finds errors"; }
grep '^E:' "$scratch/lintian" && fail "lintian reports errors"
# No hardening missing; every override used and matching; the kept spelling of the socket
# error text is overridden (O:), not reported.
for tag in 'hardening-[a-z-]*' unused-override mismatched-override 'spelling-error-in-binary PROTCOL'; do
    case $hardened/$tag in plain/hardening-*) continue ;; esac
    grep -E "^[EWI]: wendle16: $tag" "$scratch/lintian" && fail "lintian reports $tag"
done
# lintian shows an override's comment (N:) above it.
grep -B1 '^O: wendle16: spelling-error-in-binary PROTCOL PROTOCOL' "$scratch/lintian" |
    head -1 | grep -q '^N: ' || fail "the kept spelling PROTCOL has no commented override"

root=$scratch/root
dpkg-deb -x "$package" "$root"
program=$root/usr/bin/wendle16
file -b "$program" | grep -q ', stripped' || fail "the packaged program is not stripped"
# Built with Debian's hardening flags: the stack protector's check and _FORTIFY_SOURCE's
# checked calls are among the program's symbols.
if [ "$hardened" = plain ]; then
    echo "the build has no hardening flags: not checked"
else
    readelf --dyn-syms -W "$program" >"$scratch/symbols"
    grep -q ' __stack_chk_fail' "$scratch/symbols" || fail "the program has no stack protector"
    grep -qE ' __[a-z_]+_chk(@|$)' "$scratch/symbols" || fail "the program has no fortified calls"
fi
"$program" --version >"$scratch/out" 2>&1 || fail "unpacked wendle16 --version failed"
expect_line "$scratch/out" "Wendle16 $version"

# Offscreen it starts and keeps running; asked to end, its window's Close saves the settings.
run_alive "$program" 2
[ -f "$XDG_CONFIG_HOME/WENDLE.INI" ] || fail "the unpacked program's dialog saved no settings"

# On a display of its own its window appears, with the title and class the desktop entry
# expects. The X server and the program live in a process namespace that ends with the run.
cat >"$scratch/on-display.sh" <<'SCRIPT'
# The server's socket folder is the run's own, and it keeps no lock file in /tmp: a server of
# another run can neither take its display nor remove its socket.
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
Xvfb -displayfd 3 -nolock -screen 0 800x600x24 -nolisten tcp 3>"$2/display" >"$2/xvfb.log" 2>&1 &
server=$!
# Asked to end, the server removes its lock and socket; the namespace takes the rest.
trap 'kill $server 2>/dev/null; wait $server' EXIT
for attempt in $(seq 200); do
    [ -s "$2/display" ] && break
    sleep 0.05
done
[ -s "$2/display" ] || { echo "no X server:"; cat "$2/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$2/display") QT_QPA_PLATFORM=xcb
"$1" &
program=$!
window=""
for attempt in $(seq 100); do
    window=$(xwininfo -root -tree | grep "\"Wendle16 v$3\"") && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
echo "$window"
[ -n "$window" ] && xprop -id "$(echo "$window" | awk '{print $1}')" WM_CLASS
kill -0 "$program" 2>/dev/null && alive=yes || alive=no
kill -TERM "$program" 2>/dev/null
wait "$program" && status=0 || status=$?
echo "alive=$alive status=$status"
SCRIPT
mkdir -p /tmp/.X11-unix
unshare --pid --fork --kill-child --mount sh "$scratch/on-display.sh" "$program" "$scratch" "$version" \
    >"$scratch/display.log" 2>&1 || true
grep -q "\"Wendle16 v$version\"" "$scratch/display.log" ||
    { cat "$scratch/display.log"; fail "no window appeared"; }
grep -q '^alive=yes status=0$' "$scratch/display.log" ||
    fail "on the display: $(grep '^alive=' "$scratch/display.log")"
class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/"*.desktop)
grep -q "^WM_CLASS(STRING) = \"wendle16\", \"$class\"$" "$scratch/display.log" ||
    fail "window class is not the desktop entry's $class: $(grep WM_CLASS "$scratch/display.log")"
finish
