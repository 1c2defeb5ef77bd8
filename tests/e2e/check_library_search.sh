#!/bin/sh
# The programs take their libraries from the system only, never from the
# directory they are started in (a game directory that others may write to):
# each is started, built and installed, in a scratch directory that holds an
# empty file under the name of every library it needs. A program that looked
# there would fail to start ("file too short").
#   check_library_search.sh BUILD PROGRAM...
set -eu
build=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/usr" >/dev/null
mkdir "$scratch/game"
failed=0
for program in "$@"; do
    for binary in "$build/$program" "$scratch/usr/bin/$(basename "$program")"; do
        for library in $(ldd "$binary" | awk '/=>/ { print $1 }'); do
            : >"$scratch/game/$library"
        done
        if ! (cd "$scratch/game" && env -u DISPLAY -u WAYLAND_DISPLAY "$binary" --version >/dev/null); then
            echo "$binary takes a library from the directory it was started in"
            failed=1
        fi
    done
done
[ "$failed" = 0 ] && echo "libraries from the system only"
exit "$failed"
