#!/usr/bin/env bash
# Builds the editor's Debian package, build/packages/monedit_<version>_<arch>.deb.
# Installs the Debian packages that the build and the packaging need when they
# are missing (through sudo when not root), builds in build/ with Debian's
# build flags and refuses a package whose dependencies on the shared
# libraries could not be computed.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$repo/scripts/deps.sh"
monedit_install_missing "${MONEDIT_PACKAGES[@]}" "${MONEDIT_PACKAGING_PACKAGES[@]}"
# Debian's build flags, as a Debian package is built (dpkg-buildflags, every
# hardening feature on; the file names in the debugging information relative
# to the source tree), under the project's own hardening flags.
cd "$repo"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$repo" -B "$repo/build" -G Ninja -DMONEDIT_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$repo/build"
deb=$("$repo/scripts/makedeb.sh" "$repo/build" "$repo/build/packages")
echo "Package: $deb"
echo "Install it with: sudo apt install $deb"
