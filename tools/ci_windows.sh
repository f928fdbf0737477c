#!/usr/bin/env bash
# Builds the Qt-free code (showdoc, both programs' cores, showdoc-format, showtool and their
# tests) as 64-bit Windows programs with mingw-w64, checks that the programs carry their icon and
# version information, and runs the tests under wine (showtool among
# them, on a folder named "Bühne 2026"): CMake preset "mingw", build folder build/mingw. Installs
# the cross compiler, wine and the GoogleTest sources when missing.
#
#   bash tools/ci_windows.sh            configure, build, test
#   JOBS=4 bash tools/ci_windows.sh     more parallel jobs (default: the number of cores)
#
# Wine runs quietly and without a display: its prefix lives in build/mingw/wineprefix, debug
# output is off, the Mono and Gecko installers are never offered.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=build/mingw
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
# portability tests run in under wine.
bash tools/install_missing.sh cmake ninja-build g++-mingw-w64-x86-64-posix \
    gcc-mingw-w64-x86-64-posix wine64 googletest locales

# Debian's wine64 package puts the 64-bit loader in /usr/lib/wine; the "wine" wrapper in /usr/bin
# comes only with the recommended package "wine".
WINE=$(command -v /usr/lib/wine/wine64 wine64 wine 2>/dev/null | head -n 1 || true)
if [[ -z $WINE ]]; then
    echo "wine not found after installing wine64" >&2
    exit 1
fi
WINESERVER=$(command -v /usr/lib/wine/wineserver wineserver 2>/dev/null | head -n 1 || true)

# --- Configure and build ------------------------------------------------------------------------
# Keep the generator of an existing build folder; a new one uses Ninja.
generator_args=()
if [[ ! -f $BUILD_DIR/CMakeCache.txt ]]; then
    generator_args=(-G Ninja)
fi

log "Configure (preset mingw)"
cmake --preset mingw "${generator_args[@]}"
log "Build (preset mingw, $JOBS jobs)"
cmake --build --preset mingw -j "$JOBS"

# The programs carry their icon and version information (packaging/windows/program.rc.in).
log "Resources of the programs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
python3 - "$BUILD_DIR/bin" "$version" <<'PY'
import pathlib, struct, sys
folder, version = pathlib.Path(sys.argv[1]), sys.argv[2]

def resource_types(data):
    """The type ids at the root of the .rsrc section's resource directory."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    for i in range(sections):
        name, _, _, _, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            named, ids = struct.unpack_from("<HH", data, raw + 12)
            entries = raw + 16
            return {struct.unpack_from("<I", data, entries + 8 * k)[0]
                    for k in range(named, named + ids)}
    return set()

problems = []
for exe in sorted(folder.glob("*.exe")):
    data = exe.read_bytes()
    types = resource_types(data)
    if not {3, 14} <= types:  # RT_ICON, RT_GROUP_ICON
        problems.append(f"{exe.name}: no icon")
    if 16 not in types:  # RT_VERSION
        problems.append(f"{exe.name}: no version information")
    for text in (version, exe.name, "Orvanto Show Tools"):
        if text.encode("utf-16-le") not in data:
            problems.append(f"{exe.name}: no {text!r} in its version information")
    print(f"{exe.name}: resource types {sorted(types)}")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PY

# --- Wine ---------------------------------------------------------------------------------------
export WINEPREFIX=$PWD/$BUILD_DIR/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer dialogs
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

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
if [[ -n $WINESERVER ]]; then
    timeout 120 "$WINESERVER" -w || true
fi

# --- Test ---------------------------------------------------------------------------------------
log "Test under wine (ctest preset mingw)"
ctest --preset mingw -j "$JOBS" --timeout 300 </dev/null
