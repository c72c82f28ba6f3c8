#!/usr/bin/env python3
"""Lists the Russian headword candidates of curated_ru.txt, most frequent first.

Reads the 1-gram section of onboard-data's Russian model, keeps lower-case
Cyrillic forms (capitalised ones are mostly names and abbreviations), lemmatises
them with apertium-rus-ukr's analyser (hunspell-ru's stemmer for forms it does
not know), shares each form's count among its readings and sums the counts per
(lemma, part of speech). Prints "lemma<TAB>pos<TAB>count" for nouns (n), verbs
(v), adjectives (a) and adverbs (r); the editor then strikes function words and
analyser artefacts by hand.
"""
import collections, re, subprocess

LM = '/usr/share/onboard/models/ru_RU.lm'
MORF = '/usr/share/apertium/apertium-rus-ukr/rus-ukr.automorf.bin'
POS = {'n': 'n', 'vblex': 'v', 'adj': 'a', 'adv': 'r'}


def readings(analysis):
    parts = re.match(r'\^([^$]*)\$', analysis).group(1).split('/')
    if parts[1].startswith('*'):
        return None
    out = set()
    for p in parts[1:]:
        m = re.match(r'([^<]+)((?:<[^>]+>)*)', p)
        tags = re.findall(r'<([^>]+)>', m.group(2))
        out.add((re.sub('[¹²³⁴]', '', m.group(1)).lower(), POS.get(tags[0] if tags else '', 'x')))
    return out


def analyse(words):
    text = '\n'.join(w + ' .' for w in words) + '\n'
    return subprocess.run(['lt-proc', MORF], input=text, capture_output=True, text=True).stdout.split('\n')


def main():
    counts, section = collections.Counter(), False
    for line in open(LM, encoding='utf-8'):
        line = line.rstrip('\n')
        if line.startswith('\\1-grams'):
            section = True
            continue
        if line.startswith('\\2-grams'):
            break
        if not section or not line:
            continue
        count, word = line.split(' ', 1)
        if re.fullmatch(r'[а-яё-]+', word):
            counts[word] += int(count)
    forms = list(counts)
    analysed = dict(zip(forms, analyse(forms)))
    unknown = [f for f in forms if readings(analysed[f]) is None]
    stems = collections.defaultdict(set)
    out = subprocess.run(['hunspell', '-d', 'ru_RU', '-s'], input='\n'.join(unknown) + '\n',
                         capture_output=True, text=True).stdout
    for line in out.split('\n'):
        p = line.split()
        if len(p) == 2:
            stems[p[0]].add(p[1])
    stem_list = sorted({s for v in stems.values() for s in v})
    stem_pos = {}
    for s, a in zip(stem_list, analyse(stem_list)):
        r = readings(a) if a.startswith('^') else None
        own = [p for l, p in (r or []) if l == s]
        stem_pos[s] = own[0] if own else ('v' if re.search(r'(ть|ться|ти|чь)$', s)
                                          else 'a' if re.search(r'(ый|ий|ой)$', s) else 'n')
    lemmas = collections.Counter()
    for f in forms:
        rd = readings(analysed[f])
        if rd is None:
            rd = {(s, stem_pos[s]) for s in (stems.get(f) or {f}) if s in stem_pos} or {(f, 'n')}
        for r in rd:
            lemmas[r] += counts[f] / len(rd)
    for (lemma, pos), c in lemmas.most_common():
        if pos != 'x' and len(lemma) > 1:
            print(f'{lemma}\t{pos}\t{int(c)}')


main()
