#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (mingw-w64) from Debian's qt6-base source, only what the programs
# need, into a cache folder outside the clone, and prints that folder's path on its last line.
#
#   bash tools/qt_windows.sh            build once, later runs only print the folder
#   JOBS=4 bash tools/qt_windows.sh     parallel jobs (default: the number of cores)
#
# The cache lies in $ORV_QT_WINDOWS_CACHE when set, else in /var/cache/orvanto-qt-windows when
# run as root, else in ${XDG_CACHE_HOME:-~/.cache}/orvanto-qt-windows. Each build has a folder of
# its own there, named by the Qt version and a hash of its configuration (the options below, the
# Debian version of the source, the cross compiler's version, the toolchain file and the recipe
# number below), so that a changed configuration builds anew and builds of other configurations
# stay usable. A folder is complete once it has its name: the build installs into a temporary
# folder and renames it at the end.
#
# The source comes from Debian's archive through apt, with a sources list of our own (the
# machine's entries as "deb-src"), so that the machine's apt configuration stays as it is; apt
# checks the signatures as usual. Its version must be the installed host Qt's (qt6-base-dev),
# whose tools (moc, uic, rcc) the cross build uses.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

JOBS=${JOBS:-$(nproc)}
log() { printf '== %s\n' "$*" >&2; }

bash tools/install_missing.sh cmake ninja-build g++-mingw-w64-x86-64-posix \
    gcc-mingw-w64-x86-64-posix qt6-base-dev dpkg-dev >&2

host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream_version=${host_version%%+*}
upstream_version=${upstream_version%%-*}

# Only Core, Gui, Widgets and Test, with Qt's own copies of the libraries they use; no image
# format plugins (the icons are PNG, built into Gui). Debian's source
# lacks src/3rdparty/wintab (tablet events); without OpenGL there is no dynamic OpenGL either.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_opengl=OFF
    -DFEATURE_dynamicgl=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_ico=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_doubleconversion=OFF
)

# What the build depends on besides the source: raise RECIPE when the steps below change what
# they install.
RECIPE=1
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
config_hash=$({
    printf '%s\n' "recipe $RECIPE" "$host_version" "$compiler_version" "${qt_options[@]}"
    cat cmake/mingw-w64-x86_64.cmake
} | sha256sum | cut -c1-12)
key=qt-$upstream_version-mingw-$config_hash

if [[ -n ${ORV_QT_WINDOWS_CACHE:-} ]]; then
    cache=$ORV_QT_WINDOWS_CACHE
elif [[ $(id -u) -eq 0 ]]; then
    cache=/var/cache/orvanto-qt-windows
else
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvanto-qt-windows
fi
prefix=$cache/$key

if [[ -f $prefix/lib/cmake/Qt6/qt.toolchain.cmake ]]; then
    log "Qt $upstream_version for Windows: $prefix (cached)"
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
# One build at a time per cache: a second caller waits and then finds the folder built.
exec 9>"$cache/.lock"
flock 9
if [[ -f $prefix/lib/cmake/Qt6/qt.toolchain.cmake ]]; then
    log "Qt $upstream_version for Windows: $prefix (built meanwhile)"
    echo "$prefix"
    exit 0
fi

work=$cache/.work-$key
rm -rf "$work" "$prefix.partial"
mkdir -p "$work/sources.list.d" "$work/lists/partial" "$work/src"
# The work folder is removed after a good build, and kept after a failed one with its logs.

# --- Source -------------------------------------------------------------------------------------
# The machine's own entries, for source packages.
for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    sed 's/^Types:.*/Types: deb-src/' "$file" >"$work/sources.list.d/$(basename "$file")"
done
if [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$work/sources.list"
else
    : >"$work/sources.list"
fi
apt_options=(
    -o "Dir::Etc::SourceList=$work/sources.list"
    -o "Dir::Etc::SourceParts=$work/sources.list.d"
    -o "Dir::State::Lists=$work/lists"
    -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root"
)
log "Qt $upstream_version source from Debian (qt6-base $host_version)"
if ! apt-get "${apt_options[@]}" -qq update >"$work/source.log" 2>&1 ||
    ! (cd "$work/src" && apt-get "${apt_options[@]}" -qq source "qt6-base=$host_version") \
        >>"$work/source.log" 2>&1; then
    tail -n 30 "$work/source.log" >&2
    echo "Getting Qt's source failed; its log: $work/source.log" >&2
    exit 1
fi
source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
if [[ -z $source_dir ]]; then
    echo "apt-get source qt6-base=$host_version gave no source folder" >&2
    exit 1
fi
got_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
if [[ $got_version != "$host_version" ]]; then
    echo "Qt source $got_version differs from the host Qt $host_version" >&2
    exit 1
fi

# --- Build --------------------------------------------------------------------------------------
log "Configure Qt for Windows ($key)"
cmake -G Ninja -S "$source_dir" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${qt_options[@]}" >"$work/configure.log" 2>&1 || {
    grep -A 12 -E '^FAILED|error:|Error' "$work/configure.log" | head -n 80 >&2
    echo "Qt's configure failed; its log: $work/configure.log" >&2
    exit 1
}
log "Build Qt for Windows ($JOBS jobs)"
cmake --build "$work/build" -j "$JOBS" >"$work/build.log" 2>&1 || {
    grep -A 12 -E '^FAILED|error:|Error' "$work/build.log" | head -n 80 >&2
    echo "Qt's build failed; its log: $work/build.log" >&2
    exit 1
}
cmake --install "$work/build" --strip >"$work/install.log" 2>&1 || {
    grep -A 12 -E '^FAILED|error:|Error' "$work/install.log" | head -n 80 >&2
    echo "Qt's install failed; its log: $work/install.log" >&2
    exit 1
}

# Qt's licence texts and where its source comes from, for whoever ships these DLLs.
mkdir -p "$prefix.partial/licenses"
cp "$source_dir"/LICENSES/*.txt "$prefix.partial/licenses/"
cp "$source_dir/debian/copyright" "$prefix.partial/licenses/debian-copyright.txt"
cat >"$prefix.partial/licenses/SOURCE.txt" <<EOF
Qt $upstream_version (Core, Gui, Widgets, Test), built for 64-bit Windows with mingw-w64 from
Debian's source package qt6-base, version $host_version, with the options:
$(printf '  %s\n' "${qt_options[@]}")
Debian's source is the Qt Company's qtbase $upstream_version with Debian's patches (debian/patches)
and without the files Debian removes (debian/copyright, Files-Excluded). It can be fetched with
"apt-get source qt6-base=$host_version" from Debian's archive, or from
https://download.qt.io/archive/qt/ as qtbase-everywhere-src-$upstream_version.
Qt is licensed under the GNU Lesser General Public License version 3 (LGPL-3.0-only.txt), which
these programs use by linking the Qt DLLs dynamically; the DLLs may be replaced by others built
from that source.
EOF
mv "$prefix.partial" "$prefix"
rm -rf "$work"
log "Qt $upstream_version for Windows: $prefix"
echo "$prefix"
