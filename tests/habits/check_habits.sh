#!/bin/sh
# The habits a maintainer relies on, checked over the whole source tree:
#   format  every C++ source and header is as clang-format writes it with the tree's
#           .clang-format (mend one with clang-format -i FILE);
#   shell   every shell script (*.sh, or a file without an extension that starts with a shell's
#           #! line) passes shellcheck, following the files it sources from the tree's top.
# Build folders (any folder that holds a CMakeCache.txt) and .git are left out, wherever
# they are.
#   check_habits.sh format|shell SOURCE_DIR
set -eu
if [ "$#" -ne 2 ] || { [ "$1" != format ] && [ "$1" != shell ]; }; then
    echo "usage: check_habits.sh format|shell SOURCE_DIR" >&2
    exit 2
fi
habit=$1
cd "$2"

tree_files() {
    find . -name .git -prune -o -type d -exec test -e '{}/CMakeCache.txt' ';' -prune \
        -o -type f -print | sed 's|^\./||' | LC_ALL=C sort
}

needs() {
    command -v "$1" >/dev/null && return
    echo "check_habits.sh: $1 is not installed; scripts/test-packages.txt names it" >&2
    exit 1
}

list=$(mktemp)
trap 'rm -f "$list"' EXIT
if [ "$habit" = format ]; then
    needs clang-format
    tree_files | grep -E '\.(cpp|h)$' >"$list" || true
    what="C++ files"
else
    needs shellcheck
    tree_files | while IFS= read -r file; do
        case ${file##*/} in
        *.sh) ;;
        *.*) continue ;;
        *) head -n 1 "$file" | grep -qE '^#! *(/usr)?/bin/(env +)?(ba|da)?sh( |$)' || continue ;;
        esac
        printf '%s\n' "$file"
    done >"$list"
    what="shell scripts"
fi
count=$(wc -l <"$list")
if [ "$count" -eq 0 ]; then
    echo "check_habits.sh: found no $what under $(pwd)" >&2
    exit 1
fi
status=0
if [ "$habit" = format ]; then
    tr '\n' '\0' <"$list" | xargs -0 clang-format --dry-run --Werror || status=1
else
    tr '\n' '\0' <"$list" | xargs -0 shellcheck --external-sources || status=1
fi
if [ "$status" -ne 0 ]; then
    echo "check_habits.sh: $habit: some of the $count $what above fail" >&2
    exit 1
fi
echo "check_habits.sh: $habit: $count $what pass"
