#!/usr/bin/env python3
"""Times whole processes side by side on the same generated show file of about 20 MB.

Each contender reads the file and writes it to another file in the two-space layout:
  showdoc-format       this project's reader and writer
  python json          json.load, then json.dump(indent=2, ensure_ascii=False)
  rapidjson            RapidJSON's Document and PrettyWriter (indent of two spaces)
  safe copy            the bytes alone, without parsing, written the safe way showdoc-format writes:
                       to a temporary file, flushed to the disk and renamed (copy_bytes)
and, where BIN_DIR holds showtool, one contender reads, changes and writes back a copy of it:
  showtool propagate   blockcaster's run on that one file: group 1 of cue 1 of a small show into
                       group 2 of every cue, no backup, one worker
The show is thousands of cues (--shape cues, the default) or three cues beside a description that
is one string of about the whole size (--shape one-string), where a writer that sizes its buffer
by the longest string shows it in its peak memory.
The contenders run in turns, one run of each per round, so that a busy machine slows all of them
alike. For each the best wall time of all rounds, the CPU time of that run and the peak resident
memory (the kernel's maximum resident set size, as /usr/bin/time -v reports it) are printed,
followed by the ratios the project aims for.

Usage: compare_processes.py BIN_DIR [--megabytes N] [--shape cues|one-string] [--runs N]
                            [--skip NAME...] [--keep FOLDER]
  BIN_DIR holds showdoc-format, make_show_file, copy_bytes and (if built) rapidjson_roundtrip and
  showtool, normally the bin/ folder of a Release build. --skip leaves contenders out by name.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

PYTHON_ROUND_TRIP = (
    "import json, sys\n"
    "with open(sys.argv[1], encoding='utf-8') as f:\n"
    "    doc = json.load(f)\n"
    "with open(sys.argv[2], 'w', encoding='utf-8') as f:\n"
    "    json.dump(doc, f, indent=2, ensure_ascii=False)\n"
    "    f.write('\\n')\n"
)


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
    """Best wall time, its CPU time and the highest peak memory of each contender, by name."""
    results = {name: [] for name, _ in contenders}
    for _ in range(runs):
        for name, command in contenders:
            results[name].append(run_once(command))
    figures = {}
    for name, runs_of_one in results.items():
        best = min(runs_of_one, key=lambda r: r[0])
        figures[name] = (best[0], best[1], max(r[2] for r in runs_of_one))
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin_dir")
    parser.add_argument("--megabytes", type=float, default=20.0)
    parser.add_argument("--shape", choices=["cues", "one-string"], default="cues")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--skip", nargs="*", default=[], metavar="NAME")
    parser.add_argument("--keep", help="folder for the files (kept); default: a temporary one")
    args = parser.parse_args()

    bin_dir = os.path.abspath(args.bin_dir)
    exe = lambda name: os.path.join(bin_dir, name + (".exe" if os.name == "nt" else ""))
    folder = args.keep or tempfile.mkdtemp(prefix="showdoc-compare-")
    os.makedirs(folder, exist_ok=True)
    try:
        show = os.path.join(folder, "show.json")
        subprocess.run([exe("make_show_file"), show, str(args.megabytes), args.shape],
                       check=True, stdout=subprocess.DEVNULL)
        size = os.path.getsize(show)
        out = lambda name: os.path.join(folder, "out-" + name + ".json")

        contenders = [
            ("showdoc-format", [exe("showdoc-format"), show, out("showdoc")]),
            ("python json", [sys.executable, "-c", PYTHON_ROUND_TRIP, show, out("python")]),
        ]
        if os.path.exists(exe("rapidjson_roundtrip")):
            contenders.append(("rapidjson", [exe("rapidjson_roundtrip"), show, out("rapidjson")]))
        contenders.append(("safe copy", [exe("copy_bytes"), show, out("copy")]))
        if os.path.exists(exe("showtool")):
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
        contenders = [(name, command) for name, command in contenders if name not in args.skip]

        print("file: %s (shape %s), %d bytes; best of %d runs each" %
              (show, args.shape, size, args.runs))
        print("%-20s %10s %10s %12s %10s" % ("", "wall s", "cpu s", "peak MiB", "peak/file"))
        figures = measure(contenders, args.runs)
        for name, _ in contenders:
            wall, cpu, peak_kib = figures[name]
            print("%-20s %10.3f %10.3f %12.1f %10.2f" %
                  (name, wall, cpu, peak_kib / 1024.0, peak_kib * 1024.0 / size))

        with open(show, "rb") as f:
            original = f.read()
        for name, file_name in (("showdoc-format", "showdoc"), ("python json", "python")):
            if name in figures:
                with open(out(file_name), "rb") as f:
                    if f.read() != original:
                        print("NOTE: the output of %s differs from the generated file" % name)

        print()
        ours = figures.get("showdoc-format")
        if ours and "python json" in figures:
            print("python json / showdoc-format wall time: %.2fx (target at least 10)" %
                  (figures["python json"][0] / ours[0]))
        if ours and "rapidjson" in figures:
            print("rapidjson / showdoc-format wall time:   %.2fx (target at least 2.5)" %
                  (figures["rapidjson"][0] / ours[0]))
        if ours and "safe copy" in figures:
            print("showdoc-format / safe copy wall time:   %.2fx (target at most 1.5)" %
                  (ours[0] / figures["safe copy"][0]))
        for name in ("showdoc-format", "showtool propagate"):
            if name in figures:
                print("%s peak memory / file size: %.2fx (target at most 3)" %
                      (name, figures[name][2] * 1024.0 / size))
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
