#!/usr/bin/env bash
# The holders' installer under Wine, in a Wine prefix of its own: a silent install puts the
# program, its DLLs and plugins into Program Files with a Start-menu shortcut, and the
# installed program shows the sample report's five reports; a newer MSI (the same one
# remade with a higher version) replaces it rather than installing beside it; a silent
# uninstall leaves no program file behind. The settings file the program writes beside
# itself is the user's, not an installed file: it outlives an upgrade and the uninstall.
# Usage: msi.sh WINE MSI WXS PROGRAM_FOLDER SAMPLE_REPORT
set -uo pipefail
wine=$1 msi=$2 wxs=$3 folder=$4 sample=$5
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
. "$(dirname "$0")/desktop_run.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X display (scripts/test-windows starts one)"; exit 1; }

"$wine" wineboot --init >/dev/null 2>&1
wineserver -w
"$wine" cmd /c exit >/dev/null 2>&1 </dev/null
installed="$WINEPREFIX/drive_c/Program Files/QORVA"
products() {
  "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    grep -c 'DisplayName.*QORVA File Encryption Utility' || true
}
msiexec() { "$wine" msiexec "$@" </dev/null >/dev/null 2>&1; }

msiexec /i "$("$wine" winepath -w "$msi" | tr -d '\r')" /qn || fail "the silent install failed"
for f in qorva-encryptor.exe qorva.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6PrintSupport.dll \
  Qt6Concurrent.dll libstdc++-6.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
  [ -f "$installed/$f" ] || fail "$f is not installed"
done
[ -f "$installed/qorva-open.exe" ] && fail "the administrator's qorva-open.exe is installed"
find "$WINEPREFIX/drive_c" -name 'QORVA File Encryption Utility.lnk' | grep -q 'Start Menu' ||
  fail "no Start-menu shortcut"
[ "$(products)" -eq 1 ] || fail "$(products) installed products, not one"

cp "$sample" "$work/QORVA_SAMPLE.txt"
run_desktop "$installed/qorva-encryptor.exe" "$work/QORVA_SAMPLE.txt"
settings="$installed/Zizuvozuv.INI"
grep -q '^InitialDir=' "$settings" 2>/dev/null || fail "the program did not remember the report's folder"

# A newer version replaces the installed one.
newer=$work/newer.msi
sed 's/ Version="\([0-9]*\)\.\([0-9]*\)\.\([0-9]*\)/ Version="\1.\2.9\3/' "$wxs" >"$work/newer.wxs"
(cd "$folder" && wixl -a x64 -o "$newer" "$work/newer.wxs") || fail "cannot make a newer MSI"
msiexec /i "$("$wine" winepath -w "$newer" | tr -d '\r')" /qn || fail "the silent install of the newer MSI failed"
[ "$(products)" -eq 1 ] || fail "after the upgrade: $(products) installed products, not one"
[ -f "$installed/qorva-encryptor.exe" ] || fail "the upgrade left no program"
grep -q '^InitialDir=' "$settings" 2>/dev/null || fail "the upgrade lost the program's settings"

msiexec /x "$("$wine" winepath -w "$newer" | tr -d '\r')" /qn || fail "the silent uninstall failed"
left=$(find "$installed" -type f ! -path "$settings" 2>/dev/null)
[ -z "$left" ] || fail "the uninstall left: $left"
[ "$(products)" -eq 0 ] || fail "the product is still registered after the uninstall"
find "$WINEPREFIX/drive_c" -name 'QORVA File Encryption Utility.lnk' | grep -q . &&
  fail "the Start-menu shortcut is still there"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "installed, ran, upgraded and uninstalled cleanly"
