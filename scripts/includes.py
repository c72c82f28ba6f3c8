#!/usr/bin/env python3
"""Include lines say where a header lives.

    includes.py check   fails (exit 1) on an include that does not name its path
    includes.py fix     rewrites bare includes of our own headers to their path from the project root

Rules (CONTRIBUTING.md):
  - a header of our own is included by its path from the project root: "foundation/formats/Dbf.h";
    only a header in the including file's own folder may be named bare ("Dbf.h");
  - a header whose name ends in "_p.h" is private to its folder: only files in that folder, and the
    folder's tests (a tests/ folder of the same subsystem), include it;
  - an include never crosses a line of the layout (LAYERS below); tests, benchmarks, fuzzers and console
    drivers (files under tests/, bench/, fuzz/, tools/) may include anything.

    includes.py check DIR   checks the tree at DIR instead of this project (the check's own tests use it)
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVICES = 'sitemonitor|positions|sitemap|audits|texttools'

# The lines of the layout, lower layers first. Each rule is a pattern over "<including file> -> <header>"
# (both from the project root); an include that matches breaks the rule.
LAYERS = [
    ('foundation includes nothing of ours outside foundation', r'^foundation/.* -> (?!foundation/)'),
    ('settings includes only foundation', r'^settings/.* -> (?!foundation/|settings/)'),
    ('web includes nothing of script, the shell or the services', rf'^web/.* -> (script|shell|{SERVICES})/'),
    ('the script engine includes nothing outside foundation', r'^script/engine/.* -> (?!foundation/|script/engine/)'),
    ('the shell includes no service', rf'^shell/.* -> ({SERVICES})/'),
    ('only windows include window headers (ui/)', r'^(?!(?:[^/\s]+/)*ui/)\S* -> (?:[^/\s]+/)*ui/'),
    ("a service includes no other service's windows", rf'^({SERVICES})/.* -> (?!\1/)({SERVICES})/ui/'),
    ('a service includes no other service (what two share lives in the shell or the foundation)',
     rf'^({SERVICES})/.* -> (?!\1/)({SERVICES})/'),
]
LAYER_RULES = [(text, re.compile(pattern)) for text, pattern in LAYERS]
FREE_FOLDERS = {'tests', 'bench', 'fuzz', 'tools'}  # folders of test tools, not of libraries


def layer_problem(includer, header):
    """The rule of the layout an include breaks, or None."""
    if FREE_FOLDERS.intersection(os.path.dirname(includer).split('/')) or includer.startswith('app/'):
        return None  # test tools, and the program itself, which puts everything together
    edge = f'{includer} -> {header}'
    for text, rule in LAYER_RULES:
        if rule.match(edge):
            return text
    return None
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.c')
INCLUDE = re.compile(r'^(\s*#\s*include\s*)([<"])([^">]+)([">])(.*)$')


def tracked_files():
    # A worktree's .git is a file naming the real repository.
    if not os.path.exists(os.path.join(ROOT, '.git')):
        found = []
        for top, _, names in os.walk(ROOT):
            found += [os.path.relpath(os.path.join(top, n), ROOT) for n in names if n.endswith(SOURCE_EXT)]
        return sorted(found)
    out = subprocess.run(['git', 'ls-files', '--cached', '--others', '--exclude-standard'],
                         cwd=ROOT, capture_output=True, text=True, check=True).stdout
    files = [f for f in out.splitlines() if f.endswith(SOURCE_EXT) and os.path.exists(os.path.join(ROOT, f))]
    return sorted(set(files))


def run_file_check(argv, usage, skip, problems_in, what):
    """The command line of a check over every source file: `check [ROOT]`. Files for which `skip(path)` holds
    are left out; `problems_in(path, text)` lists a file's problems, printed, then counted as "<n> <what>".
    Answers the exit code: 0 clean, 1 problems, 2 a wrong command line."""
    global ROOT
    if len(argv) not in (2, 3) or argv[1] != 'check':
        print(usage.strip())
        return 2
    if len(argv) == 3:
        ROOT = os.path.abspath(argv[2])
    problems = []
    for f in tracked_files():
        if skip(f):
            continue
        with open(os.path.join(ROOT, f), encoding='utf-8', errors='replace') as fh:
            problems += problems_in(f, fh.read())
    for p in problems:
        print(p)
    if problems:
        print(f'{len(problems)} {what}')
        return 1
    return 0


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
            broken = layer_problem(f, target)
            if broken:
                problems.append(f'{f}:{n + 1}: includes {target}: {broken}')
        if dirty:
            with open(path, 'w', encoding='utf-8') as fh:
                fh.write('\n'.join(lines))
            changed += 1
    return problems, changed


def main():
    global ROOT
    if len(sys.argv) not in (2, 3) or sys.argv[1] not in ('check', 'fix'):
        print(__doc__.strip())
        return 2
    if len(sys.argv) == 3:
        ROOT = os.path.abspath(sys.argv[2])
    problems, changed = scan(sys.argv[1] == 'fix')
    if sys.argv[1] == 'fix':
        print(f'rewrote {changed} files')
    for p in problems:
        print(p)
    if problems:
        print(f'{len(problems)} include lines break the rules of CONTRIBUTING.md')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
