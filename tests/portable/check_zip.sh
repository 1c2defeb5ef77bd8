#!/bin/sh
# check_zip.sh BUILD WINE PREFIX VERSION ZIP: makes the Windows archive ZIP, unpacks
# it into a scratch folder as an operator would into the game's folder, and
# runs the programs in it there under Wine: their versions, and a monster
# file made by vmobs.exe from the stock set in that folder.
set -eu
build=$1 wine=$2 prefix=$3 version=$4 zip=$5
run="$(dirname "$0")/run_under_wine.sh"
cmake --build "$build" --target windows_zip >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
cmake -E tar xf "$build/$zip"
listing=$(ls | tr '\n' ' ')
[ "$listing" = "LICENSE.txt README.txt monedit.exe vmobs.exe " ] || { echo "unexpected contents: $listing" >&2; exit 1; }
for text in README.txt LICENSE.txt; do
  awk '!/\r$/ { bare = 1 } END { exit bare }' "$text" || { echo "$text has lines without Windows' line end" >&2; exit 1; }
done
said=$("$run" "$wine" "$prefix" vmobs.exe --version | tr -d '\r')
[ "$said" = "vmobs $version" ] || { echo "vmobs.exe --version said: $said" >&2; exit 1; }
said=$("$run" "$wine" "$prefix" monedit.exe --version | tr -d '\r')
[ "$said" = "monedit $version" ] || { echo "monedit.exe --version said: $said" >&2; exit 1; }
printf 'number,gold\n131,7\n' > gold.csv
"$run" "$wine" "$prefix" vmobs.exe import --create gold.csv
[ "$(wc -c < vmobs.dat)" -eq 31309 ] || { echo "vmobs.dat is not 31309 bytes" >&2; exit 1; }
echo "archive: $listing; both programs run from it"
