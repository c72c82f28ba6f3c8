#!/usr/bin/env bash
# Makes the pictures of the README (docs/screenshots/): the main window and two service windows in both
# languages, light and dark, on the walk's 1600x1000 offscreen screen.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
QX_TARGET=shell_windows_walk_tests qx_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
mkdir -p "$ROOT/docs/screenshots"
QT_QPA_PLATFORM="offscreen:configfile=$ROOT/shell/tests/walk/data/screen.json" \
QX_WALK_SHOTS="$ROOT/docs/screenshots" \
  "$ROOT/build/release/shell/ui/shell_windows_walk_tests" --gtest_filter='WindowsWalk.ScreenshotsForTheReadme'
ls -l "$ROOT/docs/screenshots"
