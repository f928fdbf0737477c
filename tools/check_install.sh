#!/usr/bin/env bash
# Installs a build into a temporary prefix, checks the layout both programs rely on and the user
# guide beside them (every page and every picture it names), and starts each installed program
# headless for a few seconds.
#   bash tools/check_install.sh BUILD_DIR
set -euo pipefail

build_dir="${1:?usage: check_install.sh BUILD_DIR}"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

bin="$prefix/bin"
expected=(blockcaster showsplicer showdoc-format showtool
          lang/de.json lang/en.json lang/fr.json lang/es.json
          de.cfg en.cfg fr.cfg es.cfg
          guide/de.html guide/en.html guide/fr.html guide/es.html)
status=0
for f in "${expected[@]}"; do
    if [[ ! -f "$bin/$f" ]]; then
        echo "missing from the installation: bin/$f"
        status=1
    fi
done
((status == 0)) || exit 1
echo "layout ok: $(cd "$bin" && find . -type f | sort | tr '\n' ' ')"
# The help links open guide/<code>.html beside the programs.
python3 "$(dirname "$0")/check_guide.py" "$bin/guide" || exit 1

# Start each program from another working directory: it must find its files beside itself.
workdir="$(mktemp -d)"
for program in blockcaster showsplicer; do
    rc=0
    (cd "$workdir" && QT_QPA_PLATFORM=offscreen timeout 4 "$bin/$program") \
        >"$workdir/$program.out" 2>"$workdir/$program.err" || rc=$?
    if ((rc != 124)); then
        echo "$program ended early with status $rc"
        cat "$workdir/$program.err"
        status=1
    else
        echo "$program started and ran until stopped"
    fi
done
# showtool reads both programs' English texts beside itself: a dry run from elsewhere prints them.
printf '{"show": {"patternCue": [{"params": {"dimmer": 1}}]}}' >"$workdir/show.json"
if out=$(cd "$workdir" && "$bin/showtool" propagate --source show.json --cue 1 --from 1 --to 2 \
        --dry-run show.json 2>&1) &&
    [[ $out == *"Would change: show.json (cues: 1, at show.patternCue)"* ]]; then
    echo "showtool found its texts"
else
    echo "showtool failed: $out"
    status=1
fi
rm -rf "$workdir"
if [[ -e "$bin/config.cfg" ]]; then
    echo "a program wrote config.cfg at start-up without a language change"
    status=1
fi
exit "$status"
