#!/usr/bin/env bash
# Counts how often showtool lists a show folder in one command, as whole processes under strace:
# a propagation with backups, a restore without and with --stamp, and showtool backups, over a
# folder of SHOWS small generated shows. A listing is read by getdents64 calls up to one that
# returns 0, the end of the folder: those are counted, and all getdents64 calls besides (the
# source show's folder holds one file and takes one listing of its own where it is listed).
#
# usage: bench/propagate/folder_listings.sh [BUILD_DIR]   (default build/release)
# SHOWS (default 1000) changes the folder.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build/release}"
shows="${SHOWS:-1000}"
cli="$build/bin/showtool"
gen="$build/bin/propagate_gen"
for tool in "$cli" "$gen" "$(command -v strace || true)"; do
    [[ -n "$tool" && -x "$tool" ]] || { echo "missing ${tool:-strace}" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/folder-listings.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$gen" "$work/source" 1 2 7
"$gen" "$work/shows" "$shows" 2 11
folder="$work/shows"

# "<listings read to the end> <getdents64 calls>" of one command.
count() {
    local trace="$work/trace"
    strace -f -qq -o "$trace" -e trace=getdents64 "$@" > /dev/null 2>&1 || true
    local ended dents
    ended=$(grep -c "getdents64(.*) = 0$" "$trace" || true)
    dents=$(grep -c "getdents64(" "$trace" || true)
    echo "$ended $dents"
}

row() {
    local name="$1"
    shift
    read -r opened dents <<< "$(count "$@")"
    printf '%-44s%10s%12s\n' "$name" "$opened" "$dents"
}

echo "folder: $shows shows ($(ls "$folder" | wc -l) files)"
printf '%-44s%10s%12s\n' "" "listings" "getdents64"
row "showtool propagate (backups)" \
    "$cli" propagate --source "$work/source/show_000.json" --cue 1 --from 4 --to 1 "$folder"
row "showtool backups" "$cli" backups "$folder"
row "showtool restore (no --stamp)" "$cli" restore "$folder"
stamp=$("$cli" backups "$folder" | head -n 1 | cut -f 1)
row "showtool restore --stamp STAMP" "$cli" restore --stamp "$stamp" "$folder"
row "showtool restore --dry-run --stamp STAMP" "$cli" restore --dry-run --stamp "$stamp" "$folder"
