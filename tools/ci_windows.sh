#!/usr/bin/env bash
# Builds the whole project as 64-bit Windows programs (both windows, showtool, showdoc-format,
# every test) with mingw-w64 and Qt for Windows, runs every test under wine, makes the installer
# and tries it under wine: CMake preset "windows", build folder build/windows.
#
#   bash tools/ci_windows.sh            Qt (cached), configure, build, test, installer, its check
#   JOBS=4 bash tools/ci_windows.sh     parallel jobs (default: the number of cores)
#
# Qt comes from tools/qt_windows.sh: built once from Debian's qt6-base source into a cache outside
# the clone, reused afterwards. The window tests run on Qt's offscreen platform; the Qt-free test
# programs run once more in French and Japanese locales (tests/portability). Every test program
# has a timeout under wine (ORV_EMULATOR_TEST_TIMEOUT), so that a hang fails.
#
# The installer (build/windows/orvanto-show-tools-<version>-setup.exe) is installed silently into
# the wine prefix; the installed programs are started (showtool on a small folder named
# "Bühne 2026", both windows under a virtual X display, where their German titles must show on a
# first start), and it is uninstalled again, which must keep the user's settings file.
#
# Wine runs quietly: its prefix lives in build/windows/wineprefix, debug output is off, the Mono
# and Gecko installers are never offered.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=build/windows
JOBS=${JOBS:-$(nproc)}

log() { printf '== %s\n' "$*"; }

# Wine maps Windows file names to Unix ones through the locale's character set: without a UTF-8
# locale, names such as "Überraschung.json" can't be created at all. C.UTF-8 is built into glibc.
if [[ "$(locale charmap 2>/dev/null)" != "UTF-8" ]]; then
    export LANG=C.UTF-8
    export LC_ALL=C.UTF-8
fi

# --- Packages -----------------------------------------------------------------------------------
# locales: the locale sources from which the build makes the French and Japanese locales that the
# portability tests run in under wine. nsis: the installer. xvfb, x11-utils: the virtual display
# and xwininfo, for the windows' first start from the installation. qt6-translations-l10n: Qt's
# texts of the standard dialogs, shipped with the programs; python3-markdown: the guide.
bash tools/install_missing.sh cmake ninja-build g++-mingw-w64-x86-64-posix \
    gcc-mingw-w64-x86-64-posix wine64 googletest locales nsis xvfb x11-utils xauth \
    qt6-base-dev qt6-translations-l10n python3 python3-markdown

# Debian's wine64 package puts the 64-bit loader in /usr/lib/wine; the "wine" wrapper in /usr/bin
# comes only with the recommended package "wine".
WINE=$(command -v /usr/lib/wine/wine64 wine64 wine 2>/dev/null | head -n 1 || true)
if [[ -z $WINE ]]; then
    echo "wine not found after installing wine64" >&2
    exit 1
fi
WINESERVER=$(command -v /usr/lib/wine/wineserver wineserver 2>/dev/null | head -n 1 || true)

# --- Qt for Windows -----------------------------------------------------------------------------
log "Qt for Windows (tools/qt_windows.sh)"
ORV_QT_WINDOWS=$(JOBS=$JOBS bash tools/qt_windows.sh | tail -n 1)
export ORV_QT_WINDOWS

# --- Configure and build ------------------------------------------------------------------------
# A build folder configured with another Qt build (another configuration's) starts afresh.
fresh=()
if [[ -f $BUILD_DIR/CMakeCache.txt ]] &&
    ! grep -qxF "Qt6_DIR:PATH=$ORV_QT_WINDOWS/lib/cmake/Qt6" "$BUILD_DIR/CMakeCache.txt"; then
    fresh=(--fresh)
fi
log "Configure (preset windows, Qt in $ORV_QT_WINDOWS)"
cmake --preset windows "${fresh[@]}"
log "Build (preset windows, $JOBS jobs)"
cmake --build --preset windows -j "$JOBS"

# The programs carry their icon and version information (packaging/windows/program.rc.in).
log "Resources of the programs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
python3 tools/check_windows_programs.py resources "$BUILD_DIR/bin" "$version" \
    blockcaster.exe showsplicer.exe showtool.exe showdoc-format.exe

# --- Wine ---------------------------------------------------------------------------------------
export WINEPREFIX=$PWD/$BUILD_DIR/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer dialogs
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

wait_for_wine() {
    if [[ -n $WINESERVER ]]; then
        timeout 120 "$WINESERVER" -w || true
    fi
}
stop_wineserver() {
    if [[ -n $WINESERVER ]]; then
        "$WINESERVER" -k >/dev/null 2>&1 || true
    fi
}
trap stop_wineserver EXIT

log "Prepare the wine prefix ($WINE)"
if ! timeout 300 "$WINE" wineboot --init </dev/null >"$BUILD_DIR/wineboot.log" 2>&1; then
    echo "wineboot failed:" >&2
    cat "$BUILD_DIR/wineboot.log" >&2
    exit 1
fi
wait_for_wine

# --- Test ---------------------------------------------------------------------------------------
log "Test under wine (ctest preset windows)"
ctest --preset windows -j "$JOBS" </dev/null

# --- Installer ----------------------------------------------------------------------------------
log "Installer"
cmake --build "$BUILD_DIR" --target installer
installer=$BUILD_DIR/orvanto-show-tools-$version-setup.exe
log "DLLs of the installed programs"
python3 tools/check_windows_programs.py imports "$BUILD_DIR/installer-stage/bin" \
    "$WINEPREFIX/drive_c/windows/system32"

log "Install silently under wine"
bash tools/check_windows_installer.sh "$installer" "$version"
