#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   QX_SANITIZE=0   skips the AddressSanitizer + UndefinedBehaviorSanitizer build and its fuzz runs
#   QX_SAN_UI=0     leaves the windows out of the ASan+UBSan build (by default it builds and runs them offscreen)
#   QX_TSAN=0       skips the ThreadSanitizer build and its run of the suites (tests that start child programs
#                   step aside there); the windows are not built in it
#   QX_TSAN_LABELS  the suites the TSan run takes, as a ctest label pattern ('.' for every suite; the default
#                   names every subsystem's suite)
#   QX_FUZZ_SECONDS how long each fuzzer runs (by default its own time, 15-20 s; CI gives each 2 s, a change
#                   to a parser deserves a longer search)
#   QX_PACKAGE=0    skips building the Debian package with the default compiler and checking it
#   QX_BENCH=0      leaves the benchmarks out of the release build (CI builds them nowhere; they are run by hand)
#   QX_STRESS=1     runs the suites many at a time and each test up to three times, stopping a test at its
#                   first failure: a test that passes only on a quiet machine shows up here
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
qx_phase install qx_install_packages

# Every suite runs twice as many test programs as processors: about half of a program's time is spent
# waiting for its local peers, child programs and timers, which the other one fills.
CTEST_RUN=(-j "$((2 * $(nproc)))")
SAN_RUN=("${CTEST_RUN[@]}")
FUZZ_RUN=()
# A test program's bound catches a hang, not a slow machine.
RELEASE_TIMEOUT=600
SAN_TIMEOUT=900
if [ "${QX_STRESS:-0}" = "1" ]; then
  CTEST_RUN=(-j "$((4 * $(nproc)))" --repeat until-fail:3)
  SAN_RUN=("${CTEST_RUN[@]}")
  FUZZ_RUN=(-LE fuzz) # the fuzzers run for a set time whatever the load: once in the normal run is enough
  # Twice the programs at once on a machine whose every core may be taken by something else: the heaviest
  # sanitizer programs (5-8 minutes in the normal run) take three times as long.
  RELEASE_TIMEOUT=1800
  SAN_TIMEOUT=2700
fi

# qx_ctest <build dir> <ctest options...>
qx_ctest() {
  local dir="$1"; shift
  (cd "$dir" && ctest --output-on-failure "$@")
}

BENCH=ON
if [ "${QX_BENCH:-1}" = "0" ]; then BENCH=OFF; fi
qx_phase release-build qx_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_BENCH=$BENCH
qx_phase release-tests qx_ctest "$ROOT/build/release" "${CTEST_RUN[@]}" --timeout "$RELEASE_TIMEOUT"

PACKAGE_PID=""
if [ "${QX_PACKAGE:-1}" = "1" ]; then
  # The package as a user gets it: built with the system's default compiler and Debian's flags, passed by
  # lintian, unpacked and started on a fresh data folder until its main window is up and closes cleanly.
  # Its build (a tree of its own) runs at the lowest priority beside what follows: the test runs leave the
  # processors about half idle while their programs wait for peers and timers, and the builds at normal
  # priority leave it next to nothing. Its output is shown when it has ended. Started as a job of its own
  # (a process group) so that a failing run stops it too.
  mkdir -p "$ROOT/build"
  set -m
  (qx_phase package nice -n 19 bash "$ROOT/scripts/package.sh") </dev/null >"$ROOT/build/package.log" 2>&1 &
  PACKAGE_PID=$!
  set +m
  trap '[ -z "$PACKAGE_PID" ] || kill -- -"$PACKAGE_PID" 2>/dev/null || true' EXIT
fi

if [ "${QX_SANITIZE:-1}" = "1" ]; then
  # Sanitizers and libFuzzer need clang. Reports inside Qt's own uninstrumented code are suppressed, each with
  # its reason, in cmake/lsan.supp.
  SAN_UI=ON
  if [ "${QX_SAN_UI:-1}" = "0" ]; then SAN_UI=OFF; fi
  qx_phase asan-build qx_build "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug \
    -DQUORVEX_SANITIZE=ON -DQUORVEX_FUZZ=ON -DQUORVEX_FUZZ_SECONDS="${QX_FUZZ_SECONDS:-}" -DQUORVEX_UI=$SAN_UI \
    -DQUORVEX_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS="suppressions=$ROOT/cmake/lsan.supp" \
    qx_phase asan-tests qx_ctest "$ROOT/build/asan" "${SAN_RUN[@]}" "${FUZZ_RUN[@]}" --timeout "$SAN_TIMEOUT"
fi

if [ "${QX_TSAN:-1}" = "1" ]; then
  qx_phase tsan-build qx_build "$ROOT/build/tsan" -DCMAKE_BUILD_TYPE=Debug \
    -DQUORVEX_TSAN=ON -DQUORVEX_UI=OFF -DQUORVEX_BENCH=OFF
  qx_phase tsan-tests qx_ctest "$ROOT/build/tsan" "${SAN_RUN[@]}" \
    -L "${QX_TSAN_LABELS:-^(foundation|settings|web|script|shell|sitemonitor|positions|sitemap|audits|texttools)\$}" -LE fuzz --timeout "$SAN_TIMEOUT"
fi

if [ -n "$PACKAGE_PID" ]; then
  # What is left of it now has the processors to itself, or shares them fairly with whatever else runs on the
  # machine (raising a priority back needs root: otherwise it keeps the lowest).
  renice -n 0 -g "$PACKAGE_PID" >/dev/null 2>&1 || true
  t0=$SECONDS package_rc=0
  wait "$PACKAGE_PID" || package_rc=$?
  PACKAGE_PID=""
  echo "phase: package-wait $((SECONDS - t0)) s"
  cat "$ROOT/build/package.log"
  if [ "$package_rc" != "0" ]; then
    echo "The Debian package failed to build or to pass lintian (build/package.log)" >&2
    exit "$package_rc"
  fi
  qx_phase package-check /usr/bin/python3 "$ROOT/scripts/package_check.py" "$ROOT"/build/package/quorvex_*.deb
fi
