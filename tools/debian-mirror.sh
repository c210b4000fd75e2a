# shellcheck shell=bash
# The Debian mirror the host installs bookworm from, read from its apt sources (deb822 or one-line form):
# the trees and folders made beside the host (tools/debian13-tree.sh, tools/wine32-folder.sh) take their
# packages from there, so the host's own sources never learn of another release. Sourced, not run.

host_mirror() {
    local file uri
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -e $file ]] || continue
        uri=$(awk 'BEGIN { RS = ""; FS = "\n" }
                   /\nSuites:[^\n]*bookworm([ \t\n]|$)/ || /^Suites:[^\n]*bookworm([ \t\n]|$)/ {
                       for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { split($i, u, /[ \t]+/); print u[2]; exit } }' "$file")
        [[ -n $uri ]] && { echo "$uri"; return; }
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -e $file ]] || continue
        uri=$(awk '$1 == "deb" && $0 ~ /[ \t]bookworm[ \t]/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' "$file")
        [[ -n $uri ]] && { echo "$uri"; return; }
    done
    echo "no Debian mirror for bookworm in the host's apt sources" >&2
    return 1
}
