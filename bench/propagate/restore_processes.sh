#!/usr/bin/env bash
# Times showtool's look at a folder full of backups, as whole processes: a restore's dry run by
# stamp (lists the folder, finds each show's backup, checks that the backup could be read and the
# show written) and `showtool backups` (the runs in the folder), on a folder of SHOWS small shows
# with one backup each, plus an older run that backed up every tenth show. Nothing is written by
# either command; the folder is made once. Reports the best wall-clock and CPU seconds of REPEAT
# runs.
#
# usage: bench/propagate/restore_processes.sh [BUILD_DIR]   (a Release build; default build/release)
# SHOWS (default 20000) and REPEAT (default 3) change the run.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build/release}"
shows="${SHOWS:-20000}"
repeat="${REPEAT:-3}"
cli="$build/bin/showtool"
gen="$build/bin/propagate_gen"
python="${PYTHON:-python3}"
for tool in "$cli" "$gen"; do
    [[ -x "$tool" ]] || { echo "missing $tool (build the targets showtool and propagate_gen)" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/restore-compare.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$gen" "$work/one" 1 2 7
folder="$work/shows"
stamp=20261215-101500

# The shows and their backups as plain copies of one generated show: quick to make, and the
# commands timed read only the backups' names and the files' facts (the dry run reads each backup).
"$python" - "$work/one/show_000.json" "$folder" "$shows" "$stamp" <<'PY'
import os, shutil, sys
show, folder, count, stamp = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
os.makedirs(folder)
for i in range(count):
    path = os.path.join(folder, f"show_{i:05d}.json")
    shutil.copyfile(show, path)
    shutil.copyfile(show, f"{path}.bak.{stamp}")
    if i % 10 == 0:
        shutil.copyfile(show, f"{path}.bak.20261214-090000")
PY
sync

# "wall cpu" of the run with the shortest wall-clock time of $repeat runs of the command.
best_of() {
    local best="" best_wall="" wall cpu timing
    for ((i = 0; i < repeat; i++)); do
        timing=$("$python" "$here/timed.py" "$@")
        read -r wall cpu <<< "$timing"
        if [[ -z "$best" ]] || "$python" -c "import sys; sys.exit(not float(sys.argv[1]) < float(sys.argv[2]))" "$wall" "$best_wall"; then
            best="$wall $cpu"
            best_wall="$wall"
        fi
    done
    echo "$best"
}

echo "folder: $shows shows with a backup each ($(ls "$folder" | wc -l) files); best of $repeat runs"
echo "file system: $(df -T "$work" | awk 'NR == 2 { print $2 }'), $(nproc) hardware threads"
dry=$(best_of "$cli" restore --dry-run --stamp "$stamp" "$folder")
runs=$(best_of "$cli" backups "$folder")
printf '%-46s%9s%9s\n' "" "wall s" "CPU s"
read -r wall cpu <<< "$dry"
printf '%-46s%9.2f%9.2f\n' "showtool restore --dry-run --stamp STAMP" "$wall" "$cpu"
read -r wall cpu <<< "$runs"
printf '%-46s%9.2f%9.2f\n' "showtool backups" "$wall" "$cpu"
