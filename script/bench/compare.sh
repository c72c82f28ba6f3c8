#!/usr/bin/env bash
# Runs the benchmark programs with the engine (console runner), Lua 5.4 and as native Free Pascal
# programs, and prints the engine/Lua and engine/native ratios of their median times.
#   script/bench/compare.sh <build dir> [runs]   (needs qxscript built there, lua5.4 and fpc; runs: 7)
# Every side is timed the same way: a whole process started from here, its user+system CPU time
# (and its wall time beside it), the three programs taking turns run after run (engine, Lua, native,
# engine, ...), the median of the runs. Each run's output must equal the engine's first one: a program
# that prints something else stops the script. "empty" is the start of a program that does nothing;
# "less start" is the engine/Lua ratio of the times less each side's median "empty" time (the work of
# the program itself; the engine's start is mostly the loading of the Qt libraries it is linked with:
# the last line gives the start of a program linked with QtCore that does nothing, timed the same way).
# On a shared machine pin every side to the same cores and note the load, for example
#   uptime; taskset -c 6,7 script/bench/compare.sh build/release
set -euo pipefail
build="${1:?build directory}"
runs="${2:-7}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
runner="$(cd "$build" && pwd)/script/tools/qxscript"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'program Empty;\nbegin\nend.\n' > "$work/empty.pas"
: > "$work/empty.lua"
for p in loops calls strings arrays; do
  cp "$here/programs/$p.pas" "$here/programs/$p.lua" "$work/"
done
for p in empty loops calls strings arrays; do
  (cd "$work" && fpc -Mdelphi -O2 "$p.pas" > /dev/null)
done
printf '#include <QString>\nint main(int argc, char **argv) { return QString::fromLocal8Bit(argv[0]).isEmpty() && argc > 9; }\n' > "$work/qtstart.cpp"
c++ -std=c++17 -O2 -fPIC "$work/qtstart.cpp" -o "$work/qtstart" $(pkg-config --cflags --libs Qt6Core) 2> /dev/null || true
python3 - "$runner" "$work" "$runs" <<'PY'
import os, resource, statistics, subprocess, sys, time
runner, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def timed(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    out = subprocess.run(cmd, stdout=subprocess.PIPE, check=True).stdout
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall, out

print(f"{'program':8} {'engine':>8} {'lua':>8} {'native':>8} {'engine/lua':>10} {'engine/native':>13}"
      f" {'wall e/l':>9} {'less start':>10}   (median of {runs}, user+system s)")
start = None
for p in ["empty", "loops", "calls", "strings", "arrays"]:
    sides = {"engine": [runner, os.path.join(work, p + ".pas")],
             "lua": ["lua5.4", os.path.join(work, p + ".lua")],
             "native": [os.path.join(work, p)]}
    cpu = {k: [] for k in sides}
    wall = {k: [] for k in sides}
    expected = None
    for _ in range(runs):
        for side, cmd in sides.items():
            c, w, out = timed(cmd)
            if expected is None:
                expected = out
            if out != expected:
                sys.exit(f"{p}: {side} printed {out[:200]!r}, the engine {expected[:200]!r}")
            cpu[side].append(c)
            wall[side].append(w)
    m = {k: statistics.median(v) for k, v in cpu.items()}
    mw = {k: statistics.median(v) for k, v in wall.items()}
    ratio = lambda a, b: a / b if b > 0 else 0.0
    if start is None:
        start = m
    less = ratio(m['engine'] - start['engine'], m['lua'] - start['lua'])
    print(f"{p:8} {m['engine']:8.3f} {m['lua']:8.3f} {m['native']:8.3f} {ratio(m['engine'], m['lua']):10.2f}"
          f" {ratio(m['engine'], m['native']):13.1f} {ratio(mw['engine'], mw['lua']):9.2f}"
          + (f" {less:10.2f}" if m is not start else f" {'-':>10}"))
qt = os.path.join(work, "qtstart")
if os.path.exists(qt):
    times = []
    for _ in range(runs):
        times.append(timed([qt])[0])
        timed([runner, os.path.join(work, "empty.pas")])
    print(f"a program linked with QtCore that does nothing: {statistics.median(times):.3f} s")
PY
