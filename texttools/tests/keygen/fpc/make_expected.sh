#!/usr/bin/env bash
# Produces keygen_words.out, the expected result of keygen_words.pas, with Free Pascal in Delphi mode
# and the KEYGENLIST unit beside it. Run by hand when the script or the unit changes (CI has no fpc);
# the test hands the program's script host the same inputs as KEYGENLIST.pas.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here"/keygen_words.pas "$here"/KEYGENLIST.pas "$work"/
cd "$work"
fpc -Mdelphi -O1 keygen_words.pas > build.log 2>&1 || { cat build.log; exit 1; }
./keygen_words > "$here/keygen_words.out"
echo "expected output written"
