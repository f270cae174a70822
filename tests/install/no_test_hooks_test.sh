#!/bin/sh
# The installed program holds none of the hooks that only tests use: counters, last-seen
# values, the modeless dialogs and the test event loop. They live in the libraries' testing/
# folders, which only tests, benchmarks and fuzz targets link.
# no_test_hooks_test.sh BUILD-FOLDER
# shellcheck source=tests/install/common.sh
. "$(dirname "$0")/common.sh"
build=$1
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; finish; }
program=$prefix/bin/wendle16

# The hooks are the functions that the testing/hooks.h of each library declares, read from
# there so that the list keeps up with them: the name before the first '(' of each line that
# starts a declaration.
top=$(dirname "$0")/../..
hooks=""
for header in "$top"/platform/*/testing/hooks.h; do
    declared=$(sed -n '/^[A-Za-z_]/s/^\([^(]*[^A-Za-z0-9_(]\)\{0,1\}\([A-Za-z_][A-Za-z0-9_]*\)(.*/\2/p' \
        "$header") || declared=""
    [ -n "$declared" ] || fail "found no hooks declared in $header"
    hooks="$hooks $declared"
done

# The names as written in the source, from the symbol table and the dynamic one.
nm -C "$program" >"$scratch/symbols" 2>"$scratch/nm.err" || true
nm -C -D "$program" >>"$scratch/symbols" 2>>"$scratch/nm.err" || true
# A program without its symbol table would pass whatever it held: the check needs the names
# of the program's own calls to be there.
grep -qw MessageBeep "$scratch/symbols" ||
    fail "nm sees no MessageBeep in $program, so it cannot look for hooks: $(cat "$scratch/nm.err")"
for hook in $hooks; do
    found=$(grep -w -- "$hook" "$scratch/symbols" | head -3)
    [ -z "$found" ] || fail "the installed program holds the test hook $hook: $found"
done
finish
