#!/usr/bin/env python3
"""Checks Windows programs (PE files) in a folder, as tools/ci_windows.sh builds and installs them.

    check_windows_programs.py resources FOLDER VERSION [PROGRAM...]
        each named program (default: every .exe in FOLDER) carries an icon and version
        information naming VERSION, itself and "Orvanto Show Tools"
    check_windows_programs.py imports FOLDER SYSTEM32
        every DLL that a program or DLL in FOLDER (plugins in its subfolders included) imports lies
        in FOLDER or in SYSTEM32 (the system's DLLs), and every DLL at FOLDER's top is imported by
        something: the folder holds all the programs load, and nothing they don't

Exit status 0 when all is well, 1 with one line per problem otherwise.
"""
import pathlib
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


class PE:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        count = struct.unpack_from("<H", data, pe + 6)[0]
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i)
                            for i in range(16)]
        table = optional + optional_size
        self.sections = []
        for i in range(count):
            name, virtual_size, address, raw_size, raw = struct.unpack_from(
                "<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0"), address, max(virtual_size, raw_size), raw))

    def offset(self, rva):
        for _, address, size, raw in self.sections:
            if address <= rva < address + size:
                return rva - address + raw
        raise ValueError(f"address {rva:#x} in no section")

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def resource_types(self):
        """The type ids at the root of the resource directory."""
        rva, size = self.directories[2]
        if not size:
            return set()
        root = self.offset(rva)
        named, ids = struct.unpack_from("<HH", self.data, root + 12)
        entries = root + 16
        return {struct.unpack_from("<I", self.data, entries + 8 * k)[0]
                for k in range(named, named + ids)}

    def imports(self):
        """The names of the DLLs in the import directory."""
        rva, size = self.directories[1]
        names = []
        if not size:
            return names
        entry = self.offset(rva)
        while True:
            fields = struct.unpack_from("<IIIII", self.data, entry)
            if not any(fields):
                return names
            names.append(self.string(fields[3]))
            entry += 20


def check_resources(folder, version, programs):
    problems = []
    exes = [folder / name for name in programs] or sorted(folder.glob("*.exe"))
    for exe in exes:
        if not exe.is_file():
            problems.append(f"{exe.name}: missing")
            continue
        data = exe.read_bytes()
        types = PE(data).resource_types()
        if not {RT_ICON, RT_GROUP_ICON} <= types:
            problems.append(f"{exe.name}: no icon")
        if RT_VERSION not in types:
            problems.append(f"{exe.name}: no version information")
        for text in (version, exe.name, "Orvanto Show Tools"):
            if text.encode("utf-16-le") not in data:
                problems.append(f"{exe.name}: no {text!r} in its version information")
        print(f"{exe.name}: resource types {sorted(types)}")
    return problems


def check_imports(folder, system32):
    problems = []
    shipped = {p.name.lower(): p for p in folder.iterdir() if p.suffix.lower() == ".dll"}
    system = {p.name.lower() for p in system32.iterdir()}
    imported = set()
    files = sorted(p for p in folder.rglob("*") if p.suffix.lower() in (".exe", ".dll"))
    for path in files:
        for name in PE(path.read_bytes()).imports():
            key = name.lower()
            imported.add(key)
            # API sets (api-ms-win-*, ext-ms-*) are names the system's loader resolves itself.
            api_set = key.startswith(("api-ms-win-", "ext-ms-"))
            if key not in shipped and key not in system and not api_set:
                problems.append(f"{path.relative_to(folder)}: imports {name}, which is missing")
    for key, path in sorted(shipped.items()):
        if key not in imported:
            problems.append(f"{path.name}: shipped, but nothing imports it")
    print(f"{len(files)} programs and DLLs; shipped DLLs: {', '.join(sorted(shipped))}")
    return problems


def main(argv):
    if len(argv) >= 4 and argv[1] == "resources":
        problems = check_resources(pathlib.Path(argv[2]), argv[3], argv[4:])
    elif len(argv) == 4 and argv[1] == "imports":
        problems = check_imports(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
