#!/usr/bin/env python3
"""The message-box check over small trees made on the spot: each case plants one line and expects the check
to reject it or let it pass. Run by CTest; `python3 scripts/tests/test_messageboxes.py -v` runs it by hand."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'messageboxes.py')

CASES = [
    # (file, code, rejected)
    ('foundation/ui/runner/Form.cpp', 'QMessageBox::information(this, title, text);', True),
    ('shell/ui/Form.cpp', 'if (QMessageBox::question(this, t, q,\n    QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) return;', True),
    ('shell/ui/Form.cpp', 'QMessageBox :: warning (nullptr, t, q);', True),
    ('web/ui/proxy/Form.cpp', 'QMessageBox::critical(nullptr, QStringLiteral("Quorvex"), text);', True),
    ('web/ui/proxy/Form.cpp', 'QMessageBox::about(this, t, q);', True),
    ('audits/ui/Form.cpp', 'QMessageBox box(QMessageBox::Information, t, text, QMessageBox::Ok, parent);', True),
    ('audits/ui/Form.cpp', 'auto *box = new QMessageBox(this);', True),
    ('audits/ui/Form.cpp', 'QMessageBox box;', True),
    ('sitemonitor/tools/qxtool.cpp', 'QMessageBox::information(nullptr, t, q);', True),  # console drivers too
    # what is no box of its own
    ('shell/ui/Form.cpp', 'return QMessageBox::Ok;', False),
    ('shell/ui/Form.cpp', 'std::function<QMessageBox::StandardButton(QWidget *)> Ask;', False),
    ('shell/ui/Form.cpp', 'auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());', False),
    ('shell/ui/Form.cpp', 'QPointer<QMessageBox> m_last;', False),
    ('shell/ui/Form.cpp', 'qx::ShowMessageBox(this, text, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel);', False),
    ('shell/ui/Form.cpp', '// QMessageBox::information(this, t, q) was here\n/* QMessageBox box; */', False),
    ('shell/ui/Form.cpp', 'const char *hint = "QMessageBox::information(";', False),
    ('shell/tests/ui/test_form.cpp', 'QMessageBox box(QMessageBox::Question, t, q); QMessageBox::information(0, t, q);', False),
    ('foundation/ui/components/DefaultMessageBox.cpp', 'QMessageBox box(FOwner);', False),  # the one box itself
]


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, 'check', root], capture_output=True, text=True)


class MessageBoxCheck(unittest.TestCase):
    def test_each_planted_box(self):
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
