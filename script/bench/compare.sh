#!/usr/bin/env bash
# Runs the benchmark programs with the engine (console runner), Lua 5.4 and as native Free Pascal
# programs, best of three user-CPU times each, and prints the engine/Lua and engine/native ratios.
#   script/bench/compare.sh <build dir>     (needs qxscript built there, lua5.4 and fpc)
set -euo pipefail
build="${1:?build directory}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
runner="$build/script/tools/qxscript"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
best() {   # command... -> best user CPU time in seconds of three runs
  python3 - "$@" <<'PY'
import resource, subprocess, sys
best = None
for _ in range(3):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
    t = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before
    best = t if best is None else min(best, t)
print(f"{best:.4f}")
PY
}
printf "%-8s %8s %8s %8s %10s %10s\n" program engine lua native engine/lua engine/native
for p in loops calls strings arrays; do
  cp "$here/programs/$p.pas" "$work/"
  (cd "$work" && fpc -Mdelphi -O2 "$p.pas" > /dev/null)
  e=$(best "$runner" "$here/programs/$p.pas")
  l=$(best lua5.4 "$here/programs/$p.lua")
  n=$(best "$work/$p")
  awk -v p="$p" -v e="$e" -v l="$l" -v n="$n" 'BEGIN {
    printf "%-8s %8.3f %8.3f %8.3f %10.2f %10.1f\n", p, e, l, n, (l > 0 ? e / l : 0), (n > 0 ? e / n : 0) }'
done
