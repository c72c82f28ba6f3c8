#!/usr/bin/env bash
# Times .ci/run as a small CI machine meets it: a clean clone of the committed HEAD, two cores
# (taskset -c 0,1), no compiler cache. Prints the time of each phase and the whole run.
#   QX_CI_CORES=0-7   other cores            QX_CI_CACHE=1   keep ccache on (a warm-cache figure)
#   QX_CI_KEEP=1      keep the clone's build trees (by default only the log stays: three build trees take
#                     gigabytes, and a full disk makes the next build fail with bus errors in the linker)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORES="${QX_CI_CORES:-0,1}"
WORK="$(mktemp -d /tmp/qx-ci-time.XXXXXX)"
git clone -q "$ROOT" "$WORK/quorvex"
LOG="$WORK/ci.log"
if [ "${QX_CI_KEEP:-0}" != "1" ]; then trap 'rm -rf "$WORK/quorvex"' EXIT; fi
echo "Clone in $WORK/quorvex, log in $LOG, cores $CORES"
export CI=true
if [ "${QX_CI_CACHE:-0}" != "1" ]; then export CCACHE_DISABLE=1; fi
start=$SECONDS
set +e
(cd "$WORK/quorvex" && taskset -c "$CORES" bash .ci/run) >"$LOG" 2>&1 </dev/null
rc=$?
set -e
total=$((SECONDS - start))
echo "commit $(git -C "$WORK/quorvex" rev-parse --short HEAD), cores $CORES, exit $rc"
grep -E '^phase: ' "$LOG" | awk '{printf "  %-14s %6d s  (%5.1f min)\n", $2, $3, $3 / 60}'
grep -E 'tests passed|tests failed' "$LOG" | sed 's/^/  /' || true
awk -v t="$total" 'BEGIN { printf "  %-14s %6d s  (%5.1f min)\n", "total", t, t / 60 }'
exit $rc
