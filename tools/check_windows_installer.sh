#!/usr/bin/env bash
# Tries the Windows installer under wine, as tools/ci_windows.sh calls it (WINEPREFIX and the
# wine settings set there): installs it silently for all users, checks what it installed, where
# the Start menu entries and the uninstall entry are, starts the installed programs (showtool on a
# small folder named "Bühne 2026", showdoc-format on a show there; both windows under a virtual X
# display, each of which must show its German title on a first start, and with --version its
# message box), then uninstalls it silently and checks that the programs are gone and the user's
# settings file is kept.
#   bash tools/check_windows_installer.sh INSTALLER VERSION
set -euo pipefail
installer=$1
version=$2

WINE=$(command -v /usr/lib/wine/wine64 wine64 wine 2>/dev/null | head -n 1)
WINESERVER=$(command -v /usr/lib/wine/wineserver wineserver 2>/dev/null | head -n 1)
drive_c=$WINEPREFIX/drive_c
program_dir="$drive_c/Program Files/Orvanto Show Tools"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvantoShowTools'
user=$("$WINE" cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
settings_dir="$drive_c/users/$user/AppData/Local/Orvanto Show Tools"

fail() {
    echo "installer check: $*" >&2
    exit 1
}
wait_for_wine() { timeout 120 "$WINESERVER" -w || true; }

# A first start: no settings anywhere.
rm -rf "$settings_dir" "$program_dir"

printf '%s: %s bytes\n' "$(basename "$installer")" "$(stat -c %s "$installer")"
timeout 300 "$WINE" "$installer" /S </dev/null || fail "the installer failed"
wait_for_wine

for file in blockcaster.exe showsplicer.exe showtool.exe showdoc-format.exe uninstall.exe \
    Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
    platforms/qwindows.dll styles/qwindowsvistastyle.dll \
    translations/qtbase_de.qm translations/qtbase_fr.qm translations/qtbase_es.qm \
    lang/de.json lang/en.json lang/fr.json lang/es.json de.cfg en.cfg fr.cfg es.cfg \
    guide/de.html guide/en.html guide/fr.html guide/es.html \
    licenses/Qt/LGPL-3.0-only.txt licenses/Qt/SOURCE.txt; do
    [[ -f "$program_dir/$file" ]] || fail "not installed: $file"
done
for file in Qt6Test.dll platforms/qoffscreen.dll; do
    [[ ! -e "$program_dir/$file" ]] || fail "installed, but only the tests need it: $file"
done
echo "installed into C:\\Program Files\\Orvanto Show Tools"

# The Start menu entries, named as the windows' titles (the installer's language follows the
# system's, English here), and no file type claimed.
for program in blockcaster showsplicer; do
    compgen -G "$start_menu/$program – *.lnk" >/dev/null || fail "no Start menu entry for $program"
done
ls "$start_menu" | grep -E '^(blockcaster|showsplicer) – ' | sed 's/^/Start menu: /'
entry=$("$WINE" reg query "$key" 2>/dev/null | tr -d '\r')
for value in "DisplayName.*Orvanto Show Tools" "DisplayVersion.*$version" \
    "Publisher.*Orvanto Show Tools team" "UninstallString.*uninstall.exe"; do
    grep -Eq "$value" <<<"$entry" || fail "uninstall entry lacks $value"
done
echo "uninstall entry: version $version, publisher Orvanto Show Tools team"
if "$WINE" reg query 'HKLM\Software\Classes' /s 2>/dev/null | grep -qi 'Orvanto Show Tools'; then
    fail "a file type names the programs"
fi

# showtool from the installation, on a small folder with a name outside ASCII.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Bühne 2026"
printf '{"show": {"name": "Tour", "patternCue": [{"name": "a"}, {"name": "b"}]}}\n' \
    >"$work/Bühne 2026/tour.json"
out=$(cd "$work" && timeout 60 "$WINE" "$program_dir/showtool.exe" cues "Bühne 2026" </dev/null |
    tr -d '\r') || fail "showtool cues failed: $out"
grep -q "tour.json" <<<"$out" || fail "showtool cues named no file: $out"
echo "showtool cues: $out"
(cd "$work" && timeout 60 "$WINE" "$program_dir/showdoc-format.exe" "Bühne 2026\tour.json" \
    "Bühne 2026\formatted.json" </dev/null >/dev/null) || fail "showdoc-format failed"
[[ -s "$work/Bühne 2026/formatted.json" ]] || fail "showdoc-format wrote nothing"
echo "showdoc-format: wrote Bühne 2026\formatted.json"

# Both windows on a virtual display: each is up within its time with a window of the title given
# (xwininfo lists it as "TITLE": ...).
check_window() {
    local program=$1 title=$2
    # A wine session started without a display would keep its display-less desktop: end it.
    "$WINESERVER" -k >/dev/null 2>&1 || true
    wait_for_wine
    xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
        "$1" "$2" "${@:5}" </dev/null >/dev/null 2>&1 &
        for _ in $(seq 60); do
            sleep 1
            if xwininfo -root -tree 2>/dev/null | grep -qF "\"$3\":"; then
                echo "window: $3"
                "$4" -k
                exit 0
            fi
        done
        "$4" -k
        exit 1' _ "$WINE" "$program_dir/$program.exe" "$title" "$WINESERVER" "${@:3}" 2>/dev/null ||
        fail "$program ${*:3} showed no window titled \"$title\""
}
# A first start, in German; --version answers in a message box titled with the program's name.
check_window blockcaster "blockcaster – einen Gruppenblock in viele Shows übertragen"
check_window showsplicer "showsplicer – Cues in eine andere Show übernehmen"
check_window blockcaster blockcaster --version
check_window showsplicer showsplicer --version

# The user's settings and a show beside the programs' folder survive the uninstall.
mkdir -p "$settings_dir"
printf 'language=fr\r\n' >"$settings_dir/config.cfg"
timeout 300 "$WINE" "$program_dir/uninstall.exe" /S </dev/null || fail "the uninstaller failed"
wait_for_wine
for file in blockcaster.exe showsplicer.exe showtool.exe Qt6Core.dll uninstall.exe guide/de.html; do
    [[ ! -e "$program_dir/$file" ]] || fail "left after uninstalling: $file"
done
[[ ! -e "$program_dir" ]] || fail "the program folder is left: $(find "$program_dir" | head)"
! compgen -G "$start_menu/blockcaster – *.lnk" >/dev/null || fail "Start menu entry left"
! "$WINE" reg query "$key" >/dev/null 2>&1 || fail "uninstall entry left"
[[ $(cat "$settings_dir/config.cfg") == $'language=fr\r' ]] || fail "the settings file is gone"
echo "uninstalled; the user's settings file is kept"
