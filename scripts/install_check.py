#!/usr/bin/env python3
"""Installs the build into a staging prefix and checks the installed program the way a user meets it.

The installed quorvex starts offscreen on a fresh data folder for a passive run, seeds that folder from
the installed share tree and ends with 0; the desktop entry and the AppStream data pass their validators.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def run(cmd, **kw):
    print('+', ' '.join(cmd), flush=True)
    return subprocess.run(cmd, **kw)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--build', required=True, help='the configured and built build folder')
    ap.add_argument('--app-id', required=True)
    args = ap.parse_args()

    failures = []
    with tempfile.TemporaryDirectory(prefix='qx-install-') as tmp:
        prefix = os.path.join(tmp, 'usr')
        if run(['cmake', '--install', args.build, '--prefix', prefix]).returncode != 0:
            print('FAIL: cmake --install')
            return 1

        share = os.path.join(prefix, 'share')
        expected = [
            'bin/quorvex',
            'lib/quorvex/Fennup',
            'share/quorvex/projects/list',
            f'share/applications/{args.app_id}.desktop',
            f'share/metainfo/{args.app_id}.metainfo.xml',
            f'share/icons/hicolor/scalable/apps/{args.app_id}.svg',
            f'share/icons/hicolor/48x48/apps/{args.app_id}.png',
            f'share/icons/hicolor/256x256/apps/{args.app_id}.png',
            'share/man/man1/quorvex.1.gz',
        ]
        for rel in expected:
            if not os.path.exists(os.path.join(prefix, rel)):
                failures.append(f'not installed: {rel}')

        # The menu entry starts the program by its Exec line's name, found on PATH.
        desktop = os.path.join(share, 'applications', f'{args.app_id}.desktop')
        exec_line = next((l.split('=', 1)[1].split()[0] for l in open(desktop, encoding='utf-8')
                          if l.startswith('Exec=')), '')
        env = dict(os.environ)
        env['PATH'] = os.path.join(prefix, 'bin') + os.pathsep + env.get('PATH', '')
        program = shutil.which(exec_line, path=env['PATH'])
        if program != os.path.join(prefix, 'bin', 'quorvex'):
            failures.append(f'the Exec line {exec_line!r} does not start the installed program ({program})')

        home = os.path.join(tmp, 'home')
        runtime = os.path.join(tmp, 'runtime')
        os.makedirs(runtime, mode=0o700)
        env.update(QUORVEX_HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM='offscreen',
                   HOME=os.path.join(tmp, 'userhome'))
        os.makedirs(env['HOME'])
        try:
            started = run([program or os.path.join(prefix, 'bin', 'quorvex'), 'run:passivemode'],
                          env=env, cwd=tmp, timeout=300)
            if started.returncode != 0:
                failures.append(f'the passive start ended with {started.returncode}')
        except subprocess.TimeoutExpired:
            failures.append('the passive start did not end')
        shipped = os.path.join(share, 'quorvex', 'projects')
        for rel in sorted(os.listdir(shipped)):
            if not os.path.exists(os.path.join(home, 'projects', rel)):
                failures.append(f'the data folder was not seeded with projects/{rel}')

        if run(['desktop-file-validate', desktop]).returncode != 0:
            failures.append('desktop-file-validate')
        metainfo = os.path.join(share, 'metainfo', f'{args.app_id}.metainfo.xml')
        if run(['appstreamcli', 'validate', '--no-net', metainfo]).returncode != 0:
            failures.append('appstreamcli validate')

    for f in failures:
        print('FAIL:', f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
