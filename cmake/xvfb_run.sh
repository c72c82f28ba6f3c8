#!/bin/sh
# Runs a command on an X display of its own: Xvfb picks a free display number itself and says which
# (-displayfd), so test programs started at the same moment never get the same display, as they can with
# xvfb-run -a, where the loser's client then meets the other's server ("Authorization required").
#   xvfb_run.sh "<Xvfb arguments>" command [arguments...]
set -u
server_args="$1"
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/qx-xvfb.XXXXXX") || exit 1
# shellcheck disable=SC2086 # the server's arguments are words
Xvfb -displayfd 3 $server_args 3>"$dir/display" 2>"$dir/server.log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# The number is written once the server listens; a server that ended without one failed to start.
while [ ! -s "$dir/display" ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
"$@"
