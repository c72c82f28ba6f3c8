#!/usr/bin/env python3
"""Every message box of the program is the one message box.

    messageboxes.py check       fails (exit 1) on a message box made outside the one message box
    messageboxes.py check DIR   checks the tree at DIR instead of this project (the check's own tests use it)

Every question and notice goes through TDefaultMessageBox (foundation/ui/components/DefaultMessageBox:
Execute, or qx::ShowMessageBox in one call), which a console driver's --answer answers in a user's
place (TDefaultMessageBox::SetAnswerer). A box made anywhere else waits for a click no driver gives:
a driver run hangs for ever. Outside that file the check rejects:
  - Qt's static boxes: QMessageBox::information, warning, critical, question, about, aboutQt;
  - a QMessageBox of one's own (a variable, a member, new QMessageBox).
QMessageBox's enums (QMessageBox::Ok, QMessageBox::Question...) stay free to use. Files under tests/,
testsupport/, bench/ and fuzz/ may make their own boxes.
"""
import os
import re
import sys

import includes  # the files of the tree, as the include check finds them
import saves  # comments stripped as the save check strips them

FREE_FOLDERS = {'tests', 'testsupport', 'bench', 'fuzz'}
THE_BOX = 'foundation/ui/components/DefaultMessageBox.cpp'

STATIC_BOX = re.compile(r'\bQMessageBox\s*::\s*(information|warning|critical|question|about|aboutQt)\s*\(')
OWN_BOX = re.compile(r'\bnew\s+QMessageBox\b|\bQMessageBox\s+\w+\s*[;({=]')
STRINGS = re.compile(r'"(?:\\.|[^"\\\n])*"')


def problems_in(path, text):
    if 'QMessageBox' not in text:
        return []
    code = STRINGS.sub('""', saves.strip_comments(text))
    found = []

    def line_of(pos):
        return code.count('\n', 0, pos) + 1

    for m in STATIC_BOX.finditer(code):
        found.append((line_of(m.start()), f'QMessageBox::{m.group(1)}: use qx::ShowMessageBox or TDefaultMessageBox'))
    for m in OWN_BOX.finditer(code):
        found.append((line_of(m.start()), 'a QMessageBox of its own: use qx::ShowMessageBox or TDefaultMessageBox'))
    return [f'{path}:{n}: {what}' for n, what in sorted(found)]


def free(path):
    return path == THE_BOX or bool(FREE_FOLDERS.intersection(os.path.dirname(path).split('/')))


def main():
    return includes.run_file_check(sys.argv, __doc__, free, problems_in,
                                   'message boxes bypass the one message box (scripts/messageboxes.py)')


if __name__ == '__main__':
    sys.exit(main())
