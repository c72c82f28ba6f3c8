#!/usr/bin/env python3
"""Prints the thesaurus candidates of each headword for the editor:
"lemma pos: cand, cand, ..." (single words of mythes-en-us's rows of that
part of speech, which are WordNet 3.0's synsets; annotated terms left out).
Usage: cands_en.py headwords.tsv FIRST LAST"""
import sys
from merge_en import load_thesaurus
th = load_thesaurus('/usr/share/mythes/th_en_US_v2.dat')
rows = [l.split('\t') for l in open(sys.argv[1], encoding='utf-8')]
for w, p, _ in rows[int(sys.argv[2]):int(sys.argv[3])]:
    c = [x for x in th.get((w, p), []) if ' ' not in x]
    print(f'{w} {p}: {", ".join(c[:14])}')
