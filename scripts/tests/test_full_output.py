#!/usr/bin/env python3
"""A console driver whose output cannot be written does not end as a success.

    test_full_output.py TOOL [ARG...]

Runs TOOL ARG... twice, each time on a fresh data root and config folder of its own (the working folder
holds them; an argument may name a file there that the tool makes): with its standard output on a pipe
(it must end with 0 and print something, so the command is one that writes), then on /dev/full (it must
end with a code other than 0 and say on stderr that its output could not be written).
"""
import os
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    command = sys.argv[1:]

    def run(stdout):
        with tempfile.TemporaryDirectory() as root:
            env = dict(os.environ)
            env.update(QUORVEX_HOME=os.path.join(root, 'home'), XDG_CONFIG_HOME=os.path.join(root, 'config'),
                       HOME=root, QT_QPA_PLATFORM='offscreen')
            return subprocess.run(command, env=env, cwd=root, stdout=stdout, stderr=subprocess.PIPE, timeout=600)

    normal = run(subprocess.PIPE)
    if normal.returncode != 0 or not normal.stdout:
        print(f'{command}: expected exit 0 and some output, got {normal.returncode} and '
              f'{len(normal.stdout)} bytes; stderr:\n{normal.stderr.decode(errors="replace")}', file=sys.stderr)
        return 1
    with open('/dev/full', 'wb') as full:
        lost = run(full)
    err = lost.stderr.decode(errors='replace')
    if lost.returncode == 0 or 'the output could not be written' not in err:
        print(f'{command}: with its output on /dev/full it ended with {lost.returncode}; stderr:\n{err}',
              file=sys.stderr)
        return 1
    print(f'{os.path.basename(command[0])}: exit {lost.returncode} with its output lost')
    return 0


if __name__ == '__main__':
    sys.exit(main())
