#!/usr/bin/env bash
# Set-up, build and run on Debian 12, as your own user: only a missing Debian package needs root,
# and tools/install_missing.sh calls apt-get through sudo for it.
#
#   bash tools/dev.sh start [blockcaster|showsplicer] [ARGS]
#                              install what's missing, build the program, start it with ARGS
#   bash tools/dev.sh test     install what's missing, build everything, run all tests headless
#   bash tools/dev.sh package  install what's missing, build the Debian package
#   bash tools/dev.sh windows  everything as Windows programs, every test under wine, the installer
#   bash tools/dev.sh deps     only install what's missing
#
# "start" builds only the program with its language files and the guide, optimised (CMake preset
# "release", folder build/release); "test" builds everything in build/default (preset "default":
# debug, warnings as errors); "package" builds build/package/orvanto-show-tools_<version>_<arch>.deb
# (preset "package"); "windows" builds Qt for Windows once (tools/qt_windows.sh, cached outside
# the clone), then everything in build/windows, and leaves
# build/windows/orvanto-show-tools-<version>-setup.exe (tools/ci_windows.sh).
set -euo pipefail

cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config python3 python3-markdown
          qt6-base-dev qt6-translations-l10n fonts-dejavu-core
          libgtest-dev libgmock-dev libbenchmark-dev)
# The package's dependencies are found with dpkg-shlibdeps (dpkg-dev), which looks at the
# programs that file names as such.
PACKAGE_TOOLS=(dpkg-dev file)

install_missing() {
    bash tools/install_missing.sh "$@"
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
        case "$program" in
            blockcaster | showsplicer) ;;
            *)
                echo "start: blockcaster or showsplicer, not $program" >&2
                exit 2
                ;;
        esac
        install_missing "${PACKAGES[@]}"
        cmake --preset release
        # The program (its language files come with it) and the guide its help link opens.
        cmake --build --preset release -j "$(nproc)" --target "$program" guide
        exec "build/release/bin/$program" "${@:3}"
        ;;
    package)
        install_missing "${PACKAGES[@]}" "${PACKAGE_TOOLS[@]}"
        cmake --preset package
        cmake --build --preset package -j "$(nproc)"
        cpack --preset package
        ls build/package/*.deb
        ;;
    windows)
        exec bash tools/ci_windows.sh
        ;;
    test)
        install_missing "${PACKAGES[@]}"
        build
        QT_QPA_PLATFORM=offscreen ctest --preset default -j "$(nproc)"
        ;;
    *)
        sed -n '2,17p' "$0"
        exit 2
        ;;
esac
