#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvex.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
qx_install_packages
QX_TARGET=quorvex qx_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$ROOT/build/release/app/quorvex" "$@"
