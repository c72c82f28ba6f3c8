#!/usr/bin/env python3
"""Builds curated_ru.txt from the editor's judgement files.

A judgement line reads "headword pos|kept|drops": kept is a comma list (flags
/p /t /i /g, as the output's header says), drops are "word:kind" items with one-letter kinds, and "*k" gives
the kind of every thesaurus candidate of that entry not named otherwise.
A line "-word" leaves a frequent form out (not a content word). Multi-word
thesaurus candidates are dropped as "phrase" (the base holds single words).
A second reading is a line "headword pos 2|kept|drops" in a later file: its
kept list replaces the first one ("=" confirms it as it stands) and a pair it
drops is named with "@2" after its kind. A third reading, "headword pos 3|kept|drops"
in a still later file, reads the same way (its kept list stands, a pair it
drops carries "@2": dropped at a later reading); the entry stays "2" in the
output (read at least twice), and a synonym it keeps is no longer listed
among the dropped ones.

A file given after "--amend" holds amendments applied once every reading is
in (amend.py).

Usage (from this folder):
  merge_ru.py /usr/share/mythes/th_ru_RU_v2.dat ../curated_ru.txt judged/b*.txt judged/r2*.txt judged/r3*.txt \
      judged/r5?.txt --amend judged/r4morph.txt --amend judged/r5morph.txt --amend judged/r6ru.txt
The header lines ('#') of the output file are kept.
"""
import json, re, sys
import amend

KINDS = {'s': 'sense', 'n': 'narrow', 'b': 'broad', 'r': 'register', 'p': 'phrase',
         'o': 'pos', 'a': 'aspect', 'x': 'rare', 'u': 'unknown'}

def load_thesaurus(path):
    lines = open(path, encoding='utf-8').read().lstrip('\ufeff').split('\n')
    th, i = {}, 1
    while i < len(lines):
        if not lines[i]:
            i += 1
            continue
        w, n = lines[i].rsplit('|', 1)
        n = int(n)
        lst = th.setdefault(w.lower(), [])
        for j in range(n):
            for p in lines[i + 1 + j].split('|')[1:]:
                if p and p != w and p not in lst:
                    lst.append(p)
        i += 1 + n
    return th

def main():
    thes, out = sys.argv[1], sys.argv[2]
    judgements, amendments = amend.take_files(sys.argv[3:])
    th = load_thesaurus(thes)
    rows, seen, errors, entries, order = [], set(), [], {}, []
    for jf in judgements:
        for raw in open(jf, encoding='utf-8'):
            raw = raw.rstrip('\n')
            if not raw.strip() or raw.startswith('-') or raw.startswith('#'):
                continue
            parts = raw.split('|')
            head = parts[0].split()
            word, pos = head[0], head[1]
            reads = head[2] if len(head) > 2 else '1'
            kept = [k.strip() for k in parts[1].split(',')] if len(parts) > 1 and parts[1].strip() else []
            drops_spec = parts[2].split() if len(parts) > 2 else []
            default, named = None, {}
            for d in drops_spec:
                if d.startswith('*'):
                    default = KINDS[d[1]]
                else:
                    w, k = d.rsplit(':', 1)
                    mark = ''
                    if k.endswith('@2'):
                        k, mark = k[:-2], '@2'
                    named[w] = KINDS[k] + mark
            kept_words = set() if kept == ['='] else {re.sub(r'/[ptig]+$', '', k).replace('ё', 'е') for k in kept}
            dropped = []
            for w, k in named.items():
                dropped.append(f'{w}:{k}')
            for c in th.get(word, []):
                if c.replace('ё', 'е') in kept_words or c in named:
                    continue
                if ' ' in c:
                    dropped.append(f'{c}:phrase')
                elif default:
                    dropped.append(f'{c}:{default}')
                elif (word, pos) not in seen:
                    errors.append(f'{jf}: {word}: candidate {c} not judged')
            key = (word, pos)
            third = reads == '3'
            if third:
                if key not in seen:
                    raise SystemExit(f'{jf}: {word} {pos}: a third reading of an entry never read')
                reads = '2'
            if key in seen and reads != '2':
                raise SystemExit(f'{jf}: {word} {pos} twice')
            if key in seen and kept == ['=']:
                kept = entries[key]['kept']     # confirmed as it stands
            if key in seen:
                # a second reading: its kept list stands; a pair the first
                # reader kept and the second dropped must carry "@2"
                first = entries[key]
                for k in first['kept']:
                    w = re.sub(r'/[ptig]+$', '', k)
                    if w not in {re.sub(r'/[ptig]+$', '', x) for x in kept} and not named.get(w, '').endswith('@2'):
                        errors.append(f'{jf}: {word}: {w} dropped at the second reading without @2')
                merged = dict(first['named'])
                merged.update(named)
                named = merged
                if third:
                    keep = {re.sub(r'/[ptig]+$', '', x).replace('ё', 'е') for x in kept}
                    named = {w: k for w, k in named.items() if w.replace('ё', 'е') not in keep}
                default = default or first['default']
                dropped = [f'{w}:{k}' for w, k in named.items()]
                for c in th.get(word, []):
                    if c.replace('ё', 'е') in {re.sub(r'/[ptig]+$', '', x).replace('ё', 'е') for x in kept} or c in named:
                        continue
                    if ' ' not in c and not default:
                        errors.append(f'{jf}: {word}: candidate {c} not judged')
                    dropped.append(f'{c}:phrase' if ' ' in c else f'{c}:{default}')
            else:
                seen.add(key)
                order.append(key)
            entries[key] = {'kept': kept, 'named': named, 'default': default, 'dropped': dropped,
                            'reads': reads}
    amend.apply(entries, amendments, KINDS, lambda w: w.replace('ё', 'е'))
    rows = [f'{w}\t{p}\t{", ".join(entries[(w, p)]["kept"])}\t{", ".join(entries[(w, p)]["dropped"])}\t'
            f'{entries[(w, p)]["reads"]}' for w, p in order]
    if errors:
        sys.stderr.write('\n'.join(errors) + '\n')
        raise SystemExit(1)
    header = open(out, encoding='utf-8').read().split('\n')
    header = [h for h in header if h.startswith('#')]
    with open(out, 'w', encoding='utf-8') as f:
        f.write('\n'.join(header + rows) + '\n')

main()
