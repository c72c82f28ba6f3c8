#!/usr/bin/env bash
# Builds the Debian package from a clean build, lists it and runs lintian on it.
#   scripts/package.sh            -> build/package/quorvex_<version>_<arch>.deb
# Install it with: sudo apt install ./build/package/quorvex_*.deb
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/package"
JOBS="${QX_JOBS:-$(nproc)}"

# Debian's own build flags, as its packages are built: -O2, fortified functions, the stack protector, read-only
# relocations bound at start (relro, -z now). CMake takes CPPFLAGS from neither variable, so they go with the
# compile flags. Debug information is left out: the package's binaries are stripped (a quarter of the
# compile time).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
no_debug_info() { sed -E 's/(^| )-g( |$)/ /'; }
CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
export CFLAGS="$(dpkg-buildflags --get CFLAGS | no_debug_info) $CPPFLAGS"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS | no_debug_info) $CPPFLAGS"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

# The system's default compiler (g++ on Debian), unlike the test builds, which take clang for speed.
rm -rf "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEX_BENCH=OFF \
  -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build "$BUILD" -j "$JOBS" --target quorvex Fennup quorvex_docs
(cd "$BUILD" && cpack -G DEB)
DEB="$(ls "$BUILD"/quorvex_*.deb)"
dpkg-deb --info "$DEB"
dpkg-deb -c "$DEB"
# Errors fail the package; warnings are shown. Hardening notes fail it too: the flags above must reach every
# binary.
lintian --fail-on error --display-info --tag-display-limit 0 "$DEB" | tee "$BUILD/lintian.txt"
if grep -E '^[EWI]: .*hardening' "$BUILD/lintian.txt"; then
  echo "lintian: a binary is built without Debian's hardening flags" >&2
  exit 1
fi
echo "$DEB"
