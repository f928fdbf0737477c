#!/usr/bin/env bash
# Set-up, build and run on Debian 12 (as root, or with sudo).
#
#   bash tools/dev.sh start [blockcaster|showsplicer]   install what's missing, build, start a program
#   bash tools/dev.sh test                              install what's missing, build, run all tests headless
#   bash tools/dev.sh deps                              only install what's missing
#
# Builds go to build/default (CMake preset "default": debug, warnings as errors).
set -euo pipefail

cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config python3 python3-markdown
          qt6-base-dev qt6-translations-l10n fonts-dejavu-core
          libgtest-dev libgmock-dev libbenchmark-dev)

install_missing() {
    local missing=()
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

build() {
    cmake --preset default
    cmake --build --preset default -j "$(nproc)"
}

case "${1:-}" in
    deps)
        install_missing "${PACKAGES[@]}"
        ;;
    start)
        program="${2:-blockcaster}"
        install_missing "${PACKAGES[@]}"
        build
        exec "build/default/bin/$program"
        ;;
    test)
        install_missing "${PACKAGES[@]}"
        build
        QT_QPA_PLATFORM=offscreen ctest --preset default -j "$(nproc)"
        ;;
    *)
        sed -n '2,8p' "$0"
        exit 2
        ;;
esac
