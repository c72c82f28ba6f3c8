#!/usr/bin/env python3
"""Every program string of the sources has its English text in the shipped language file.

Program strings are declared with QX_PROGRAM_STRING(key, u"..."); the shipped English file
projects/list/language.en.bin holds them in its [Const_List] section as key=text.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DECL = re.compile(r'QX_PROGRAM_STRING\(\s*([A-Za-z0-9_]+)\s*,')


def main():
    files = subprocess.run(['git', 'ls-files', '--cached', '--others', '--exclude-standard', '*.cpp'],
                           cwd=ROOT, capture_output=True, text=True, check=True).stdout.split()
    keys = {}
    for f in files:
        path = os.path.join(ROOT, f)
        if not os.path.exists(path):
            continue
        with open(path, encoding='utf-8') as fh:
            for m in DECL.finditer(fh.read()):
                keys.setdefault(m.group(1), f)
    english = set()
    section = None
    with open(os.path.join(ROOT, 'projects/list/language.en.bin'), encoding='utf-8') as fh:
        for line in fh:
            line = line.strip()
            if line.startswith('['):
                section = line
            elif section == '[Const_List]' and '=' in line:
                english.add(line.split('=', 1)[0].strip().lower())
    missing = sorted(k for k in keys if k.lower() not in english)
    for k in missing:
        print(f'{keys[k]}: program string {k} has no English text in projects/list/language.en.bin')
    print(f'{len(keys) - len(missing)} passed, {len(missing)} failed')
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
