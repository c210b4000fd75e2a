#!/usr/bin/env bash
# make test: every test stage in turn, each timed, with a table of the times at the end (also when a stage
# fails: the run stops there, its table says how far it got). Usage: test-stages.sh [MAKE-ARGUMENT...]
set -uo pipefail
cd "$(dirname "$0")/.."

stages=(
    "build:build"                  # the Linux program, its tests and tools (linux preset)
    "lint:lint"                    # the format and clang-tidy's checks over the sources
    "unit:test-unit"               # the program on the simulated toolkit, in virtual time
    "asan:test-asan"               # the same under AddressSanitizer and UBSan
    "fuzz:fuzz-smoke"              # the number reader and the formulas under libFuzzer
    "linux:test-linux"             # the Linux program under Xvfb, and on Debian 12's real desktops
    "debian13:test-debian13"       # the program built in a Debian 13 tree, on Debian 13's real desktops
    "windows:test-win"             # both Windows builds, under wine64 and under wine32 on qemu-i386
    "packages:test-package"        # the .deb, the .rpm and the Windows zip
)

report=()
passed=0
failed=0
print_report() {
    echo
    echo "make test, stage by stage:"
    for line in "${report[@]}"; do
        echo "  $line"
    done
    echo "stages: $passed passed, $failed failed"
}

began=$SECONDS
# The Debian 13 tree takes minutes to make on a fresh machine, most of them spent downloading: it is made in
# the background while the first stages run, and the debian13 stage waits for it (one maker at a time, under
# the tree's lock). A failure here is the stage's to report: its own attempt says why.
mkdir -p build
if tools/install-deps.sh debian13 >build/debian13-tree.log 2>&1; then
    tools/debian13-tree.sh ensure >>build/debian13-tree.log 2>&1 &
fi
# So is the 32-bit wine the windows stage runs the 32-bit program in (a minute or so, mostly downloading
# and unpacking); the stage waits for it the same way.
tools/wine32-folder.sh ensure >build/wine32-folder.log 2>&1 &
for entry in "${stages[@]}"; do
    name=${entry%%:*}
    target=${entry#*:}
    echo "=== stage $name (make $target)"
    start=$SECONDS
    make --no-print-directory "$@" "$target"
    status=$?
    seconds=$((SECONDS - start))
    if ((status == 0)); then
        passed=$((passed + 1))
        report+=("$(printf '%-9s %5d s  ok' "$name" "$seconds")")
    else
        failed=$((failed + 1))
        report+=("$(printf '%-9s %5d s  FAILED (exit %d)' "$name" "$seconds" "$status")")
        print_report
        exit "$status"
    fi
done
report+=("$(printf '%-9s %5d s' "total" $((SECONDS - began)))")
print_report
