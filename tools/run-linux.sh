#!/usr/bin/env bash
# Starts the built Linux program. On a machine with a display it opens the window there; without one it
# starts a private Xvfb with openbox (tools/with-xvfb.sh), saves a screenshot of the window under build/
# and keeps running until interrupted. Usage: run-linux.sh [PATH-TO-TAVREL]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tavrel=${1:-"$here/../build/linux/platform/linux/tavrel"}
tavrel=$(realpath "$tavrel")
[[ -x "$tavrel" ]] || { echo "run-linux: $tavrel is not built (make build)" >&2; exit 2; }

if [[ -n "${DISPLAY:-}" && "${TAVREL_HEADLESS:-}" != 1 ]]; then
    exec "$tavrel"
fi

if [[ "${TAVREL_HEADLESS:-}" != 1 ]]; then
    echo "run-linux: no display here; starting a virtual one (Xvfb with openbox) and a screenshot goes to build/"
    TAVREL_HEADLESS=1 exec "$here/with-xvfb.sh" "$0" "$tavrel"
fi

# On the virtual display: start the program, photograph its window, then wait for it or an interrupt.
shot="$here/../build/tavrel-linux.png"
"$tavrel" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 130' INT TERM
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Tavrel$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [[ -n "${window:-}" ]]; then
    sleep 0.5
    import -window root -crop "$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width/{w=$2} /Height/{h=$2} END{print w+2 "x" h+22 "+" x-1 "+" y-21}')" "$shot" \
        && echo "run-linux: Tavrel is running on $DISPLAY; its window is in $(realpath "$shot"). Ctrl+C ends it."
fi
wait "$pid"
