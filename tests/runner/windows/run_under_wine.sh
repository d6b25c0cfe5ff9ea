#!/bin/sh
# Runs the probe of the Windows runner under wine on a virtual X display: every
# test at 96 DPI, then the window's placement again once LogPixels is 144. The wine
# prefix is made for this run in a temporary folder and removed after it.
# Exits with 77 (skipped) where wine, xvfb-run or the cross build is missing.
set -eu
program_folder="$1"
skip() {
  echo "skipped: $1"
  exit 77
}
command -v wine >/dev/null || skip "wine is not installed (scripts/setup installs it)"
command -v xvfb-run >/dev/null || skip "xvfb-run is not installed (package xvfb)"
[ -f "$program_folder/windows_probe.exe" ] ||
  skip "the Windows runner is not built: x86_64-w64-mingw32-g++-posix (package g++-mingw-w64-x86-64-posix) was missing when the build was configured"

prefix="$(mktemp -d)"
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
# No Mono, Gecko or desktop menu entries: the prefix needs none of them.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
cd "$program_folder"
# The screen is larger than the window at 144 DPI, which Windows would shrink to fit.
xvfb-run -a -s "-screen 0 3000x2000x24" sh -euc '
  wine wineboot -i >/dev/null 2>&1
  wine windows_probe.exe --gtest_brief=1
  wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
  # A copy left ending by the run before would take the next start over as the
  # running copy: a new wine server begins with none.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  BREVANTO_PROBE_DPI=144 wine windows_probe.exe --gtest_brief=1 --gtest_filter="Program.StartsHidden*"
'
# A laptop screen smaller than the window (still at 144 DPI): it is shrunk into
# the work area. A new wine server reads the new screen.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
xvfb-run -a -s "-screen 0 1366x768x24" sh -euc '
  BREVANTO_PROBE_DPI=144 BREVANTO_PROBE_SMALL_SCREEN=1 wine windows_probe.exe --gtest_brief=1 --gtest_filter="Program.StartsHidden*"
'
