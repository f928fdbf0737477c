#!/usr/bin/env bash
# Renders the programs' icons from their drawings, packaging/icons/<name>.svg, into the files the
# build installs and compiles in, which are committed beside them:
#   packaging/icons/hicolor/<size>x<size>/apps/<name>.png   16 to 256 pixels (Linux menus, windows)
#   packaging/icons/<name>.ico                              16 to 256 pixels (Windows programs)
# Run it after changing a drawing:
#   bash tools/render_icons.sh
# Needs rsvg-convert (Debian package librsvg2-bin) and icotool (icoutils); installs them when
# missing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_missing.sh librsvg2-bin icoutils

SIZES=(16 22 24 32 48 64 128 256)  # ORV_ICON_SIZES in cmake/Programs.cmake
ICO_SIZES=(16 24 32 48 64 128)  # 256 goes in as PNG, as Windows expects it

for svg in packaging/icons/*.svg; do
    name=$(basename "$svg" .svg)
    for size in "${SIZES[@]}"; do
        out="packaging/icons/hicolor/${size}x${size}/apps/$name.png"
        mkdir -p "$(dirname "$out")"
        rsvg-convert --width "$size" --height "$size" --output "$out" "$svg"
    done
    ico_inputs=()
    for size in "${ICO_SIZES[@]}"; do
        ico_inputs+=("packaging/icons/hicolor/${size}x${size}/apps/$name.png")
    done
    icotool --create --output "packaging/icons/$name.ico" "${ico_inputs[@]}" \
        --raw="packaging/icons/hicolor/256x256/apps/$name.png"
    echo "rendered $name"
done
