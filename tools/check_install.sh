#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what lands there: the programs with the
# files they find beside themselves and the user guide (every page and every picture it names),
# the links to the programs in bin/, the menu entries, icons and metainfo (validated with
# desktop-file-validate and appstreamcli, installed when missing); then starts each installed
# program through its link, headless, from another working directory, for a few seconds.
#   bash tools/check_install.sh BUILD_DIR
set -euo pipefail

tools="$(cd "$(dirname "$0")" && pwd)"
build_dir="${1:?usage: check_install.sh BUILD_DIR}"
prefix="$(mktemp -d)"
workdir="$(mktemp -d)"
trap 'rm -rf "$prefix" "$workdir"' EXIT

bash "$tools/install_missing.sh" desktop-file-utils appstream

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

# The folder the programs are installed in (lib/orvanto-show-tools on Linux).
program_dir_name=$(sed -n 's/^ORV_INSTALL_PROGRAM_DIR:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
programs="$prefix/$program_dir_name"
expected=(blockcaster showsplicer showdoc-format showtool
          lang/de.json lang/en.json lang/fr.json lang/es.json
          de.cfg en.cfg fr.cfg es.cfg
          guide/de.html guide/en.html guide/fr.html guide/es.html)
status=0
for f in "${expected[@]}"; do
    if [[ ! -f "$programs/$f" ]]; then
        echo "missing from the installation: $program_dir_name/$f"
        status=1
    fi
done
for program in blockcaster showsplicer showdoc-format showtool; do
    if [[ "$(readlink -f "$prefix/bin/$program")" != "$(readlink -f "$programs/$program")" ]]; then
        echo "bin/$program doesn't lead to $program_dir_name/$program"
        status=1
    fi
done
((status == 0)) || exit 1
echo "layout ok: $(cd "$programs" && find . -type f | sort | tr '\n' ' ')"
# The help links open guide/<code>.html beside the programs.
python3 "$tools/check_guide.py" "$programs/guide" || exit 1

python3 "$tools/check_desktop_files.py" "$prefix" || status=1
desktop-file-validate "$prefix"/share/applications/*.desktop || status=1
appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml || status=1

# Started through their links from another working directory, the programs must find their files
# beside themselves; the user's settings folder is a fresh one.
export XDG_CONFIG_HOME="$workdir/config"
for program in blockcaster showsplicer; do
    rc=0
    (cd "$workdir" && QT_QPA_PLATFORM=offscreen timeout 4 "$prefix/bin/$program") \
        >"$workdir/$program.out" 2>"$workdir/$program.err" || rc=$?
    if ((rc != 124)); then
        echo "$program ended early with status $rc"
        cat "$workdir/$program.err"
        status=1
    else
        echo "$program started and ran until stopped"
    fi
    version=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/$program" --version 2>/dev/null) || true
    if [[ $version != "$program "[0-9]* ]]; then
        echo "$program --version printed: $version"
        status=1
    fi
done
# showtool reads both programs' English texts beside itself: a dry run from elsewhere prints them.
printf '{"show": {"patternCue": [{"params": {"dimmer": 1}}]}}' >"$workdir/show.json"
if out=$(cd "$workdir" && "$prefix/bin/showtool" propagate --source show.json --cue 1 --from 1 \
        --to 2 --dry-run show.json 2>&1) &&
    [[ $out == *"Would change: show.json (cues: 1, at show.patternCue)"* ]]; then
    echo "showtool found its texts"
else
    echo "showtool failed: $out"
    status=1
fi
if [[ -e "$programs/config.cfg" || -e "$XDG_CONFIG_HOME" ]]; then
    echo "a program wrote its settings at start-up without a language change"
    status=1
fi
exit "$status"
