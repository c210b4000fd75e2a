#!/usr/bin/env bash
# The program and the desktops' test tools built in the Debian 13 tree (GCC 14, Qt 6.8, the build's own
# flags and warnings as errors), into build/debian13 of this checkout: the build the Debian 13 desktops
# run. Makes the tree first when it is missing (tools/debian13-tree.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/debian13-tree.sh ensure >/dev/null
exec tools/debian13-tree.sh run --bind "$PWD" -- sh -c \
    'cmake --preset debian13 >/dev/null && cmake --build --preset debian13 -j"${JOBS:-2}"'
