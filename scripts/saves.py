#!/usr/bin/env python3
"""A file the user or the program keeps is saved whole or not at all.

    saves.py check       fails (exit 1) on a write that bypasses the one atomic save
    saves.py check DIR   checks the tree at DIR instead of this project (the check's own tests use it)

Every whole-file save goes through qx::AtomicFileWriter / qx::SaveFileAtomic (foundation/core/AtomicFile):
written beside the target with every write checked, flushed to the disk, renamed over the target, the
cause of a failure in the system's words. Outside that file the check rejects:
  - QSaveFile (buffered, Qt 6.4 renames a file cut short over the old one and reports success);
  - a QFile (or other QIODevice) open that truncates: Truncate, or WriteOnly without Append, ReadOnly,
    ReadWrite or NewOnly;
  - open()/creat() with O_TRUNC, fopen() with a "w" mode, std::ofstream and output std::fstream;
  - QFile::copy (nothing synced: CopyFileAtomic is the copy that is a save);
  - a bare rename (rename, renameat, std::rename, QFile::rename, QDir::rename): a file renamed into place
    without its data flushed first can be empty after a power cut, and files renamed one by one are a
    mix when the process dies between them. A single file goes in place through PlaceFileAtomic, a set
    of files through qx::FileSetPlacement (foundation/core/FileSetPlacement: journaled, undone or
    finished by whoever touches the set next). RENAME_ALLOWED names the few other files that rename.
Files under tests/, testsupport/, bench/ and fuzz/ write their own temporary files freely. ALLOWED names the few other
files whose writes are no whole-file save, each with its reason.
"""
import os
import re
import sys

import includes  # the files of the tree, as the include check finds them

FREE_FOLDERS = {'tests', 'testsupport', 'bench', 'fuzz'}

# file -> why its writes are no whole-file save
ALLOWED = {
    'foundation/core/AtomicFile.cpp': 'the atomic save itself',
    'sitemap/lib/SiteMapOutFile.cpp': 'sitemap parts written under their staging names, then placed as a set',
    'sitemap/lib/SiteMapItemsNew.cpp': 'the session log, appended a line at a time and new each session',
}

# file -> why it may rename files itself
RENAME_ALLOWED = {
    'foundation/core/AtomicFile.cpp': 'the atomic save itself',
    'foundation/core/FileSetPlacement.cpp': 'the placement of a set of files, under its journal',
    'shell/updates/UpdateInstaller.cpp': 'the updater places a release under a journal of its own',
    'script/stdlib/SysUtilsFiles.cpp': "a user script's RenameFile, done as the script asks",
    'audits/complex/ComplexCheckLoader.cpp': 'a damaged cache file moved aside for a look, no save',
}

COMMENTS = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
QSAVEFILE = re.compile(r'\bQSaveFile\b')
QT_OPEN = re.compile(r'(?:\.|->)\s*open\s*\(')
POSIX_OPEN = re.compile(r'(?<![\w.>])(?:::)?(?:open|open64|openat|creat)\s*\(')
FOPEN = re.compile(r'\bfopen\s*\(')
OFSTREAM = re.compile(r'\bstd::(?:ofstream|fstream|basic_ofstream)\b')
QFILE_COPY = re.compile(r'\bQFile::copy\s*\(')
RENAME = re.compile(r'\b(?:rename|renameat|renameat2)\s*\(')


def strip_comments(text):
    # Keeps the line count, so the numbers of the lines stay right.
    return COMMENTS.sub(lambda m: '\n' * m.group(0).count('\n'), text)


def call_arguments(text, start):
    """The text between the parenthesis that opens at `start` - 1 and its match."""
    depth = 1
    i = start
    while i < len(text) and depth:
        if text[i] == '(':
            depth += 1
        elif text[i] == ')':
            depth -= 1
        i += 1
    return text[start:i - 1]


def truncating_qt_open(args):
    if 'QIODevice' not in args and 'QFile::' not in args and 'OpenModeFlag' not in args:
        return False
    if re.search(r'\bTruncate\b', args):
        return True
    return bool(re.search(r'\bWriteOnly\b', args)) and not re.search(r'\b(Append|ReadOnly|ReadWrite|NewOnly)\b', args)


TRIGGERS = ('QSaveFile', 'open', 'creat', 'fstream', 'QFile::copy', 'rename')


def problems_in(path, text):
    if not any(t in text for t in TRIGGERS):
        return []
    code = strip_comments(text)
    found = []

    def line_of(pos):
        return code.count('\n', 0, pos) + 1

    for m in QSAVEFILE.finditer(code):
        found.append((line_of(m.start()), 'QSaveFile: use qx::AtomicFileWriter or qx::SaveFileAtomic'))
    for m in QT_OPEN.finditer(code):
        receiver = re.search(r'(\w+)\s*(?:\.|->)\s*open\s*\($', code[max(0, m.start() - 80):m.end()])
        if receiver and re.search(r'\bQBuffer\s+' + re.escape(receiver.group(1)) + r'\b', code):
            continue  # a buffer in memory
        if truncating_qt_open(call_arguments(code, m.end())):
            found.append((line_of(m.start()), 'an open that truncates the file in place: use qx::AtomicFileWriter'))
    for m in POSIX_OPEN.finditer(code):
        if re.search(r'\bO_TRUNC\b', call_arguments(code, m.end())) or m.group(0).lstrip(':').startswith('creat'):
            found.append((line_of(m.start()), 'open with O_TRUNC: use qx::AtomicFileWriter'))
    for m in FOPEN.finditer(code):
        mode = re.search(r',\s*"([^"]*)"', call_arguments(code, m.end()))
        if mode and 'w' in mode.group(1):
            found.append((line_of(m.start()), 'fopen for writing: use qx::AtomicFileWriter'))
    for m in OFSTREAM.finditer(code):
        found.append((line_of(m.start()), f'{m.group(0)}: use qx::AtomicFileWriter'))
    for m in QFILE_COPY.finditer(code):
        found.append((line_of(m.start()), 'QFile::copy: use qx::CopyFileAtomic'))
    if path not in RENAME_ALLOWED:
        for m in RENAME.finditer(code):
            found.append((line_of(m.start()), 'a bare rename: use qx::PlaceFileAtomic or qx::FileSetPlacement'))
    return [f'{path}:{n}: {what}' for n, what in sorted(found)]


def free(path):
    return path in ALLOWED or bool(FREE_FOLDERS.intersection(os.path.dirname(path).split('/')))


def main():
    return includes.run_file_check(sys.argv, __doc__, free, problems_in,
                                   'writes bypass the atomic save (scripts/saves.py)')


if __name__ == '__main__':
    sys.exit(main())
