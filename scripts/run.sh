#!/bin/sh
# Builds the program and runs it inside a private user and network namespace, where it can
# probe servers on 127.0.0.1 and can never set this machine's clock.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=${WENDLE_BUILD:-$top/build}
"$top/scripts/build.sh"
exec "$top/scripts/in-namespace.sh" "$build/wendle16" "$@"
