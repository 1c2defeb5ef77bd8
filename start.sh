#!/usr/bin/env bash
# Builds the editor and starts it in a game directory: the one given, or the
# current directory. The editor reads and writes "vmobs.dat" there.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
game_dir=$(cd "${1:-$PWD}" && pwd)
. "$repo/scripts/deps.sh"
monedit_install_missing "${MONEDIT_PACKAGES[@]}"
cmake -S "$repo" -B "$repo/build" -G Ninja -DMONEDIT_BENCH=OFF -DMONEDIT_TESTS=OFF >/dev/null
cmake --build "$repo/build" --target monedit
cd "$game_dir"
exec "$repo/build/editor/monedit"
