# Sourced by the desktop tests: runs the real desktop program under Wine on the X display,
# with Windows' own platform plugin, a report named on its command line, and reads back what
# its main window showed (the program's QORVA_WINDOW_STATE_FILE hook writes it, and a
# picture of the window beside it, once the report has loaded, then closes the window).
# Needs: wine, work (a scratch folder), fail.

# Wine reads the command line and the environment in the locale's encoding.
export LC_ALL=C.UTF-8

# run_desktop PROGRAM REPORT: the state lands in $work/state.txt (and .png).
run_desktop() {
  local program=$1 report=$2 status=0
  local report_win state_win
  report_win=$("$wine" winepath -w "$report" 2>/dev/null | tr -d '\r')
  state_win=$("$wine" winepath -w "$work/state.txt" 2>/dev/null | tr -d '\r')
  rm -f "$work/state.txt" "$work/state.txt.png"
  env -u QT_QPA_PLATFORM QORVA_WINDOW_STATE_FILE="$state_win" \
    timeout 300 "$wine" "$program" "$report_win" </dev/null >"$work/program.out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { fail "$program ended with status $status"; cat "$work/program.out"; }
  if [ ! -s "$work/state.txt" ]; then
    fail "$program wrote no window state"
    return
  fi
  echo "--- what the window showed:"
  cat "$work/state.txt"
  grep -q "^source	$(printf '%s' "$report_win" | sed 's/[\\.]/\\&/g')\$" "$work/state.txt" ||
    fail "the window does not name $report_win as its report"
  local reports
  reports=$(grep -c '^report	' "$work/state.txt" || true)
  [ "$reports" -eq 5 ] || fail "the window shows $reports reports, not the sample's five"
  grep -q '^creator	.\+' "$work/state.txt" || fail "the window shows no creator"
  [ "$(head -c 8 "$work/state.txt.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "no picture of the window"
}
