#!/usr/bin/env bash
# Runs a command on a private virtual X display with openbox as its window manager, then ends both by
# their process ids. The X server picks a free display number itself (-displayfd), so runs side by side
# never collide. The display outlives the command: a terminal's Ctrl+C reaches the command alone, and the
# display ends after it. Usage: with-xvfb.sh COMMAND [ARGUMENT...]
set -euo pipefail

for tool in Xvfb openbox xprop xmessage xwininfo; do
    command -v "$tool" >/dev/null || { echo "with-xvfb: $tool is missing (tools/install-deps.sh linux)" >&2; exit 2; }
done

workdir=$(mktemp -d)
xvfb_pid=""
openbox_pid=""
finish() {
    [[ -n "$openbox_pid" ]] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$workdir"
}
trap finish EXIT
trap 'exit 130' INT TERM

# An X server and its window manager, started together; false (both ended, their logs kept) when openbox
# does not take the display. The tests rely on the window manager (activation, minimising, the frame):
# without it they would fail in confusing ways.
start_display() {
    : >"$workdir/display"
    # The server and its window manager each in a session of their own: a terminal sends Ctrl+C's SIGINT
    # to its whole foreground process group, and the server would die with the command it serves, before
    # the command could end (its X connection broken). finish ends both, by process id, after the command.
    # (setsid forks only for a process group leader, which a job of this non-interactive shell never is,
    # so the process id is the server's own.)
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$workdir/display" ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || { cat "$workdir/xvfb.log" >&2; echo "with-xvfb: Xvfb did not start" >&2; exit 2; }
        sleep 0.05
    done
    display=":$(head -n 1 "$workdir/display")"
    [[ "$display" != ":" ]] || { echo "with-xvfb: Xvfb gave no display number" >&2; exit 2; }
    export DISPLAY="$display"
    # Says to the tests that this display is private to them (a test that needs one starts no other).
    export TAVREL_TEST_DISPLAY="$display"

    setsid openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
    openbox_pid=$!
    # A window manager that is not up after 30 s (a very busy machine) ends the run here.
    for _ in $(seq 600); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            return 0
        fi
        kill -0 "$openbox_pid" 2>/dev/null || break
        sleep 0.05
    done
    cat "$workdir/openbox.log" "$workdir/xvfb.log" >&2
    echo "with-xvfb: openbox did not take the display $display" >&2
    kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    openbox_pid=""
    xvfb_pid=""
    return 1
}

# Once in a long while openbox cannot open the display the server just announced (seen once in a whole
# make test, at the first test of a stage): a new server is tried, twice more at most.
wm_up=""
for attempt in 1 2 3; do
    if start_display; then
        wm_up=1
        break
    fi
    echo "with-xvfb: trying a new display ($attempt of 3 failed)" >&2
done
[[ -n "$wm_up" ]] || exit 2

# openbox announces itself before it handles the first map requests, and a window mapped in between now
# and then never shows: a window of our own shows first, tried again until one does.
probe_shown=""
for attempt in 1 2 3 4 5; do
    xmessage -title "with-xvfb-probe-$attempt" -geometry +600+500 probe >/dev/null 2>&1 &
    probe_pid=$!
    for _ in $(seq 60); do
        if xwininfo -name "with-xvfb-probe-$attempt" 2>/dev/null | grep -q IsViewable; then
            probe_shown=1
            break
        fi
        sleep 0.05
    done
    kill "$probe_pid" 2>/dev/null && wait "$probe_pid" 2>/dev/null || true
    [[ -n "$probe_shown" ]] && break
done
if [[ -z "$probe_shown" ]]; then
    cat "$workdir/openbox.log" >&2
    echo "with-xvfb: openbox on $display showed none of five windows" >&2
    exit 2
fi

mkdir -m 700 "$workdir/runtime"
export XDG_RUNTIME_DIR="$workdir/runtime"
# A Ctrl+C while the command runs is the command's to answer: this script waits for it and ends with its
# status (0 when the command took Ctrl+C as an ordinary end), then finish ends the display.
trap : INT
status=0
"$@" || status=$?
exit "$status"
