#!/bin/sh
# `cmake --install` into a scratch prefix: the program, its desktop entry and AppStream page
# (each passing its validator), the icon at every theme size, the manual page and the help.
# install_test.sh BUILD-FOLDER SOURCE-FOLDER APP-ID VERSION
# shellcheck source=tests/install/common.sh
. "$(dirname "$0")/common.sh"
build=$1 source=$2 id=$3 version=$4
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; finish; }

[ -x "$prefix/bin/wendle16" ] || fail "no bin/wendle16"
"$prefix/bin/wendle16" --version >"$scratch/out" || fail "installed wendle16 --version failed"
expect_line "$scratch/out" "Wendle16 $version"

# The desktop entry.
entry=$prefix/share/applications/$id.desktop
if desktop-file-validate "$entry" >"$scratch/validate" 2>&1; then
    grep -E '^[^:]*: (error|warning|hint):' "$scratch/validate" &&
        fail "desktop entry has warnings or hints"
else
    cat "$scratch/validate"
    fail "desktop-file-validate refuses $entry"
fi
expect_line "$entry" "Exec=wendle16"
expect_line "$entry" "Icon=$id"
# One main category, so that the menu lists the program once.
categories=$(sed -n 's/^Categories=//p' "$entry")
main=0
for category in $(echo "$categories" | tr ';' ' '); do
    case $category in
        AudioVideo | Audio | Video | Development | Education | Game | Graphics | Network | \
            Office | Science | Settings | System | Utility) main=$((main + 1)) ;;
    esac
done
[ "$main" -eq 1 ] || fail "Categories=$categories names $main main categories"
for key in Name GenericName Comment Keywords; do
    grep -qE "^$key=.+" "$entry" || fail "desktop entry has no $key"
done

# The AppStream page: valid, and with what a software centre shows.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses $metainfo"
appstreamcli validate-tree --no-net "$prefix" >"$scratch/tree" 2>&1 ||
    { cat "$scratch/tree"; fail "appstreamcli refuses the installed tree"; }
for element in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "<release version=\"$version\"" "<content_rating type=\"oars-1.1\"" \
    '<screenshot type="default">' "<description>" "<binary>wendle16</binary>"; do
    grep -qF -- "$element" "$metainfo" || fail "metainfo lacks $element"
done
sed -n '/<description>/,/<\/description>/p' "$metainfo" | sed 's/<[^>]*>//g' >"$scratch/page"
expect_offers "the AppStream page" "$scratch/page"
# The screenshot it names is the one kept in the source, at the size it gives.
image=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\(desktop/screenshots/[^<]*\)</image>.*|\1 x \2 \3|p' "$metainfo")
[ -n "$image" ] || fail "metainfo names no screenshot image from desktop/screenshots/"
# shellcheck disable=SC2086 # the width, "x", the height and the path, one a word
set -- $image
[ -f "$source/$4" ] || fail "screenshot $4 is not in the source"
file -b "$source/$4" | grep -q "^PNG image data, $1 x $3," || fail "screenshot $4 is not $1 x $3"

# The icon at each size of the hicolor theme.
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [ -f "$icon" ]; then
        file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
            fail "$icon is not a $size x $size PNG: $(file -b "$icon")"
    else
        fail "no icon at $size px"
    fi
done

# The manual page renders without warnings and has its sections.
page=$prefix/share/man/man1/wendle16.1.gz
if [ -f "$page" ]; then
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$scratch/man" 2>"$scratch/man.err" ||
        fail "man cannot render $page"
    [ -s "$scratch/man.err" ] && fail "man warns: $(cat "$scratch/man.err")"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS"; do
        expect_line "$scratch/man" "$section"
    done
    sed -n '/^FILES$/,/^ENVIRONMENT$/p' "$scratch/man" | grep -q 'WENDLE.INI' ||
        fail "FILES does not name WENDLE.INI"
    sed -n '/^FILES$/,/^ENVIRONMENT$/p' "$scratch/man" | grep -q 'XDG_CONFIG_HOME' ||
        fail "FILES does not name XDG_CONFIG_HOME"
    grep -q "Wendle16 $version" "$scratch/man" || fail "manual page is not of version $version"
    lexgrog "$page" | grep -q '"wendle16 - ' || fail "the manual page's NAME line does not parse"
    # Unwrapped, so that no sentence is hyphenated.
    MANWIDTH=1000 LC_ALL=C man -l "$page" >"$scratch/man.wide" 2>/dev/null
    expect_offers "the manual page" "$scratch/man.wide"
else
    fail "no manual page"
fi

# The README says the same. It opens with its title and one sentence, then the two commands.
expect_offers "README.md" "$source/README.md"
awk 'NR == 1 && !/^# / { exit 1 }
     /^```sh$/ { start = NR; sentence = text; text = "" ; next }
     start && /^```$/ { commands = NR - start - 1; exit }
     start { text = text $0 "\n"; next }
     NR > 2 { text = text $0 " " }
     END { if (!start || sentence !~ /^[^.]*\. *$/) exit 1
           if (commands != 2 || text !~ /^scripts\/run\.sh .*\nscripts\/test\.sh /) exit 1 }' \
    "$source/README.md" || fail "README.md does not open with its title, one sentence and two commands"

# The help page, as the program shows it.
cmp -s "$source/resources/wendle.html" "$prefix/share/doc/wendle16/wendle.html" ||
    fail "help page not installed under share/doc/wendle16"
finish
