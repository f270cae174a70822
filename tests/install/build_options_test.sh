#!/bin/sh
# The build's options, each configured (never built) in a folder of its own: a plain build has
# no benchmarks, which -DWENDLE_BENCHMARKS=ON adds; a build that optimises compiles and links
# with Debian's hardening flags, a debug build (the sanitizers') and -DWENDLE_HARDENING=OFF
# (the fuzzers') without them.
# build_options_test.sh SOURCE-FOLDER
# shellcheck source=tests/install/common.sh
. "$(dirname "$0")/common.sh"
source=$1

# name | configure arguments | targets there | targets not there | hardened
cases='
a plain build||wendle16|probe_bench wendle_bench|yes
benchmarks asked for|-DWENDLE_BENCHMARKS=ON|wendle16 probe_bench posted_bench||yes
a release build|-DCMAKE_BUILD_TYPE=Release|wendle16|probe_bench|yes
a debug build|-DCMAKE_BUILD_TYPE=Debug|wendle16||no
hardening off|-DWENDLE_HARDENING=OFF|wendle16||no
'
row=0
while IFS='|' read -r name arguments there absent hardened; do
    [ -n "$name" ] || continue
    row=$((row + 1))
    build=$scratch/build-$row
    # shellcheck disable=SC2086 # the arguments, one by one
    if ! cmake -S "$source" -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON $arguments \
        >"$build.log" 2>&1; then
        cat "$build.log"
        fail "$name: cmake $arguments failed"
        continue
    fi
    cmake --build "$build" --target help >"$build/targets"
    for target in $there; do
        grep -q "^\.\.\. $target\$" "$build/targets" || fail "$name: no target $target"
    done
    for target in $absent; do
        grep -q "^\.\.\. $target\$" "$build/targets" && fail "$name: target $target is built"
    done
    # The program's entry, as it is compiled and linked.
    compile=$(grep '"command".*entry/main\.cpp' "$build/compile_commands.json")
    link=$(cat "$build/CMakeFiles/wendle16.dir/link.txt")
    for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Werror=format-security \
        -Wl,-z,relro; do
        case $flag in -Wl,*) uses=$link ;; *) uses=$compile ;; esac
        found=no
        case " $uses " in *" $flag "*) found=yes ;; esac
        [ "$found" = "${hardened:-yes}" ] || fail "$name: $flag used: $found"
    done
    echo "checked: $name"
done <<EOF
$cases
EOF
finish
