#!/usr/bin/env python3
"""Times whole processes side by side on generated files of about 20 MB, one file per shape.

Each contender reads the file and writes it to another file in the two-space layout:
  showdoc-format       this project's reader and writer
  python json          json.load, then json.dump(indent=2, ensure_ascii=False)
  rapidjson            RapidJSON's Document and PrettyWriter (indent of two spaces), where built
  safe copy            the bytes alone, without parsing, written the safe way showdoc-format writes:
                       to a temporary file, flushed to the disk and renamed (copy_bytes)
and, for the shapes that are shows, where BIN_DIR holds showtool, one contender reads, changes and
writes back a copy of the show:
  showtool propagate   blockcaster's run on that one file: group 1 of cue 1 of a small show into
                       group 2 of every cue, no backup, one worker

The shapes (make_show_file makes them):
  cues            a generated show in the writer's layout: thousands of cues, four group blocks each
  small-objects   compact: an array of {"id": N, "name": "item N", "on": true, "v": [1, 2, 3]}
  doubles         compact: an array of doubles with 17 significant digits
  zeros           compact: [0,0,0,...]
  long-strings    compact: an array of strings of about 1,000 bytes with escapes
  deep            compact: chains of arrays nested 900 levels deep, a short string at each level
  one-string      a show whose description is one string of about the whole size (not run unless
                  asked for: --shape one-string)

The contenders run in turns, one run of each per round, so that a busy machine slows all of them
alike. For each the median wall time of all rounds, the median CPU time and the highest peak
resident memory (the kernel's maximum resident set size, as /usr/bin/time -v reports it) are
printed, then one row per shape with the ratios the project aims for.

Usage: compare_processes.py BIN_DIR [--megabytes N] [--shape NAME...] [--runs N]
                            [--skip NAME...] [--keep FOLDER]
  BIN_DIR holds showdoc-format, make_show_file, copy_bytes and (if built) rapidjson_roundtrip and
  showtool, normally the bin/ folder of a Release build. --skip leaves contenders out by name.
"""

import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The deep shape nests 900 levels: more than Python's default limit of recursion lets its
# encoder write.
PYTHON_ROUND_TRIP = (
    "import json, sys\n"
    "sys.setrecursionlimit(10000)\n"
    "with open(sys.argv[1], encoding='utf-8') as f:\n"
    "    doc = json.load(f)\n"
    "with open(sys.argv[2], 'w', encoding='utf-8') as f:\n"
    "    json.dump(doc, f, indent=2, ensure_ascii=False)\n"
    "    f.write('\\n')\n"
)

TABLE_SHAPES = ["cues", "small-objects", "doubles", "zeros", "long-strings", "deep"]
SHOW_SHAPES = ["cues", "one-string"]


def run_once(command):
    """Wall seconds, CPU seconds and peak resident kilobytes of one run of command."""
    start = time.perf_counter()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (command[0], proc.returncode, err))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss  # ru_maxrss: KiB on Linux


def measure(contenders, runs):
    """Median wall time, median CPU time and highest peak memory of each contender, by name."""
    results = {name: [] for name, _ in contenders}
    for _ in range(runs):
        for name, command in contenders:
            results[name].append(run_once(command))
    return {name: (statistics.median(r[0] for r in runs_of_one),
                   statistics.median(r[1] for r in runs_of_one),
                   max(r[2] for r in runs_of_one))
            for name, runs_of_one in results.items()}


def contenders_for(exe, shape, folder, show, out):
    contenders = [
        ("showdoc-format", [exe("showdoc-format"), show, out("showdoc")]),
        ("python json", [sys.executable, "-c", PYTHON_ROUND_TRIP, show, out("python")]),
    ]
    if os.path.exists(exe("rapidjson_roundtrip")):
        contenders.append(("rapidjson", [exe("rapidjson_roundtrip"), show, out("rapidjson")]))
    contenders.append(("safe copy", [exe("copy_bytes"), show, out("copy")]))
    if shape in SHOW_SHAPES and os.path.exists(exe("showtool")):
        # The block comes from a small show of its own, so that the figures are the target's.
        source = os.path.join(folder, "source.json")
        subprocess.run([exe("make_show_file"), source, "0.01"], check=True,
                       stdout=subprocess.DEVNULL)
        target = out("propagate")
        shutil.copyfile(show, target)
        contenders.append(("showtool propagate",
                           [exe("showtool"), "propagate", "--source", source, "--cue", "1",
                            "--from", "1", "--to", "2", "--no-backup", "--workers", "1",
                            target]))
    return contenders


