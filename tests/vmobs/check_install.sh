#!/bin/sh
# Installs the build tree into a scratch prefix: vmobs goes beside monedit, and
# its manual page is compressed as Debian has it and formats without a warning,
# and vmobs links no Qt library.
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/usr" >/dev/null
test -x "$stage/usr/bin/vmobs" || { echo "vmobs not installed in bin"; exit 1; }
test -x "$stage/usr/bin/monedit" || { echo "monedit not installed beside vmobs"; exit 1; }
# vmobs is a plain command-line program: no toolkit library comes with it.
if ldd "$stage/usr/bin/vmobs" | grep -i 'libqt'; then echo "vmobs links Qt"; exit 1; fi
page=$stage/usr/share/man/man1/vmobs.1.gz
test -f "$page" || { echo "no manual page vmobs.1.gz"; exit 1; }
gzip -t "$page"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "the manual page has warnings:"; echo "$warnings"; exit 1; }
LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -q 'EXIT STATUS' || { echo "the manual page has no EXIT STATUS"; exit 1; }
echo "vmobs installed, manual page clean"
