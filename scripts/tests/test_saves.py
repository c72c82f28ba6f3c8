#!/usr/bin/env python3
"""The save check over small trees made on the spot: each case plants one write and expects the check to
reject it or let it pass. Run by CTest; `python3 scripts/tests/test_saves.py -v` runs it by hand."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'saves.py')

CASES = [
    # (file, code, rejected)
    ('shell/ui/Form.cpp', 'QSaveFile file(path);', True),
    ('shell/ui/Form.cpp', 'if (!f.open(QIODevice::WriteOnly)) return;', True),
    ('shell/ui/Form.cpp', 'f->open(QIODevice::WriteOnly |\n        QIODevice::Truncate);', True),
    ('shell/ui/Form.cpp', 'f.open(QIODevice::WriteOnly | QIODevice::ExistingOnly);', True),  # still truncates
    ('web/proxy/List.cpp', 'f.open(QIODevice::ReadWrite | QIODevice::Truncate);', True),
    ('web/proxy/List.cpp', 'const int fd = ::open(p, O_WRONLY | O_CREAT | O_TRUNC, 0600);', True),
    ('web/proxy/List.cpp', 'FILE *f = std::fopen(p, "wb");', True),
    ('web/proxy/List.cpp', 'std::ofstream out(p);', True),
    ('audits/complex/Items.cpp', '(void)QFile::copy(from, to);', True),
    ('sitemonitor/tools/qxtool.cpp', 'f.open(QIODevice::WriteOnly);', True),  # console drivers too
    ('texttools/synonymizer/Place.cpp', 'if (std::rename(a, b) != 0) return;', True),
    ('sitemap/lib/Set.cpp', 'if (::rename(a.constData(), b.constData()) != 0)', True),
    ('sitemap/lib/Set.cpp', '(void)QFile::rename(from, to);', True),
    ('sitemap/lib/Set.cpp', 'ok = dir.rename(from, to);', True),
    ('sitemap/lib/Set.cpp', 'renameat2(AT_FDCWD, a, AT_FDCWD, b, 0);', True),
    # what is no whole-file save
    ('shell/ui/Form.cpp', 'f.open(QIODevice::ReadOnly);', False),
    ('shell/ui/Form.cpp', 'log.open(QIODevice::WriteOnly | QIODevice::Append);', False),
    ('shell/ui/Form.cpp', 'db.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);', False),
    ('shell/ui/Form.cpp', 'f.open(QIODevice::WriteOnly | QIODevice::NewOnly);', False),
    ('shell/ui/Form.cpp', 'QBuffer buf(&bytes);\nbuf.open(QIODevice::WriteOnly);', False),
    ('shell/ui/Form.cpp', 'const int fd = ::open(p, O_WRONLY | O_APPEND | O_CREAT, 0644);', False),
    ('shell/ui/Form.cpp', 'FILE *f = std::fopen(p, "rb");', False),
    ('shell/ui/Form.cpp', '// QSaveFile was used here before\n/* f.open(QIODevice::WriteOnly) */', False),
    ('shell/tests/ui/test_form.cpp', 'QSaveFile f(p); f.open(QIODevice::WriteOnly);', False),  # tests' own files
    ('foundation/core/AtomicFile.cpp', 'const int fd = ::open(p, O_WRONLY | O_CREAT | O_TRUNC);', False),
    ('foundation/core/FileSetPlacement.cpp', '::rename(a.constData(), b.constData());', False),
    ('texttools/synonymizer/Base.cpp', 's.rename = !readOnly;', False),
    ('shell/updates/Other.cpp', 'const int err = renameFile(step, from, to);', False),
]


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, 'check', root], capture_output=True, text=True)


class SaveCheck(unittest.TestCase):
    def test_each_planted_write(self):
        for path, code, rejected in CASES:
            with self.subTest(path=path, code=code), tempfile.TemporaryDirectory() as root:
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full))
                with open(full, 'w', encoding='utf-8') as fh:
                    fh.write('void f()\n{\n' + code + '\n}\n')
                result = run_check(root)
                self.assertEqual(result.returncode, 1 if rejected else 0, result.stdout)
                if rejected:
                    self.assertIn(f'{path}:3: ', result.stdout)

    def test_the_project_itself_passes(self):
        result = run_check(os.path.dirname(os.path.dirname(SCRIPT)))
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == '__main__':
    unittest.main()
