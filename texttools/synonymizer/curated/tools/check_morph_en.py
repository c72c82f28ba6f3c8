#!/usr/bin/env python3
"""Checks every headword and kept synonym of curated_en.txt against WordNet 3.0
(wordnet-base's index files): the word is listed with the entry's part of
speech. Prints the entries that fail. Usage: check_morph_en.py ../curated_en.txt"""
import re, sys

WN = '/usr/share/wordnet/index.'
FILES = {'n': 'noun', 'v': 'verb', 'a': 'adj', 'r': 'adv'}
known = set()
for p, f in FILES.items():
    for line in open(WN + f, encoding='utf-8'):
        if not line.startswith(' '):
            known.add((line.split()[0], p))
bad = 0
for line in open(sys.argv[1], encoding='utf-8'):
    if line.startswith('#'):
        continue
    head, pos, kept = line.rstrip('\n').split('\t')[:3]
    if (head.lower(), pos) not in known:
        print(f'{head} {pos}: headword not known with this part of speech')
        bad += 1
    for k in [k for k in kept.split(', ') if k]:
        w = re.sub(r'(/[pti])+$', '', k)
        if (w.lower(), pos) not in known:
            print(f'{head} {pos}: {k} not known with this part of speech')
            bad += 1
sys.exit(1 if bad else 0)
