#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   QX_SANITIZE=0   skips the AddressSanitizer + UndefinedBehaviorSanitizer build and its fuzz runs
#   QX_TSAN=0       skips the ThreadSanitizer build and its run of the foundation, web, script and shell
#                   suites (the worker base, the fetch flow, the engine and the settings store)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
qx_install_packages

qx_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$ROOT/build/release" && ctest --output-on-failure -j "$(nproc)" --timeout 600)

if [ "${QX_SANITIZE:-1}" = "1" ]; then
  # Sanitizers and libFuzzer need clang; the windows are left out of this build.
  qx_build "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORVEX_SANITIZE=ON -DQUORVEX_FUZZ=ON -DQUORVEX_UI=OFF -DQUORVEX_BENCH=OFF
  (cd "$ROOT/build/asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$(nproc)" --timeout 900)
fi

if [ "${QX_TSAN:-1}" = "1" ]; then
  qx_build "$ROOT/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORVEX_TSAN=ON -DQUORVEX_UI=OFF -DQUORVEX_BENCH=OFF
  (cd "$ROOT/build/tsan" && TSAN_OPTIONS="halt_on_error=1 suppressions=$ROOT/scripts/tsan.supp" \
     ctest --output-on-failure -j "$(nproc)" -L '^(foundation|web|script|shell)$' -LE fuzz --timeout 900)
fi
