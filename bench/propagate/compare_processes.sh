#!/usr/bin/env bash
# Times a whole propagation run of showtool propagate (the engine the window runs: one worker per
# hardware thread, and one worker for comparison) against Python's json module doing the same work
# (load, put a deep copy of the block into every cue, dump with indent=2 and ensure_ascii=False,
# one file after another), backups off and on, on the same generated folder. The folder is
# regenerated before every timed run. Python takes the cue list at show.patternCue, where the
# generated shows keep it; the wall-clock and CPU seconds of the best run of each are reported.
#
# usage: bench/propagate/compare_processes.sh [BUILD_DIR]   (a Release build; default build/release)
# FILES (default 200), KB (default 1024) and REPEAT (default 3, the best run counts) change the run.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build/release}"
files="${FILES:-200}"
kb="${KB:-1024}"
repeat="${REPEAT:-3}"
cli="$build/bin/showtool"
gen="$build/bin/propagate_gen"
python="${PYTHON:-python3}"
for tool in "$cli" "$gen"; do
    [[ -x "$tool" ]] || { echo "missing $tool (build the targets showtool and propagate_gen)" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/propagate-compare.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$gen" "$work/source" 1 256 4242
source_show="$work/source/show_000.json"
folder="$work/targets"

cat > "$work/propagate.py" <<'PY'
import copy, glob, json, os, shutil, sys, time

KEYS = ["params", "secondaryParams", "tertiaryParams", "quaternaryParams"]
source, index, sg, tg, folder = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
backup = "--backup" in sys.argv[6:]
with open(source, encoding="utf-8") as f:
    block = json.load(f)["show"]["patternCue"][index][KEYS[sg - 1]]
tk = KEYS[tg - 1]
ts = time.strftime("%Y%m%d-%H%M%S")
for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    for cue in doc["show"]["patternCue"]:
        cue[tk] = copy.deepcopy(block)
    if backup:
        shutil.copyfile(path, path + ".bak." + ts)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=2, ensure_ascii=False)
        f.write("\n")
PY

# Runs a command and prints its wall-clock seconds and its CPU seconds (user + system).
cat > "$work/timed.py" <<'PY'
import os, subprocess, sys, time
start = time.perf_counter()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
wall = time.perf_counter() - start
if status != 0:
    sys.exit(f"{sys.argv[1]} failed with status {status}")
print(f"{wall:.3f} {usage.ru_utime + usage.ru_stime:.3f}")
PY

# Prints "wall cpu" of the run with the shortest wall-clock time of $repeat runs of the command,
# each on a freshly generated folder whose files are on disk before the clock starts.
best_of() {
    local best="" best_wall="" wall cpu
    for ((i = 0; i < repeat; i++)); do
        rm -rf "$folder"
        "$gen" "$folder" "$files" "$kb" 1
        sync
        local timing
        timing=$("$python" "$work/timed.py" "$@")
        read -r wall cpu <<< "$timing"
        if [[ -z "$best" ]] || "$python" -c "import sys; sys.exit(not float(sys.argv[1]) < float(sys.argv[2]))" "$wall" "$best_wall"; then
            best="$wall $cpu"
            best_wall="$wall"
        fi
    done
    echo "$best"
}

echo "folder: $files files of about $kb KB; best of $repeat runs each"
echo "file system: $(df -T "$work" | awk 'NR == 2 { print $2 }'), $(nproc) hardware threads"
# The block of group 4 of the first cue goes into group 1 (the Python script counts cues from 0).
run=("$cli" propagate --source "$source_show" --cue 1 --from 4 --to 1)
cli_off=$(best_of "${run[@]}" --no-backup "$folder")
cli_on=$(best_of "${run[@]}" "$folder")
one_off=$(best_of "${run[@]}" --no-backup --workers 1 "$folder")
one_on=$(best_of "${run[@]}" --workers 1 "$folder")
py_off=$(best_of "$python" "$work/propagate.py" "$source_show" 0 4 1 "$folder")
py_on=$(best_of "$python" "$work/propagate.py" "$source_show" 0 4 1 "$folder" --backup)

"$python" - "$files" "$kb" $cli_off $cli_on $one_off $one_on $py_off $py_on <<'PY'
import sys
files, kb = int(sys.argv[1]), int(sys.argv[2])
cli_off, cli_on, one_off, one_on, py_off, py_on = (
    tuple(map(float, sys.argv[i:i + 2])) for i in range(3, 15, 2))
mb = files * kb / 1024
print(f"{'':46}{'wall s':>9}{'MB/s':>8}{'CPU s':>9}")
for name, (wall, cpu) in (("showtool propagate --no-backup", cli_off),
                          ("showtool propagate", cli_on),
                          ("showtool propagate --no-backup --workers 1", one_off),
                          ("showtool propagate --workers 1", one_on),
                          ("python json", py_off), ("python json --backup", py_on)):
    print(f"{name:46}{wall:9.2f}{mb / wall:8.1f}{cpu:9.2f}")
print(f"python / showtool, backups off: {py_off[0] / cli_off[0]:.1f}x wall, {py_off[1] / cli_off[1]:.1f}x CPU (target >= 10)")
print(f"python / showtool, backups on:  {py_on[0] / cli_on[0]:.1f}x wall, {py_on[1] / cli_on[1]:.1f}x CPU (target >= 10)")
print(f"showtool backups on / off:      {cli_on[0] / cli_off[0]:.2f} wall (target <= 1.1)")
print(f"one worker / all workers:  {one_off[0] / cli_off[0]:.2f} wall backups off, {one_on[0] / cli_on[0]:.2f} backups on")
PY
