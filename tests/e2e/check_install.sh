#!/bin/sh
# Installs the build tree into a scratch prefix and validates what a desktop
# sees of it: the program, the desktop entry, the AppStream metainfo and the
# icons, each under its standard directory and the one reverse-DNS id.
set -eu
build=$1
id=net.varnholt.MonsterEditor
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/usr" >/dev/null
share=$stage/usr/share
test -x "$stage/usr/bin/monedit" || { echo "monedit not installed in bin"; exit 1; }
desktop-file-validate "$share/applications/$id.desktop"
grep -qx 'Exec=monedit' "$share/applications/$id.desktop"
grep -qx "Icon=$id" "$share/applications/$id.desktop"
grep -q '^# *Path=' "$share/applications/$id.desktop" || { echo "the Path key is not explained"; exit 1; }
appstreamcli validate --no-net --explain "$share/metainfo/$id.metainfo.xml"
appstreamcli validate-tree --no-net --explain "$stage"
size=$(identify -format '%wx%h' "$share/icons/hicolor/48x48/apps/$id.png")
[ "$size" = 48x48 ] || { echo "48x48 icon is $size"; exit 1; }
grep -q '<svg' "$share/icons/hicolor/scalable/apps/$id.svg" || { echo "scalable icon is no SVG"; exit 1; }
echo "installation valid"
