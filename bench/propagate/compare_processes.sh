#!/usr/bin/env bash
# Times a whole propagation run of showtool propagate (the engine the window runs: one worker per
# hardware thread, and one worker for comparison) against Python's json module doing the same work
# (load, put a deep copy of the block into every cue, dump with indent=2 and ensure_ascii=False,
# one file after another), backups off and on, and against the floor: every file copied onto
# itself through the safe replace (read, new file, flush, rename), two at a time as the run's two
# workers (safe_copy_floor), all on the same generated folder. The folder is regenerated before
# every timed run; the contenders take turns, one run each per round, so that a busy moment of a
# shared machine falls on all of them. Python takes the cue list at show.patternCue, where the
# generated shows keep it. The wall-clock and CPU seconds of the best run of each are reported,
# with the slowest run's wall-clock seconds.
#
# usage: bench/propagate/compare_processes.sh [BUILD_DIR]   (a Release build; default build/release)
# FILES (default 200), KB (default 1024) and REPEAT (default 3 rounds) change the run; PYTHON=""
# leaves Python out.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build/release}"
files="${FILES:-200}"
kb="${KB:-1024}"
repeat="${REPEAT:-3}"
cli="$build/bin/showtool"
gen="$build/bin/propagate_gen"
floor="$build/bin/safe_copy_floor"
python="${PYTHON-python3}"
runner="${python:-python3}"
for tool in "$cli" "$gen" "$floor"; do
    [[ -x "$tool" ]] || { echo "missing $tool (build the targets showtool, propagate_gen and safe_copy_floor)" >&2; exit 2; }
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

# One timed run of a command on a freshly generated folder whose files are on disk before the
# clock starts: prints "wall cpu".
timed_run() {
    rm -rf "$folder"
    "$gen" "$folder" "$files" "$kb" 1
    sync
    "$runner" "$here/timed.py" "$@"
}

echo "folder: $files files of about $kb KB; $repeat rounds, the contenders in turns"
echo "file system: $(df -T "$work" | awk 'NR == 2 { print $2 }'), $(nproc) hardware threads"
# The block of group 4 of the first cue goes into group 1 (the Python script counts cues from 0).
run=("$cli" propagate --source "$source_show" --cue 1 --from 4 --to 1)
names=("showtool propagate --no-backup" "showtool propagate"
       "showtool propagate --no-backup --workers 1" "showtool propagate --workers 1"
       "floor: safe copy onto itself, 2 at a time")
commands=("${run[*]} --no-backup $folder" "${run[*]} $folder"
          "${run[*]} --no-backup --workers 1 $folder" "${run[*]} --workers 1 $folder"
          "$floor $folder 2")
if [[ -n "$python" ]]; then
    names+=("python json" "python json --backup")
    commands+=("$python $work/propagate.py $source_show 0 4 1 $folder"
               "$python $work/propagate.py $source_show 0 4 1 $folder --backup")
fi
results="$work/results.txt"
: > "$results"
for ((round = 0; round < repeat; round++)); do
    for i in "${!commands[@]}"; do
        # The paths hold no spaces (mktemp): the command splits into its words.
        read -r -a words <<< "${commands[$i]}"
        echo "$i $(timed_run "${words[@]}")" >> "$results"
    done
done

"$runner" - "$files" "$kb" "$results" "${names[@]}" <<'PY'
import sys
files, kb, results, names = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4:]
runs = {}
for line in open(results):
    i, wall, cpu = line.split()
    runs.setdefault(int(i), []).append((float(wall), float(cpu)))
best = {i: min(r) for i, r in runs.items()}
slowest = {i: max(w for w, _ in r) for i, r in runs.items()}
mb = files * kb / 1024
print(f"{'':46}{'wall s':>9}{'slowest':>9}{'MB/s':>8}{'CPU s':>9}")
for i, name in enumerate(names):
    wall, cpu = best[i]
    print(f"{name:46}{wall:9.2f}{slowest[i]:9.2f}{mb / wall:8.1f}{cpu:9.2f}")
off, on, one_off, one_on, floor = (best[i][0] for i in range(5))
print(f"showtool backups on / off:      {on / off:.2f} wall (target <= 1.6)")
print(f"showtool backups off / floor:   {off / floor:.2f} wall (target <= 2)")
print(f"showtool backups on / floor:    {on / floor:.2f} wall (target <= 3)")
print(f"one worker / all workers:  {one_off / off:.2f} wall backups off, {one_on / on:.2f} backups on")
if len(names) > 5:
    py_off, py_on = best[5], best[6]
    print(f"python / showtool, backups off: {py_off[0] / off:.1f}x wall, {py_off[1] / best[0][1]:.1f}x CPU (target >= 10)")
    print(f"python / showtool, backups on:  {py_on[0] / on:.1f}x wall, {py_on[1] / best[1][1]:.1f}x CPU (target >= 10)")
PY
