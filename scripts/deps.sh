# Sourced by start.sh, test.sh and package.sh: installs the Debian packages that
# the build, the program, its packaging and its tests need, and only those that
# are missing.

MONEDIT_PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libxcb1-dev libice-dev
  libcli11-dev nlohmann-json3-dev
  fonts-liberation fonts-dejavu-core fonts-wine
)
MONEDIT_PACKAGING_PACKAGES=(dpkg-dev file)
MONEDIT_TEST_PACKAGES=(
  clang libclang-rt-14-dev clang-tidy python3-yaml libbenchmark-dev doctest-dev
  xvfb xauth xdotool x11-utils imagemagick util-linux openbox acl attr
  desktop-file-utils appstream "${MONEDIT_PACKAGING_PACKAGES[@]}" lintian dpkg-repack man-db
  at-spi2-core python3-pyatspi dbus-daemon libreoffice-calc-nogui
  x11-session-utils x11-xserver-utils weston qt6-wayland
)
# The Windows build: MinGW-w64's GCC, and Wine (with a private Xvfb display
# for the window tests, and Wine's faces, MS Sans Serif and System, which Wine
# only recommends) to run its tests; the header libraries of vmobs and
# doctest come from the lists above. Its pictures are painted by the art
# generator built for this machine, with the packages of MONEDIT_PACKAGES;
# icoutils makes and reads the icon file. Both architectures: the 32-bit
# programs run under Wine's 32-bit side, wine32 of the i386 architecture,
# which monedit_install_missing adds when it is missing.
MONEDIT_WINDOWS_PACKAGES=(
  cmake ninja-build libcli11-dev nlohmann-json3-dev doctest-dev icoutils
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine wine32:i386 fonts-wine xvfb xauth
)

monedit_install_missing() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  # Wait for the dpkg lock rather than fail while unattended upgrades or
  # another apt runs.
  local apt=(apt-get -o DPkg::Lock::Timeout=600)
  # A package of another architecture (wine32:i386) needs that architecture.
  for pkg in "${missing[@]}"; do
    local arch=${pkg##*:}
    if [ "$arch" != "$pkg" ] && [ "$arch" != "$(dpkg --print-architecture)" ] &&
       ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      echo "Adding the architecture $arch"
      "${sudo[@]}" dpkg --add-architecture "$arch"
    fi
  done
  "${sudo[@]}" "${apt[@]}" update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}
