#!/usr/bin/env bash
# Builds the Debian package from a clean build, lists it and runs lintian on it.
#   scripts/package.sh            -> build/package/quorvex_<version>_<arch>.deb
# Install it with: sudo apt install ./build/package/quorvex_*.deb
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/package"
JOBS="${QX_JOBS:-$(nproc)}"

rm -rf "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEX_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build "$BUILD" -j "$JOBS" --target quorvex Fennup quorvex_docs
(cd "$BUILD" && cpack -G DEB)
DEB="$(ls "$BUILD"/quorvex_*.deb)"
dpkg-deb --info "$DEB"
dpkg-deb -c "$DEB"
# Errors fail the package; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$DEB"
echo "$DEB"
