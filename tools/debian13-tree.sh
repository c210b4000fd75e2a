#!/usr/bin/env bash
# The Debian 13 (trixie) tree the Debian 13 desktops and the program's Debian 13 build run in, beside the
# Debian 12 host. It lives outside every checkout (it outlives make clean and checkouts share it), made with
# debootstrap from the mirror the host's own apt sources name, read here each time; the host's sources never
# learn of trixie. Usage:
#   debian13-tree.sh ensure          make the tree when missing, install what tools/debian13-packages.txt
#                                    lists when its stamp differs; prints the tree's folder
#   debian13-tree.sh run [--bind DIR]... -- COMMAND...
#                                    COMMAND as root inside the tree, in the caller's folder, in a mount
#                                    namespace of its own: proc, /sys, /dev, the host's /tmp and each DIR (at
#                                    its own path) are mounted there only, and vanish with its last process
# TAVREL_DEBIAN13_TREE names another folder for the tree.
set -euo pipefail

TREE=${TAVREL_DEBIAN13_TREE:-/var/lib/tavrel/debian13}
LOCK=$TREE.lock
LIST=$(dirname "$(readlink -f "$0")")/debian13-packages.txt
STAMP=var/lib/tavrel-packages  # inside the tree: what was installed, the list as it was
MARK=var/lib/tavrel-complete   # inside the tree: debootstrap finished

# host_mirror: the Debian mirror the host installs bookworm from.
# shellcheck source=tools/debian-mirror.sh
source "$(dirname "$(readlink -f "$0")")/debian-mirror.sh"

# The listed packages, one a line, sorted: the stamp's content.
wanted_packages() {
    sed -e 's/#.*//' "$LIST" | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u
}

# COMMAND in the tree, in a mount namespace of its own (see the usage above).
run_in_tree() {
    local binds=()
    while (($#)); do
        case $1 in
            --bind) binds+=("$(readlink -f "$2")"); shift 2 ;;
            --) shift; break ;;
            *) break ;;
        esac
    done
    [[ -e $TREE/$MARK ]] || { echo "debian13-tree: no tree at $TREE (run: $0 ensure)" >&2; exit 1; }
    # shellcheck disable=SC2016  # expanded by the inner shell
    exec unshare --mount --propagation private -- sh -c '
        set -e
        tree=$1 cwd=$2 count=$3; shift 3
        mount -t proc proc "$tree/proc"
        mount --rbind /sys "$tree/sys" && mount --make-rslave "$tree/sys"
        mount --rbind /dev "$tree/dev" && mount --make-rslave "$tree/dev"
        mount --bind /tmp "$tree/tmp"
        # No systemd runs in the tree: what its folders say (logind seats) would mislead the desktops.
        if [ -d "$tree/run/systemd" ]; then mount -t tmpfs none "$tree/run/systemd"; fi
        while [ "$count" -gt 0 ]; do
            mkdir -p "$tree$1" && mount --bind "$1" "$tree$1"
            shift; count=$((count - 1))
        done
        exec chroot "$tree" sh -c "cd \"\$0\" 2>/dev/null || cd /; exec \"\$@\"" "$cwd" "$@"
    ' sh "$TREE" "$PWD" "${#binds[@]}" "${binds[@]}" "$@"
}

make_tree() {
    local mirror part=$TREE.part
    mirror=$(host_mirror)
    rm -rf "$part"
    echo "debian13-tree: making $TREE (debootstrap trixie, minbase)" >&2
    debootstrap --variant=minbase trixie "$part" "$mirror" >"$TREE.debootstrap.log" 2>&1 || {
        tail -n 20 "$TREE.debootstrap.log" >&2
        exit 1
    }
    # Packages installed in the tree start no services: nothing of the tree runs until a test starts it.
    printf '#!/bin/sh\nexit 101\n' >"$part/usr/sbin/policy-rc.d"
    chmod 755 "$part/usr/sbin/policy-rc.d"
    touch "$part/$MARK"
    mv "$part" "$TREE"
}

update_tree() {
    echo "debian13-tree: installing the package list into $TREE" >&2
    cp /etc/resolv.conf "$TREE/etc/resolv.conf"
    local packages
    mapfile -t packages < <(wanted_packages)
    (run_in_tree -- env DEBIAN_FRONTEND=noninteractive sh -c \
        'apt-get update -qq && apt-get install -y -qq --no-install-recommends "$@" >/dev/null' sh "${packages[@]}")
    wanted_packages >"$TREE/$STAMP"
}

ensure() {
    if [[ -e $TREE/$MARK ]] && wanted_packages | cmp -s - "$TREE/$STAMP"; then
        echo "$TREE"
        return
    fi
    mkdir -p "$(dirname "$TREE")"
    # One maker at a time; another checkout's maker may finish the work meanwhile.
    exec 9>"$LOCK"
    flock -x 9
    [[ -e $TREE/$MARK ]] || make_tree
    wanted_packages | cmp -s - "$TREE/$STAMP" || update_tree
    echo "$TREE"
}

case ${1:-} in
    ensure) ensure ;;
    run) shift; run_in_tree "$@" ;;
    *) echo "usage: $0 ensure | run [--bind DIR]... -- COMMAND..." >&2; exit 2 ;;
esac
