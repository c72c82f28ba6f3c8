"""Checks every kept pair of curated_ru.txt against apertium-rus's analyser and
hunspell-ru: the synonym is known, has the headword's part of speech and, for
verbs, its aspect and reflexivity. Prints the pairs that fail. A word the supplementary lexicon
(../lexicon_ru.txt) gives a model is known as the program's morphology knows it: with its model's
part of speech and aspect."""
import os, re, subprocess, sys
path = sys.argv[1]
lexicon = {}
for l in open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lexicon_ru.txt'), encoding='utf-8'):
    if l.strip() and not l.startswith('#'):
        w, p, m = l.rstrip('\n').split('\t')[:3]
        lexicon.setdefault(w, []).append((p, m))
rows = [l.rstrip('\n').split('\t') for l in open(path, encoding='utf-8') if not l.startswith('#')]
words, pairs = set(), []
for r in rows:
    words.add(r[0])
    for k in [k for k in r[2].split(', ') if k]:
        w = re.sub(r'/[ptig]+$', '', k)
        words.add(w)
        pairs.append((r[0], r[1], w, k))
words = sorted(words | {m for v in lexicon.values() for p, m in v})
out = subprocess.run(['lt-proc', '/usr/share/apertium/apertium-rus-ukr/rus-ukr.automorf.bin'],
                     input='\n'.join(w + ' .' for w in words) + '\n', capture_output=True, text=True).stdout.split('\n')
info = {}
for w, a in zip(words, out):
    parts = re.match(r'\^([^$]*)\$', a).group(1).split('/')
    tags = set()
    for p in parts[1:]:
        if p.startswith('*'):
            continue
        mm = re.match(r'([^<]+)((?:<[^>]+>)*)', p)
        if re.sub('[¹²³⁴]', '', mm.group(1)).lower() != w.lower():
            continue
        t = re.findall(r'<([^>]+)>', mm.group(2))
        if t:
            tags.add(({'n': 'n', 'vblex': 'v', 'vbmod': 'v', 'adj': 'a', 'det': 'a', 'adv': 'r'}.get(t[0], 'x'),
                      'impf' if 'impf' in t else 'perf' if 'perf' in t else ''))
    info[w] = tags
for w, models in lexicon.items():
    if w in info:
        info[w] |= {t for p, m in models for t in info.get(m, ()) if t[0] == p}
unknown = [w for w in words if not info[w]]
hs = set(subprocess.run(['hunspell', '-d', 'ru_RU', '-l'], input='\n'.join(unknown) + '\n',
                        capture_output=True, text=True).stdout.split())
for h, p, w, k in pairs:
    if w in hs:
        print(h, p, k, 'unknown')
    ti, th = info[w], info[h]
    if ti and not any(t[0] == p for t in ti):
        print(h, p, k, 'pos', sorted(ti))
    if p == 'v' and ti and th:
        ah = {t[1] for t in th if t[0] == 'v'}
        aw = {t[1] for t in ti if t[0] == 'v'}
        if ah and aw and not ah & aw:
            print(h, p, k, 'aspect', ah, aw)
    if p == 'v' and h.endswith(('ся', 'сь')) != w.endswith(('ся', 'сь')):
        print(h, p, k, 'reflexivity')
