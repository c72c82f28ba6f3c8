#!/usr/bin/env bash
# Produces the expected output (<name>.out) of every corpus program with Free Pascal in Delphi mode.
# Run by hand when a program is added or changed (CI has no fpc); then re-apply the deliberate
# differences listed in README.md to the .out files they name.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here"/*.pas "$here"/*.inc "$work"/
cd "$work"
for f in [0-9]*.pas; do
  b="${f%.pas}"
  fpc -Mdelphi -O1 "$f" > "$b.log" 2>&1 || { echo "fpc failed on $f"; cat "$b.log"; exit 1; }
  "./$b" > "$here/$b.out"
done
echo "expected outputs written; re-apply the differences of README.md"
