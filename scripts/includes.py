#!/usr/bin/env python3
"""Include lines say where a header lives.

    includes.py check   fails (exit 1) on an include that does not name its path
    includes.py fix     rewrites bare includes of our own headers to their path from the project root

Rules (CONTRIBUTING.md):
  - a header of our own is included by its path from the project root: "foundation/formats/Dbf.h";
    only a header in the including file's own folder may be named bare ("Dbf.h");
  - a header whose name ends in "_p.h" is private to its folder: only files in that folder, and the
    folder's tests (a tests/ folder of the same subsystem), include it.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.c')
INCLUDE = re.compile(r'^(\s*#\s*include\s*)([<"])([^">]+)([">])(.*)$')


def tracked_files():
    out = subprocess.run(['git', 'ls-files', '--cached', '--others', '--exclude-standard'],
                         cwd=ROOT, capture_output=True, text=True, check=True).stdout
    files = [f for f in out.splitlines() if f.endswith(SOURCE_EXT) and os.path.exists(os.path.join(ROOT, f))]
    return sorted(set(files))


def header_index(files):
    index = {}
    for f in files:
        if f.endswith(('.h', '.hpp')):
            index.setdefault(os.path.basename(f), []).append(f)
    return index


def subsystem(path):
    return path.split('/', 1)[0]


def private_allowed(includer, header):
    """A private header (name_p.h) is for its own folder and its subsystem's tests, benches and fuzzers."""
    hdir = os.path.dirname(header)
    idir = os.path.dirname(includer)
    if idir == hdir:
        return True
    parts = idir.split('/')
    return subsystem(includer) == subsystem(header) and any(p in ('tests', 'bench', 'fuzz') for p in parts)


def scan(fix):
    files = tracked_files()
    index = header_index(files)
    known = set(files)
    problems = []
    changed = 0
    for f in files:
        path = os.path.join(ROOT, f)
        with open(path, encoding='utf-8') as fh:
            lines = fh.read().split('\n')
        here = os.path.dirname(f)
        dirty = False
        for n, line in enumerate(lines):
            m = INCLUDE.match(line)
            if not m:
                continue
            prefix, _, name, _, rest = m.groups()
            if '/' not in name:
                local = os.path.join(here, name) if here else name
                if local in known:
                    target = local
                    if m.group(2) == '<':
                        if fix:
                            lines[n] = f'{prefix}"{name}"{rest}'
                            dirty = True
                        else:
                            problems.append(f'{f}:{n + 1}: own header in <>: {name}')
                elif name in index:
                    where = index[name]
                    if len(where) != 1:
                        problems.append(f'{f}:{n + 1}: bare include of {name}, which lies in {", ".join(where)}')
                        continue
                    target = where[0]
                    if fix:
                        lines[n] = f'{prefix}"{target}"{rest}'
                        dirty = True
                    else:
                        problems.append(f'{f}:{n + 1}: bare include of another folder\'s header: use "{target}"')
                else:
                    continue  # a system or library header
            else:
                target = os.path.normpath(os.path.join(here, name)) if name.startswith('.') else name
                if name.startswith('.'):
                    problems.append(f'{f}:{n + 1}: relative include {name}: use its path from the root')
                    continue
                if target not in known:
                    continue  # a library's header (Qsci/..., curl/...)
                if m.group(2) == '<':
                    if fix:
                        lines[n] = f'{prefix}"{name}"{rest}'
                        dirty = True
                    else:
                        problems.append(f'{f}:{n + 1}: own header in <>: {name}')
            if target.endswith('_p.h') and not private_allowed(f, target):
                problems.append(f'{f}:{n + 1}: {target} is private to {os.path.dirname(target)}')
        if dirty:
            with open(path, 'w', encoding='utf-8') as fh:
                fh.write('\n'.join(lines))
            changed += 1
    return problems, changed


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ('check', 'fix'):
        print(__doc__.strip())
        return 2
    problems, changed = scan(sys.argv[1] == 'fix')
    if sys.argv[1] == 'fix':
        print(f'rewrote {changed} files')
    for p in problems:
        print(p)
    if problems:
        print(f'{len(problems)} include lines do not say where their header lives (see CONTRIBUTING.md)')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
