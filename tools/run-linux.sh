#!/usr/bin/env bash
# Starts the built Linux program. On a machine with a display it opens the window there; without one it
# starts a private Xvfb with openbox (tools/with-xvfb.sh), saves a screenshot of the window under build/
# and keeps running until interrupted. Ctrl+C is the ordinary way to end it: the program ends, then its
# virtual display, and the script exits 0. Usage: run-linux.sh [PATH-TO-TAVREL]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tavrel=${1:-"$here/../build/linux/platform/linux/tavrel"}
tavrel=$(realpath "$tavrel")
[[ -x "$tavrel" ]] || { echo "run-linux: $tavrel is not built (make build)" >&2; exit 2; }

headless=""
if [[ -z "${DISPLAY:-}" || "${TAVREL_HEADLESS:-}" == 1 ]]; then
    if [[ "${TAVREL_HEADLESS:-}" != 1 ]]; then
        echo "run-linux: no display here; starting a virtual one (Xvfb with openbox) and a screenshot goes to build/"
        TAVREL_HEADLESS=1 exec "$here/with-xvfb.sh" "$0" "$tavrel"
    fi
    headless=1
fi

# The program runs as a job of this script, which keeps the terminal's SIGINT from it (a non-interactive
# shell starts its jobs with SIGINT ignored); on Ctrl+C the script ends the program itself and exits 0, so
# that make, which gets the same SIGINT, has no failed recipe to report. Any other end of the program (its
# window closed, a failure) is the script's status.
pid=""
end_program() {
    trap '' INT TERM
    if [[ -n "$pid" ]]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    exit "$1"
}
trap 'end_program 0' INT
trap 'end_program 143' TERM
"$tavrel" &
pid=$!

if [[ -n "$headless" ]]; then
    # On the virtual display: photograph the window once it shows.
    shot="$here/../build/tavrel-linux.png"
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Tavrel$' 2>/dev/null | head -n 1 || true)
        [[ -n "$window" ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -n "$window" ]]; then
        sleep 0.5
        import -window root -crop "$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width/{w=$2} /Height/{h=$2} END{print w+2 "x" h+22 "+" x-1 "+" y-21}')" "$shot" \
            && echo "run-linux: Tavrel is running on $DISPLAY; its window is in $(realpath "$shot"). Ctrl+C ends it."
    fi
fi
status=0
wait "$pid" || status=$?
exit "$status"
