#!/bin/sh
# The installed program holds none of the hooks that only tests use: counters, last-seen
# values, failure switches, the modeless dialogs and the test event loop. They live in the
# libraries' testing/ folders, which only tests, benchmarks and fuzz targets link.
# no_test_hooks_test.sh BUILD-FOLDER
# shellcheck source=tests/install/common.sh
. "$(dirname "$0")/common.sh"
build=$1
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; finish; }
program=$prefix/bin/wendle16

hooks="BeepCount HelpCallCount LastHelpCommand HelpWindowOpen LastTextColour LastIconDrawn
LookupCount ReceivedByteCount FailDialogCreation ProcessMessages ProcessMessagesUntil
CreateDialogFromTemplate CreateDialogFromResource DestroyDialog DialogEnded SaveWindowImage"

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
