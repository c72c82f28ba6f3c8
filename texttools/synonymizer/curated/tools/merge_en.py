#!/usr/bin/env python3
"""Builds curated_en.txt from the editor's judgement files.

A judgement line reads "headword pos|kept|drops": kept is a comma list (flags
/p /t /i), drops are "word:kind" items with one-letter kinds, and "*k" gives
the kind of every thesaurus candidate of that entry not named otherwise (a
line without "*k" gives them "sense"). A line "-word pos" strikes a
frequency-list reading that is no content word or no common use. Multi-word
thesaurus candidates are dropped as "phrase" (the base holds single words).
A second reading is a line "headword pos 2|kept|drops" in a later file: its
kept list replaces the first one ("=" confirms it as it stands) and a pair it
drops is named with "@2" after its kind. A third reading ("headword pos
3|kept|drops", files r5*.txt) does the same with "@3"; it may keep a word an
earlier reading dropped (the pair is then taken out of the dropped ones). The
base's reader knows two readings, so the output names a third as a second
(reads 2, drops "@2").

Candidates of a headword are the plain members of the rows of mythes-en-us
(WordNet 3.0's synsets) with its part of speech; terms the thesaurus marks
(generic, similar, related term, antonym) are not candidates.

A file given after "--amend" holds amendments applied once every reading is
in (amend.py).

Usage (from this folder):
  merge_en.py /usr/share/mythes/th_en_US_v2.dat ../curated_en.txt judged_en/b*.txt judged_en/r2*.txt judged_en/r3*.txt \
      judged_en/r5?.txt --amend judged_en/r4morph.txt --amend judged_en/r5morph.txt --amend judged_en/r6en.txt
(r5morph.txt holds the morphology's amendments for the pairs the third reading added.)
The header lines ('#') of the output file are kept. Rows are written in the
order of headwords_en.tsv (the output of headwords_en.py, most frequent first);
headwords the editor added from outside it follow in the order judged.
"""
import os, re, sys
import amend

KINDS = {'s': 'sense', 'n': 'narrow', 'b': 'broad', 'r': 'register', 'p': 'phrase',
         'o': 'pos', 'x': 'rare', 'u': 'unknown'}
POS = {'(noun)': 'n', '(verb)': 'v', '(adj)': 'a', '(adv)': 'r'}


def load_thesaurus(path):
    lines = open(path, encoding='utf-8').read().split('\n')
    th, i = {}, 1
    while i < len(lines):
        if not lines[i]:
            i += 1
            continue
        w, n = lines[i].rsplit('|', 1)
        n = int(n)
        for j in range(n):
            parts = lines[i + 1 + j].split('|')
            p = POS.get(parts[0])
            if not p:
                continue
            lst = th.setdefault((w.lower(), p), [])
            for c in parts[1:]:
                if c and '(' not in c and c.lower() != w.lower() and c not in lst:
                    lst.append(c)
        i += 1 + n
    return th


def bare(k):
    return re.sub(r'(/[pti])+$', '', k)


def row(key, e):
    return f'{key[0]}\t{key[1]}\t{", ".join(e["kept"])}\t{", ".join(e["dropped"])}\t{e["reads"]}'


def main():
    thes, out = sys.argv[1], sys.argv[2]
    judgements, amendments = amend.take_files(sys.argv[3:])
    th = load_thesaurus(thes)
    seen, errors, entries, order = set(), [], {}, []
    for jf in judgements:
        for raw in open(jf, encoding='utf-8'):
            raw = raw.rstrip('\n')
            if not raw.strip() or raw.startswith('-') or raw.startswith('#'):
                continue
            parts = raw.split('|')
            head = parts[0].split()
            word, pos = head[0], head[1]
            if pos not in 'nvar' or len(pos) != 1:
                errors.append(f'{jf}: {word}: part of speech {pos}')
            reads = head[2] if len(head) > 2 else '1'
            kept = [k.strip() for k in parts[1].split(',')] if len(parts) > 1 and parts[1].strip() else []
            named, default = {}, 'sense'
            for d in (parts[2].split() if len(parts) > 2 else []):
                if d.startswith('*'):
                    default = KINDS[d[1]]
                else:
                    w, k = d.rsplit(':', 1)
                    mark = ''
                    if k[-2:] in ('@2', '@3'):
                        k, mark = k[:-2], k[-2:]
                    named[w] = KINDS[k] + mark
            key = (word, pos)
            if key in seen and reads not in ('2', '3'):
                errors.append(f'{jf}: {word} {pos} twice')
                continue
            if key in seen:
                first = entries[key]
                if kept == ['=']:
                    kept = first['kept']
                mark = '@' + reads
                for k in first['kept']:
                    if bare(k) not in {bare(x) for x in kept} and not named.get(bare(k), '').endswith(mark):
                        errors.append(f'{jf}: {word}: {bare(k)} dropped at reading {reads} without {mark}')
                merged = dict(first['named'])
                if reads == '3':
                    for k in kept:
                        merged.pop(bare(k), None)
                merged.update(named)
                named, default = merged, first['default']
            else:
                if kept == ['=']:
                    errors.append(f'{jf}: {word}: "=" at a first reading')
                seen.add(key)
                order.append(key)
            for k in kept:
                if bare(k) in named:
                    errors.append(f'{jf}: {word}: {bare(k)} both kept and dropped')
                if ' ' in k or bare(k) == word:
                    errors.append(f'{jf}: {word}: kept "{k}" is no single other word')
            kw = {bare(x) for x in kept}
            dropped = [f'{w}:{k.replace("@3", "@2")}' for w, k in named.items()]
            for c in th.get(key, []):
                if c in kw or c in named:
                    continue
                dropped.append(f'{c}:phrase' if ' ' in c else f'{c}:{default}')
            entries[key] = {'kept': kept, 'named': named, 'default': default, 'dropped': dropped,
                            'reads': '2' if reads == '3' else reads}
    if errors:
        sys.stderr.write('\n'.join(errors) + '\n')
        raise SystemExit(1)
    amend.apply(entries, amendments, KINDS)
    ranks = {}
    listed = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'headwords_en.tsv')
    if os.path.exists(listed):
        for n, line in enumerate(open(listed, encoding='utf-8')):
            w, p, _ = line.split('\t')
            ranks.setdefault((w, p), n)
    judged = {k: n for n, k in enumerate(order)}
    order.sort(key=lambda k: (ranks.get(k, len(ranks)), judged[k]))
    header = [h for h in open(out, encoding='utf-8').read().split('\n') if h.startswith('#')]
    with open(out, 'w', encoding='utf-8') as f:
        f.write('\n'.join(header + [row(k, entries[k]) for k in order]) + '\n')


if __name__ == '__main__':
    main()
