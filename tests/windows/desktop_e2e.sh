#!/usr/bin/env bash
# The real desktop program from its program folder, under Wine on the X display: started
# with the sample report (in a folder whose name is not ASCII) on its command line, its main
# window shows the five reports, and the settings file beside the program remembers the
# report's folder. The picture of the window is kept as SCREENSHOT.
# Usage: desktop_e2e.sh WINE PROGRAM_FOLDER SAMPLE_REPORT SCREENSHOT
set -uo pipefail
wine=$1 folder=$2 sample=$3 screenshot=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
. "$(dirname "$0")/desktop_run.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X display (scripts/test-windows starts one)"; exit 1; }

# The test display has no window manager: Wine draws the window's frame and caption itself,
# as Windows does, so that the picture shows them.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
  fail "cannot have Wine draw the window frame"

mkdir -p "$work/Berichte-Ωμέγα"
cp "$sample" "$work/Berichte-Ωμέγα/QORVA_SAMPLE.txt"
ini=$folder/Zizuvozuv.INI
rm -f "$ini"
run_desktop "$folder/qorva-encryptor.exe" "$work/Berichte-Ωμέγα/QORVA_SAMPLE.txt"
[ -s "$work/state.txt.png" ] && cp "$work/state.txt.png" "$screenshot"

# The folder goes through the ANSI code page into the file, as the program writes it.
grep -a -q $'^\\[Paths\\]\r$' "$ini" && grep -a -q '^InitialDir=Z:\\.*\\Berichte-' "$ini" ||
  { fail "the settings file beside the program does not remember the folder"; cat "$ini"; }
rm -f "$ini"
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "the program showed the sample's five reports"
