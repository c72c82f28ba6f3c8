#!/usr/bin/env python3
"""Lists the English headword candidates of curated_en.txt, most frequent first.

Reads the 1-gram section of onboard-data's English model
(/usr/share/onboard/models/en_US.lm), keeps lower-case alphabetic forms
(capitalised ones are mostly names and abbreviations), lemmatises them with
WordNet's morphology (the exception lists and detachment rules of morphy,
over wordnet-base's index files), shares each form's count among its
readings in proportion to WordNet's tagged-sense counts (plus one) and sums
the counts per (lemma, part of speech). Prints "lemma<TAB>pos<TAB>count"
for nouns (n), verbs (v), adjectives (a) and adverbs (r), function words left
out; readings with a twentieth of the tagged senses or
less dropped; the editor then strikes the remaining non-content words by hand.
"""
import collections, re

LM = '/usr/share/onboard/models/en_US.lm'
WN = '/usr/share/wordnet/'
FILES = {'n': 'noun', 'v': 'verb', 'a': 'adj', 'r': 'adv'}
RULES = {'n': [('s', ''), ('ses', 's'), ('xes', 'x'), ('zes', 'z'), ('ches', 'ch'), ('shes', 'sh'),
               ('men', 'man'), ('ies', 'y')],
         'v': [('s', ''), ('ies', 'y'), ('es', 'e'), ('es', ''), ('ed', 'e'), ('ed', ''), ('ing', 'e'), ('ing', '')],
         'a': [('er', ''), ('est', ''), ('er', 'e'), ('est', 'e')],
         'r': []}
FUNCTION = set('''a an the this that these those i me my mine you your yours he him his she her hers it its we us
our ours they them their theirs who whom whose which what whatever whoever and or but nor so yet for if then
than because although though while as at by from in into of off on onto out over to up upon with within without
about above across after against along among around before behind below beneath beside besides between beyond
down during except inside like near outside past since through throughout till toward towards under underneath
until unto via be am is are was were been being have has had having do does did done doing will would shall
should can could may might must ought not no yes all any both each either every few many more most much neither
none one other several some such own same there here where when why how very too also just only even still
else ever never now again once always often already almost quite rather perhaps maybe anyway however therefore
thus hence else something nothing anything everything someone anyone everyone nobody somebody anybody everybody
myself yourself himself herself itself ourselves themselves oh ok okay hey hi hello please thanks etc mr mrs ms
two three four five six seven eight nine ten hundred thousand million billion first second third whether'''.split())


def load():
    index, exc = {}, {}
    for p, f in FILES.items():
        for line in open(WN + 'index.' + f, encoding='utf-8'):
            if line.startswith(' '):
                continue
            parts = line.split()
            ptrs = int(parts[3])
            index[(parts[0], p)] = int(parts[5 + ptrs])     # tagsense_cnt
        for line in open(WN + f + '.exc', encoding='utf-8'):
            parts = line.split()
            exc.setdefault((parts[0], p), []).extend(parts[1:])
    return index, exc


def lemmas(form, index, exc):
    out = set()
    for p in FILES:
        bases = set()
        for base in exc.get((form, p), []):
            if (base, p) in index:
                out.add((base, p))
        for suf, rep in RULES[p]:
            if form.endswith(suf) and len(form) > len(suf) + 1:
                base = form[:len(form) - len(suf)] + rep
                if (base, p) in index:
                    bases.add((base, p))
        # an inflected form that WordNet also lists on its own ("years")
        # counts for its base
        out |= bases or ({(form, p)} if (form, p) in index else set())
    return out


def main():
    index, exc = load()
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
        if re.fullmatch(r'[a-z]+', word) and word not in FUNCTION:
            counts[word] += int(count)
    total = collections.Counter()
    for form, c in counts.items():
        rd = lemmas(form, index, exc)
        rd = {r for r in rd if r[0] not in FUNCTION}
        if not rd:
            continue
        weight = {r: index[r] + 1 for r in rd}
        s = sum(weight.values())
        # readings with a twentieth of the form's tagged senses or less are
        # left out ("time" as a verb)
        rd = {r for r in rd if weight[r] * 20 > s} or rd
        s = sum(weight[r] for r in rd)
        for r in rd:
            total[r] += c * weight[r] / s
    for (lemma, pos), c in total.most_common():
        if len(lemma) > 1:
            print(f'{lemma}\t{pos}\t{int(c)}')


main()
