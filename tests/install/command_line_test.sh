#!/bin/sh
# The command line of the process: --help and --version answer on standard output with 0,
# anything unknown gets one line on standard error and status 2, Qt's own options still work.
# Every answer comes before the window system starts, so it is the same with no display.
# command_line_test.sh PROGRAM VERSION
# shellcheck source=tests/install/common.sh
. "$(dirname "$0")/common.sh"
program=$1 version=$2

# arguments | exit status | a line standard output holds ("" for none) | standard error
cases='
--version|0|Wendle16 VERSION|
--help|0|  -h, --help     show this help and exit|
-h|0|  -h, --help     show this help and exit|
-platform offscreen --version|0|Wendle16 VERSION|
--bogus --version|0|Wendle16 VERSION|
--bogus|2||wendle16: unknown option '\''--bogus'\''; try '\''wendle16 --help'\''
-x|2||wendle16: unknown option '\''-x'\''; try '\''wendle16 --help'\''
-platform offscreen --bogus|2||wendle16: unknown option '\''--bogus'\''; try '\''wendle16 --help'\''
-platform offscreen stray|2||wendle16: unexpected argument '\''stray'\''; try '\''wendle16 --help'\''
-- --version|2||wendle16: unexpected argument '\''--version'\''; try '\''wendle16 --help'\''
stray|2||wendle16: unexpected argument '\''stray'\''; try '\''wendle16 --help'\''
--style Fusion --bogus|2||wendle16: unknown option '\''--bogus'\''; try '\''wendle16 --help'\''
-style=Fusion -reverse -x|2||wendle16: unknown option '\''-x'\''; try '\''wendle16 --help'\''
-style|2||wendle16: option '\''-style'\'' needs a value; try '\''wendle16 --help'\''
'
# Offscreen, and on the X11 platform with no display to open (common.sh unsets DISPLAY).
for platform in offscreen xcb; do
    while IFS='|' read -r arguments status out err; do
        [ -n "$arguments" ] || continue
        out=$(echo "$out" | sed "s/VERSION/$version/")
        what="$platform: '$arguments'"
        # shellcheck disable=SC2086
        QT_QPA_PLATFORM=$platform "$program" $arguments >"$scratch/out" 2>"$scratch/err" &&
            got=0 || got=$?
        [ "$got" -eq "$status" ] || fail "$what: exit status $got, not $status"
        if [ -n "$out" ]; then
            expect_line "$scratch/out" "$out"
        elif [ -s "$scratch/out" ]; then
            fail "$what: wrote to standard output: $(cat "$scratch/out")"
        fi
        if [ -n "$err" ]; then
            [ "$(cat "$scratch/err")" = "$err" ] ||
                fail "$what: standard error: $(cat "$scratch/err")"
        elif [ -s "$scratch/err" ]; then
            fail "$what: wrote to standard error: $(cat "$scratch/err")"
        fi
        echo "checked: $what"
    done <<EOF
$cases
EOF
done

# The help tells what the window offers.
QT_QPA_PLATFORM=offscreen "$program" --help >"$scratch/help"
expect_offers "--help" "$scratch/help"

# Qt's own options are taken by Qt and the program starts.
run_alive "$program" 2 -platform offscreen -style Fusion -reverse
run_alive "$program" 2 --platform offscreen -style=Fusion -qwindowtitle Probe
finish
