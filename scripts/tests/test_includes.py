#!/usr/bin/env python3
"""The include check over small trees made on the spot: each case plants one include and expects the rule
it breaks (or none). Run by CTest; `python3 scripts/tests/test_includes.py -v` runs it by hand."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'includes.py')

# Every header a case may name exists in the tree, so the check knows it for one of ours.
HEADERS = [
    'foundation/core/Core.h', 'foundation/ui/components/Balloon.h', 'settings/SettingsStore.h',
    'web/http/HttpClass.h', 'web/ui/proxy/ProxyForm.h', 'script/engine/Engine.h', 'script/host/Host.h',
    'shell/sections/Sections.h', 'shell/charts/HistoryChartSink.h', 'shell/ui/MainWindow.h',
    'sitemonitor/model/Sites.h', 'sitemonitor/ui/MonitorForm.h', 'positions/model/Positions.h',
    'positions/ui/PositionsForm.h', 'sitemap/lib/LinkDatabase.h',
]

CASES = [
    # (including file, header, the rule's words or None)
    ('foundation/core/Text.cpp', 'settings/SettingsStore.h', 'foundation includes nothing'),
    ('foundation/ui/components/Balloon.cpp', 'foundation/core/Core.h', None),
    ('settings/SettingsStore.cpp', 'foundation/core/Core.h', None),
    ('settings/SettingsStore.cpp', 'web/http/HttpClass.h', 'settings includes only foundation'),
    ('web/fetch/Fetch.cpp', 'settings/SettingsStore.h', None),
    ('web/fetch/Fetch.cpp', 'shell/sections/Sections.h', 'web includes nothing'),
    ('web/fetch/Fetch.cpp', 'script/host/Host.h', 'web includes nothing'),
    ('web/fetch/Fetch.cpp', 'sitemap/lib/LinkDatabase.h', 'web includes nothing'),
    ('script/engine/Run.cpp', 'foundation/core/Core.h', None),
    ('script/engine/Run.cpp', 'settings/SettingsStore.h', 'script engine'),
    ('script/host/Host.cpp', 'web/http/HttpClass.h', None),
    ('shell/sections/Sections.cpp', 'positions/model/Positions.h', 'the shell includes no service'),
    ('shell/ui/MainWindow.cpp', 'web/ui/proxy/ProxyForm.h', None),
    ('positions/model/Positions.cpp', 'shell/charts/HistoryChartSink.h', None),
    ('positions/model/Positions.cpp', 'positions/ui/PositionsForm.h', 'only windows'),
    ('web/http/HttpClass.cpp', 'foundation/ui/components/Balloon.h', 'only windows'),
    ('positions/ui/PositionsForm.cpp', 'sitemonitor/ui/MonitorForm.h', "other service's windows"),
    ('positions/ui/PositionsForm.cpp', 'sitemonitor/model/Sites.h', 'a service includes no other service'),
    ('positions/model/Positions.cpp', 'sitemonitor/model/Sites.h', 'a service includes no other service'),
    ('sitemap/lib/Crawl.cpp', 'positions/model/Positions.h', 'a service includes no other service'),
    ('positions/model/Positions.cpp', 'positions/model/Positions.h', None),
    ('positions/tests/model/test_positions.cpp', 'sitemonitor/model/Sites.h', None),
    ('positions/ui/PositionsForm.cpp', 'shell/ui/MainWindow.h', None),
    # tests, benchmarks, fuzzers and console drivers may use anything
    ('foundation/tests/core/test_core.cpp', 'shell/ui/MainWindow.h', None),
    ('web/tests/fakes/FakeServices.cpp', 'sitemonitor/model/Sites.h', None),
    ('sitemap/tools/qxsitemap.cpp', 'positions/ui/PositionsForm.h', None),
    ('script/bench/bench_run.cpp', 'shell/ui/MainWindow.h', None),
    ('app/main.cpp', 'positions/ui/PositionsForm.h', None),  # the program puts everything together
]


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, 'check', root], capture_output=True, text=True)


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as fh:
            fh.write(text)


class LayerRules(unittest.TestCase):
    def test_each_planted_include(self):
        for includer, header, rule in CASES:
            with self.subTest(includer=includer, header=header), tempfile.TemporaryDirectory() as root:
                files = {h: '#pragma once\n' for h in HEADERS}
                files[includer] = f'#include "{header}"\n'
                make_tree(root, files)
                result = run_check(root)
                if rule is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(f'{includer}:1: includes {header}: ', result.stdout)
                    self.assertIn(rule, result.stdout)

    def test_library_headers_are_not_ours(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {'foundation/core/Core.cpp': '#include <QString>\n#include <curl/curl.h>\n'})
            self.assertEqual(run_check(root).returncode, 0)

    def test_the_project_itself_passes(self):
        result = run_check(os.path.dirname(os.path.dirname(SCRIPT)))
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == '__main__':
    unittest.main()
