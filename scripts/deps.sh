# Sourced by start.sh and test.sh: installs the Debian packages that the build,
# the program and its tests need, and only those that are missing.

MONEDIT_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libxcb1-dev
  fonts-liberation fonts-dejavu-core fonts-wine
)
MONEDIT_TEST_PACKAGES=(
  clang libclang-rt-14-dev libbenchmark-dev python3
  xvfb xauth xdotool x11-utils imagemagick util-linux
  desktop-file-utils appstream dpkg-dev file
  at-spi2-core python3-pyatspi dbus-daemon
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
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
