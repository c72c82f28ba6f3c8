#!/usr/bin/env bash
# Makes the pictures of the README (docs/screenshots/): the main window and two service windows in both
# languages, light and dark, drawn on a real X display (Xvfb at 1600x1000, the xcb platform, no desktop
# icon theme) as a user's desktop draws them: the offscreen platform finds no icon theme at all.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
QX_TARGET=shell_windows_walk_tests qx_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
mkdir -p "$ROOT/docs/screenshots"
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u KDE_SESSION_VERSION \
  QT_QPA_PLATFORM=xcb QX_WALK_SHOTS="$ROOT/docs/screenshots" \
  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  "$ROOT/build/release/shell/ui/shell_windows_walk_tests" --gtest_filter='WindowsWalk.ScreenshotsForTheReadme'
ls -l "$ROOT/docs/screenshots"
