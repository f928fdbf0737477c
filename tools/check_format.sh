#!/usr/bin/env bash
# Checks that the C++ sources tracked by git are formatted as .clang-format says, and names each
# file that isn't. Installs clang-format (Debian package clang-format) when it is missing.
#
#   bash tools/check_format.sh          check every tracked *.cpp and *.h
#   bash tools/check_format.sh FILE...  check only these files
#
# To format a file: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null 2>&1 || bash tools/install_missing.sh clang-format

files=()
if (($# > 0)); then
    files=("$@")
else
    while IFS= read -r -d '' file; do
        files+=("$file")
    done < <(git ls-files -z -- '*.cpp' '*.h')
fi

unformatted=()
for file in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
    fi
done

if ((${#unformatted[@]} > 0)); then
    echo "Not formatted as .clang-format says (fix with clang-format -i FILE):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "All ${#files[@]} C++ files are formatted ($(clang-format --version))."
