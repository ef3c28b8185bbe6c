#!/usr/bin/env bash
# Takes the screenshots docs/options-dialog-zh.png and docs/options-dialog-ja.png:
# the Options dialog of the Windows build under wine on a virtual X display,
# once in a Chinese setting (ANSI code page 936) and once in a Japanese one
# (code page 932, with the host option -L JP on the command line), each
# cropped to the dialog.
#
#   tools/dialog_screenshots.sh [WINDOWS_BUILD_DIR]    (default: build/windows)
#
# Needs wine64, xvfb-run, xwd (x11-apps), ImageMagick and fonts-wqy-microhei.
# The dialog is shown by the Windows test program's hold-for-screenshot case,
# which prints the dialog's screen rectangle once it is up.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=${1:-build/windows}
exe=$build/tests/test_win.exe
if [ ! -f "$exe" ]; then
  if [ $# -gt 0 ]; then
    echo "no $exe: build the windows preset there first" >&2
    exit 1
  fi
  cmake --preset windows
  cmake --build --preset windows
fi

# A wine prefix of its own: changing the locale needs a fresh wineserver.
prefix=${TMPDIR:-/tmp}/lunsen-wineprefix-screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs

shot() {  # shot NAME LOCALE [EXTRA ARGS...]
  local name=$1 locale=$2
  shift 2
  local log=$work/$name.log full=$work/$name-screen.png
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  LUNSEN_WINEPREFIX=$prefix LC_ALL=$locale LOG=$log FULL=$full \
    xvfb-run -a -s "-screen 0 800x600x24" bash -c '
      "$@" >"$LOG" 2>&1 &
      program=$!
      for _ in $(seq 300); do
        grep -q "^dialog-rect" "$LOG" && break
        sleep 0.1
      done
      sleep 1  # let the texts paint
      xwd -root -silent | convert xwd:- "$FULL"
      wait "$program"
      WINEPREFIX=$LUNSEN_WINEPREFIX /usr/lib/wine/wineserver -w
    ' _ "$root/cmake/wine-run.sh" "$exe" \
      --gtest_filter=WinDialog.DISABLED_HoldForScreenshot --gtest_also_run_disabled_tests "$@"
  local rect
  rect=$(grep "^dialog-rect" "$log" | tr -d '\r') || {
    echo "the dialog did not show ($name):" >&2
    cat "$log" >&2
    exit 1
  }
  read -r _ left top right bottom <<<"$rect"
  convert "$full" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "docs/options-dialog-$name.png"
  echo "docs/options-dialog-$name.png ($locale${*:+, $*})"
}

shot zh zh_CN.UTF-8
shot ja ja_JP.UTF-8 -L JP
