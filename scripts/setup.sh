#!/usr/bin/env bash
# Installs what the project needs on Debian 12, configures and builds.
#   scripts/setup.sh deps   install packages only
#   scripts/setup.sh app    build the application (build/)
#   scripts/setup.sh test   build with sanitizers (build-test/)
#   scripts/setup.sh bench  build the benchmarks (build-bench/)
#   scripts/setup.sh fuzz   build the fuzz targets with clang (build-fuzz/; run by scripts/fuzz.sh)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
what="${1:-app}"

packages=(
  g++ cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-declarative-dev qt6-charts-dev qt6-pdf-dev qt6-httpserver-dev qt6-svg-dev
  qt6-qpa-plugins libqt6sql6-sqlite
  qcoro-qt6-dev qtkeychain-qt6-dev libxlsxwriter-dev libminizip-dev libsqlitecpp-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qtquick
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtquick-shapes
  qml6-module-qtquick-pdf qml6-module-qtcharts qml6-module-qttest qml6-module-qt5compat-graphicaleffects
  # Qt Quick Dialogs' own file dialog (used where the desktop offers none) imports it.
  qml6-module-qt-labs-folderlistmodel
  qt6-image-formats-plugins
  fonts-manrope fonts-material-design-icons-iconfont
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core dbus dbus-x11 gnome-keyring libsecret-1-0
  python3 python3-openpyxl
)

# Only the fuzz build needs them: libFuzzer and clang's sanitizer runtimes come with clang.
fuzz_packages=(clang-14 libclang-rt-14-dev)

install_deps() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/solvendara-apt.log 2>&1; then
    # Name the package that failed so the fix is obvious.
    for p in "${missing[@]}"; do
      if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$p" >>/tmp/solvendara-apt.log 2>&1; then
        echo "setup: could not install package '$p' (see /tmp/solvendara-apt.log)" >&2
        exit 1
      fi
    done
  fi
}

jobs="$(nproc 2>/dev/null || echo 2)"

configure_build() {
  local dir="$1"; shift
  cmake -S "$here" -B "$here/$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
  cmake --build "$here/$dir" -j "$jobs"
}

if [ "$what" = fuzz ]; then
  install_deps "${packages[@]}" "${fuzz_packages[@]}"
else
  install_deps "${packages[@]}"
fi
case "$what" in
  deps) ;;
  app) configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
  test) configure_build build-test -DCMAKE_BUILD_TYPE=Debug -DSOLVENDARA_SANITIZE=ON -DSOLVENDARA_TESTS=ON -DSOLVENDARA_BENCH=ON ;;
  bench) configure_build build-bench -DCMAKE_BUILD_TYPE=Release -DSOLVENDARA_BENCH=ON ;;
  fuzz)
    # Only the fuzz programs and what they link: the screens are not built with clang.
    cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
      -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLVENDARA_FUZZ=ON
    cmake --build "$here/build-fuzz" -j "${FUZZ_BUILD_JOBS:-$jobs}" --target fuzz_all ;;
  *) echo "usage: $0 [deps|app|test|bench|fuzz]" >&2; exit 2 ;;
esac
