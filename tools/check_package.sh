#!/usr/bin/env bash
# Builds the Debian package (bash tools/dev.sh package), checks it with lintian (errors fail, the
# warnings are listed), installs it with apt-get as a user would, and starts what it installed:
# both programs with --version (headless) and showtool --help. A package that was not installed
# before is removed again afterwards. Needs root (or sudo).
#   bash tools/check_package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
bash tools/install_missing.sh lintian

bash tools/dev.sh package
deb=$(ls build/package/orvanto-show-tools_*.deb)
echo "== lintian $deb"
lintian --fail-on error "$deb"

installed_before=0
if dpkg-query -W -f='${Status}' orvanto-show-tools 2>/dev/null | grep -q "install ok installed"; then
    installed_before=1
fi
echo "== apt-get install ./$deb"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "./$deb"
remove() {
    if ((installed_before == 0)); then
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -q orvanto-show-tools \
            >/dev/null
    fi
}
trap remove EXIT

status=0
for program in blockcaster showsplicer; do
    out=$(QT_QPA_PLATFORM=offscreen "$program" --version) || status=1
    echo "$out"
    [[ $out == "$program "[0-9]* ]] || status=1
done
if out=$(showtool --help) && [[ $out == *propagate* ]]; then
    echo "showtool --help: ok"
else
    echo "showtool --help failed: $out"
    status=1
fi
exit "$status"
