# Sourced by the scripts: makes sure every Debian package of the build and the tests is
# installed. As root it installs what is missing; otherwise it prints the command and stops.
QUILMORA_PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libtbb-dev
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev
  libgl1-mesa-dri libx11-dev libxfixes-dev xvfb xauth xdotool imagemagick
  clang-format-14 nlohmann-json3-dev libassimp-dev qt6-svg-dev
  # the tests' exact reference of the common part (header-only, with GMP and MPFR)
  libcgal-dev libgmp-dev libmpfr-dev
  # python3: the check of the --explain picture; rsvg-convert: the README's picture of it
  python3 librsvg2-bin
)

quilmora_install_packages() {
  local missing=()
  local pkg
  for pkg in "${QUILMORA_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}
