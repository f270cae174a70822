#!/bin/sh
# Runs a command inside a private user and network namespace with only loopback up: the
# services' real ports can be bound on 127.0.0.1, and setting the clock fails.
set -e
exec unshare -rn sh -c 'ip link set lo up && exec "$@"' in-namespace "$@"
