#!/usr/bin/env python3
"""Checks what an installation gives the desktop: for each window program a menu entry whose
program is in bin/, which is offered for JSON files without asking to be their default, and whose
icon is installed in every size (PNG files of that size) and as SVG, and the software centre's
description, which names both entries, every program and the JSON media type.

    check_desktop_files.py PREFIX
"""

import configparser
import pathlib
import struct
import sys
import xml.etree.ElementTree as ET

PROGRAMS = ("blockcaster", "showsplicer")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
LANGUAGES = ("de", "fr", "es")
# The file types both entries declare, as the metainfo's media types do.
MIME_TYPES = "application/json;"


def png_size(path: pathlib.Path) -> tuple[int, int]:
    header = path.read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return (0, 0)
    return struct.unpack(">II", header[16:24])


def main(argv: list[str]) -> int:
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    prefix = pathlib.Path(argv[1])
    share = prefix / "share"
    problems = []
    for program in PROGRAMS:
        entry_file = share / "applications" / f"{program}.desktop"
        if not entry_file.is_file():
            problems.append(f"missing {entry_file}")
            continue
        parser = configparser.RawConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(entry_file, encoding="utf-8")
        entry = parser["Desktop Entry"]
        if entry.get("Exec") != f"{program} %f":
            problems.append(f"{entry_file}: Exec is {entry.get('Exec')!r}")
        if not (prefix / "bin" / program).exists():
            problems.append(f"{entry_file}: bin/{program} is not installed")
        for key in ("Name", "GenericName", "Comment"):
            for lang in LANGUAGES:
                if f"{key}[{lang}]" not in entry:
                    problems.append(f"{entry_file}: no {key}[{lang}]")
        # Offered for show files under "Open with"; a default is the desktop's to choose.
        if entry.get("MimeType") != MIME_TYPES:
            problems.append(f"{entry_file}: MimeType is {entry.get('MimeType')!r}, not {MIME_TYPES!r}")
        if "InitialPreference" in entry:
            problems.append(f"{entry_file}: asks to be the default with InitialPreference")
        icon = entry.get("Icon")
        if icon != program:
            problems.append(f"{entry_file}: Icon is {icon!r}")
        for size in SIZES:
            png = share / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{program}.png"
            if not png.is_file():
                problems.append(f"missing {png}")
            elif png_size(png) != (size, size):
                problems.append(f"{png} is {png_size(png)}, not {size}x{size}")
        svg = share / "icons" / "hicolor" / "scalable" / "apps" / f"{program}.svg"
        if not svg.is_file():
            problems.append(f"missing {svg}")

    metainfo = list((share / "metainfo").glob("*.metainfo.xml"))
    if len(metainfo) != 1:
        problems.append(f"expected one metainfo file, found {len(metainfo)}")
    else:
        root = ET.parse(metainfo[0]).getroot()
        launchables = {node.text for node in root.iter("launchable")}
        binaries = {node.text for node in root.iter("binary")}
        mediatypes = {node.text for node in root.iter("mediatype")}
        if launchables != {f"{program}.desktop" for program in PROGRAMS}:
            problems.append(f"{metainfo[0]}: launchables {sorted(launchables)}")
        if binaries != {*PROGRAMS, "showtool"}:
            problems.append(f"{metainfo[0]}: binaries {sorted(binaries)}")
        if mediatypes != {mime for mime in MIME_TYPES.split(";") if mime}:
            problems.append(f"{metainfo[0]}: media types {sorted(mediatypes)}")
        for binary in binaries:
            if not (prefix / "bin" / binary).exists():
                problems.append(f"{metainfo[0]}: bin/{binary} is not installed")

    for problem in problems:
        print(problem)
    if not problems:
        print(f"menu entries, icons and metainfo ok: {', '.join(PROGRAMS)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
