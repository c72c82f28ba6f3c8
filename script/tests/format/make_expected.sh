#!/usr/bin/env bash
# Writes cases.out from Free Pascal in Delphi mode (CI has no fpc). Run by hand after changing cases.pas,
# then re-apply the deliberate differences listed in README.md.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/cases.pas" "$work/"
cd "$work"
fpc -Mdelphi -O1 cases.pas > fpc.log 2>&1 || { cat fpc.log; exit 1; }
./cases > "$here/cases.out"
echo "cases.out written"