def ratio(figures, a, b, index):
    if a not in figures or b not in figures:
        return "-"
    return "%.2f" % (figures[a][index] / figures[b][index])


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin_dir")
    parser.add_argument("--megabytes", type=float, default=20.0)
    parser.add_argument("--shape", nargs="+", default=TABLE_SHAPES, metavar="NAME",
                        choices=TABLE_SHAPES + ["one-string"])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--skip", nargs="*", default=[], metavar="NAME")
    parser.add_argument("--keep", help="folder for the files (kept); default: a temporary one")
    args = parser.parse_args()

    bin_dir = os.path.abspath(args.bin_dir)
    exe = lambda name: os.path.join(bin_dir, name + (".exe" if os.name == "nt" else ""))
    folder = args.keep or tempfile.mkdtemp(prefix="showdoc-compare-")
    os.makedirs(folder, exist_ok=True)
    rows = []
    try:
        for shape in args.shape:
            show = os.path.join(folder, shape + ".json")
            subprocess.run([exe("make_show_file"), show, str(args.megabytes), shape],
                           check=True, stdout=subprocess.DEVNULL)
            size = os.path.getsize(show)
            out = lambda name: os.path.join(folder, "out-" + shape + "-" + name + ".json")
            contenders = [(name, command)
                          for name, command in contenders_for(exe, shape, folder, show, out)
                          if name not in args.skip]

            print("shape %s: %d bytes; medians of %d runs each" % (shape, size, args.runs))
            print("  %-20s %10s %10s %12s %10s" % ("", "wall s", "cpu s", "peak MiB",
                                                   "peak/file"))
            figures = measure(contenders, args.runs)
            for name, _ in contenders:
                wall, cpu, peak_kib = figures[name]
                print("  %-20s %10.3f %10.3f %12.1f %10.2f" %
                      (name, wall, cpu, peak_kib / 1024.0, peak_kib * 1024.0 / size))
            # A show is generated in the writer's layout: written back, it stays as it was. The
            # files are compared piece by piece, as a parent process that reads them whole would
            # lend its own resident memory to the peaks of the children it starts afterwards.
            for name, file_name in (("showdoc-format", "showdoc"), ("python json", "python")):
                if shape in SHOW_SHAPES and name in figures and not filecmp.cmp(
                        show, out(file_name), shallow=False):
                    print("  NOTE: the output of %s differs from the generated file" % name)
            # The outputs of the deep shape take hundreds of megabytes each.
            for name in os.listdir(folder):
                if name.startswith("out-" + shape + "-"):
                    os.remove(os.path.join(folder, name))
            print()
            rows.append((shape, size, figures))

        print("ours = showdoc-format; time ratios of median wall times, peaks the highest")
        header = ("shape", "MB", "ours s", "ours MiB", "ours/file", "rapidjson s / ours",
                  "peak ours/rapidjson", "python s / ours", "ours s / safe copy")
        print("| " + " | ".join(header) + " |")
        print("|" + "|".join("---" for _ in header) + "|")
        for shape, size, figures in rows:
            ours = figures.get("showdoc-format")
            if ours is None:
                continue
            print("| %s | %.1f | %.3f | %.1f | %.2f | %s | %s | %s | %s |" % (
                shape, size / 1e6, ours[0], ours[2] / 1024.0, ours[2] * 1024.0 / size,
                ratio(figures, "rapidjson", "showdoc-format", 0),
                ratio(figures, "showdoc-format", "rapidjson", 2),
                ratio(figures, "python json", "showdoc-format", 0),
                ratio(figures, "showdoc-format", "safe copy", 0)))
        print()
        print("targets: cues within 1.5x the safe copy and at least 2.5x faster than rapidjson;")
        print("every shape at least as fast as rapidjson and at most its peak; zeros at most 8x")
        print("the file")
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
