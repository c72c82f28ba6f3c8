#!/usr/bin/python3
"""Checks a built .deb the way a user meets it, without installing it on the machine.

The package is unpacked into a staging root (dpkg -x); its files are where the desktop expects them; the
staged program starts on a fresh data folder under a virtual X server (the X11 plugin and every library
come from the system, as on a user's desktop), answers the first-start language window, shows its main
window, and ends with 0 when that window is closed the way a window manager closes it.

    scripts/package_check.py build/package/quorvex_<version>_<arch>.deb
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display, protocol
from Xlib.error import XError
from Xlib.ext import xtest

APP_ID = 'org.quorvex.Quorvex'
LANGUAGE_TITLE = 'Select Language'
MAIN_TITLE_PREFIX = 'Quorvex'
BOUND = 300  # seconds: only turns a hang into a failure


def run(cmd, **kw):
    print('+', ' '.join(cmd), flush=True)
    return subprocess.run(cmd, **kw)


def start_xvfb(tmp):
    """A private X server; -displayfd picks a free display number and says which."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_fd), '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
                            pass_fds=(write_fd,), cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b''
    with os.fdopen(read_fd, 'rb') as pipe:
        while not number.endswith(b'\n'):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        xvfb.kill()
        raise RuntimeError('Xvfb did not start')
    return xvfb, ':' + number.decode().strip()


def top_windows(dpy):
    """Mapped top-level windows of the program: (window, title)."""
    found = []
    try:
        children = dpy.screen().root.query_tree().children
    except XError:
        return found
    for w in children:
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            title = w.get_full_property(dpy.intern_atom('_NET_WM_NAME'), dpy.intern_atom('UTF8_STRING'))
            name = title.value.decode('utf-8', 'replace') if title else (w.get_wm_name() or '')
            found.append((w, name))
        except XError:
            continue
    return found


def press(dpy, window, keysym_name):
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    dpy.sync()
    code = dpy.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    xtest.fake_input(dpy, X.KeyPress, code)
    xtest.fake_input(dpy, X.KeyRelease, code)
    dpy.sync()


def close_like_a_window_manager(dpy, window):
    protocols = dpy.intern_atom('WM_PROTOCOLS')
    delete = dpy.intern_atom('WM_DELETE_WINDOW')
    event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    dpy.sync()


def check_files(root, failures):
    expected = ['usr/bin/quorvex', 'usr/lib/quorvex/Fennup', 'usr/share/quorvex/projects/list',
                f'usr/share/applications/{APP_ID}.desktop', f'usr/share/metainfo/{APP_ID}.metainfo.xml',
                f'usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg', 'usr/share/man/man1/quorvex.1.gz']
    expected += [f'usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png' for s in (16, 32, 48, 256)]
    for rel in expected:
        if not os.path.exists(os.path.join(root, rel)):
            failures.append(f'not in the package: /{rel}')
    if run(['desktop-file-validate', os.path.join(root, f'usr/share/applications/{APP_ID}.desktop')]).returncode:
        failures.append('desktop-file-validate')
    if run(['appstreamcli', 'validate', '--no-net', os.path.join(root, f'usr/share/metainfo/{APP_ID}.metainfo.xml')]).returncode:
        failures.append('appstreamcli validate')


def check_start(root, tmp, failures):
    xvfb, name = start_xvfb(tmp)
    app = None
    try:
        env = dict(os.environ)
        for key in ('QT_QPA_PLATFORM', 'QUORVEX_HOME', 'XDG_DATA_HOME', 'QT_SCALE_FACTOR'):
            env.pop(key, None)
        home = os.path.join(tmp, 'user')
        runtime = os.path.join(tmp, 'runtime')
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env.update(DISPLAY=name, HOME=home, XDG_RUNTIME_DIR=runtime, LANG='C.UTF-8')
        log = open(os.path.join(tmp, 'quorvex.log'), 'wb')
        app = subprocess.Popen([os.path.join(root, 'usr/bin/quorvex')], env=env, cwd=home, stdout=log, stderr=log)
        dpy = display.Display(name)
        deadline = time.monotonic() + BOUND
        answered = False
        main = None
        while time.monotonic() < deadline and app.poll() is None and main is None:
            for w, title in top_windows(dpy):
                if title == LANGUAGE_TITLE and not answered:
                    press(dpy, w, 'Return')  # the default button: Russian, as a user who only confirms
                    answered = True
                    print('answered the first-start language window', flush=True)
                elif title.startswith(MAIN_TITLE_PREFIX):
                    geometry = w.get_geometry()
                    if geometry.width > 100 and geometry.height > 100:
                        main = w
                        print(f'main window up: "{title}", {geometry.width}x{geometry.height}', flush=True)
            time.sleep(0.2)
        if main is None:
            failures.append('the main window did not come up' if app.poll() is None
                            else f'the program ended with {app.returncode} before its main window came up')
        elif not answered:
            failures.append('no first-start language window on a fresh data folder')
        else:
            data = os.path.join(home, '.local/share/quorvex')
            if not os.path.isdir(os.path.join(data, 'projects', 'list')):
                failures.append(f'the data folder {data} was not seeded from the package')
            close_like_a_window_manager(dpy, main)
            try:
                code = app.wait(BOUND)
                print(f'closed; the program ended with {code}', flush=True)
                if code != 0:
                    failures.append(f'closing the main window ended the program with {code}')
            except subprocess.TimeoutExpired:
                failures.append('closing the main window did not end the program')
        dpy.close()
    finally:
        if app and app.poll() is None:
            app.kill()
            app.wait()
        xvfb.kill()
        xvfb.wait()
        if failures:
            with open(os.path.join(tmp, 'quorvex.log'), 'rb') as f:
                sys.stdout.write(f.read().decode('utf-8', 'replace')[-4000:])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('deb')
    args = ap.parse_args()
    failures = []
    with tempfile.TemporaryDirectory(prefix='qx-package-') as tmp:
        root = os.path.join(tmp, 'root')
        if run(['dpkg-deb', '-x', args.deb, root]).returncode:
            print('FAIL: dpkg-deb -x')
            return 1
        check_files(root, failures)
        check_start(root, tmp, failures)
    for f in failures:
        print('FAIL:', f)
    print('package check:', 'failed' if failures else 'passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
