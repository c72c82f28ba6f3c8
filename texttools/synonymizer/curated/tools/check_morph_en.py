#!/usr/bin/env python3
"""Checks every headword and kept synonym of curated_en.txt against WordNet 3.0
(wordnet-base's index files) and against the morphology the program builds from
apertium-eng-spa's analyser (lt-paradigm) with the supplementary lexicon
(lexicon_en.txt beside the source): the word is listed with the entry's part of
speech. A word of the lexicon counts as known to both. Prints the entries that
fail. Usage: check_morph_en.py ../curated_en.txt [../lexicon_en.txt]

With --amend it prints instead the amendment lines (amend.py) for the words the
morphology lacks: "headword pos|*:u" when the headword is unknown, else
"headword pos|word:u ...". Run it on a merge without the morphology amendments
to rebuild judged_en/r4morph.txt's list."""
import os, re, subprocess, sys

WN = '/usr/share/wordnet/index.'
FILES = {'n': 'noun', 'v': 'verb', 'a': 'adj', 'r': 'adv'}
ANALYSER = '/usr/share/apertium/apertium-eng-spa/eng-spa.automorf.bin'
KINDS = {'n': {'n'}, 'v': {'vblex', 'vbmod', 'vbser', 'vaux', 'vbhaver', 'vbdo'}, 'a': {'adj'},
         'r': {'adv', 'preadv'}}


def lexicon_words(path):
    words = set()
    if os.path.exists(path):
        for line in open(path, encoding='utf-8'):
            cols = line.rstrip('\n').split('\t')
            if not line.startswith('#') and len(cols) in (3, 4):
                words.add((cols[0].lower(), cols[1]))
    return words


def analyser_words(words):
    """(word, pos) pairs the analyser lists as a lemma with that part of speech."""
    pats = ''.join(f'{w}<*>\n' for w in sorted(words))
    out = subprocess.run(['lt-paradigm', '-a', ANALYSER], input=pats, capture_output=True, text=True,
                         check=True).stdout
    known = set()
    for line in out.splitlines():
        if '<' in line and '>:' in line:
            lemma, tags = line.split('<', 1)
            kind = tags.split('>', 1)[0]
            for p, kinds in KINDS.items():
                if kind in kinds:
                    known.add((lemma.lower(), p))
    return known


def main():
    args = [a for a in sys.argv[1:] if a != '--amend']
    amend = '--amend' in sys.argv[1:]
    source = args[0]
    lexicon = lexicon_words(args[1] if len(args) > 1 else os.path.join(os.path.dirname(source), 'lexicon_en.txt'))
    wordnet = set()
    for p, f in FILES.items():
        for line in open(WN + f, encoding='utf-8'):
            if not line.startswith(' '):
                wordnet.add((line.split()[0], p))
    entries = []
    for line in open(source, encoding='utf-8'):
        if line.startswith('#'):
            continue
        head, pos, kept = line.rstrip('\n').split('\t')[:3]
        entries.append((head, pos, [k for k in kept.split(', ') if k]))
    words = {w.lower() for h, p, ks in entries for w in [h] + [re.sub(r'(/[pti])+$', '', k) for k in ks]
             if ' ' not in w}
    morph = analyser_words(words) | lexicon
    bad = 0
    for head, pos, kept in entries:
        syns = [re.sub(r'(/[pti])+$', '', k) for k in kept]
        if amend:
            if not kept:
                continue
            if (head.lower(), pos) not in morph:
                print(f'{head} {pos}|*:u')
                continue
            lacking = [w for w in syns if ' ' not in w and (w.lower(), pos) not in morph]
            if lacking:
                print(f'{head} {pos}|' + ' '.join(f'{w}:u' for w in lacking))
            continue
        for word, what in [(head, 'headword')] + [(w, k) for w, k in zip(syns, kept)]:
            key = (word.lower(), pos)
            if key not in wordnet and key not in lexicon:
                print(f'{head} {pos}: {what} not known with this part of speech')
                bad += 1
            elif kept and key not in morph and ' ' not in word:
                print(f'{head} {pos}: {what} not in the morphology with this part of speech')
                bad += 1
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
