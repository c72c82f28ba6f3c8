#!/usr/bin/env python3
"""Checks a supplementary lexicon (../lexicon_ru.txt, ../lexicon_en.txt) the way the program applies it
(OpenDicts.cpp, ApplyLexicon): each line's lemma gets its model's analyses with the model's stem (the
model less the ending both share) replaced by the lemma's, or where the line gives an irregular word's
stems and forms in a fourth column, by those (lexicon_stems.py). Prints, per lexicon line, what is wrong:
  - the line's stems do not make the model into the lemma, or one fits no form of the model;
  - the model is not a lemma of that part of speech the analyser knows (or is several);
  - forms of the model that do not start with its stem, or that no stem of the line fits (left out by the
    program: the model does not fit);
  - a model without its normal form (infinitive, nominative singular): the word would have none;
  - the lemma's forms hunspell rejects (`hunspell -d ru_RU -l`), where it accepts the model's form of the
    same analysis (hunspell-ru lacks the first and second persons of most verbs with -ся: for those the
    form without -ся/-сь stands in, закончусь as закончу);
  - the model's own forms hunspell rejects, but for those it lacks for every word of their kind (Russian:
    a verb's -вши gerunds, -лся/-лася pasts, imperatives, passive forms, the -ся forms of a verb without
    -ся; an adjective's short and comparative forms; a noun's plural): the analyser's paradigm of the
    model is broken (бойа, старшинаа). Those it lacks are counted apart.
A line without faults prints nothing; the last line gives the counts.

Usage (from this folder): check_lexicon.py ../lexicon_ru.txt rus
                          check_lexicon.py ../lexicon_en.txt eng
"""
import re, subprocess, sys
from collections import defaultdict
import lexicon_stems

MARKS = '¹²³⁴⁵⁶⁷⁸⁹⁰'
ANALYSER = {'rus': '/usr/share/apertium/apertium-rus-ukr/rus-ukr.automorf.bin',
            'eng': '/usr/share/apertium/apertium-eng-spa/eng-spa.automorf.bin'}
HUNSPELL = {'rus': 'ru_RU', 'eng': 'en_US'}
KINDS = {'n': {'n'}, 'a': {'adj'}, 'r': {'adv', 'preadv'},
         'v': {'vblex', 'vbmod', 'vbser', 'vaux', 'vbhaver', 'vbdo'}}
fold = lambda s: s.replace('ё', 'е')


def asked(form, tags):
    """The form hunspell is asked for: a reflexive first or second person without -ся/-сь."""
    if {'p1', 'p2'} & set(tags) and form.endswith(('ся', 'сь')):
        return form[:-2]
    return form


def main():
    path, lang = sys.argv[1], sys.argv[2]
    entries = []
    for no, raw in enumerate(open(path, encoding='utf-8'), 1):
        raw = raw.strip()
        if not raw or raw.startswith('#'):
            continue
        line = lexicon_stems.parse(raw)
        if not line or line[1] not in KINDS:
            print(f'{no}: {raw}: not "lemma<TAB>pos<TAB>model[<TAB>model-stem-=stem- ...]"')
            continue
        entries.append((no, line[0].lower(), line[1], line[2].lower(), [(a.lower(), b.lower()) for a, b in line[3]]))
    marked = lambda w: [w] + [w + m for m in MARKS[:3]]
    patterns = sorted({p + '<*>' for e in entries for p in marked(e[3].strip(MARKS))})
    listed = subprocess.run(['lt-paradigm', '-a', ANALYSER[lang]], input='\n'.join(patterns) + '\n',
                            capture_output=True, text=True).stdout
    analyses = defaultdict(list)  # analyser's lemma -> [(tags, form)]
    for line in listed.split('\n'):
        m = re.match(r'([^<]+)<(.*)>:(.*)$', line)
        if not m or '+' in m.group(2) or '#' in line or any(c in m.group(3) for c in MARKS):
            continue
        analyses[m.group(1)].append((m.group(2).split('><'), m.group(3)))
    plans, words = [], set()
    for no, lemma, pos, model, items in entries:
        lemmas = [model] if model in analyses else [l for l in analyses if l.strip(MARKS) == model]
        lemmas = [l for l in lemmas if any(t[0] in KINDS[pos] for t, f in analyses[l])]
        if len(lemmas) != 1:
            print(f'{no}: {lemma} {pos} {model}: the model is ' +
                  ('not known as ' + pos if not lemmas else 'several lemmas: ' + ' '.join(lemmas)))
            continue
        bare = model.strip(MARKS)
        stems = lexicon_stems.stems_of(lemma, bare, items, fold)
        made, left = [], []
        for tags, form in analyses[lemmas[0]]:
            if tags[0] not in KINDS[pos] or (lang == 'rus' and {'comp', 'sup'} & set(tags)):
                continue  # the program gives the lexicon's Russian adjectives no comparative
            new, _ = lexicon_stems.make(form, stems, fold)
            if new is None:
                left.append(form)
            elif new:
                made.append((form, new, tags))
        for why in lexicon_stems.faults(lemma, bare, items, [f for t, f in analyses[lemmas[0]]
                                                             if t[0] in KINDS[pos]], fold):
            print(f'{no}: {lemma} {pos} {model}: {why}')
        # a plural-only noun's normal form is its nominative plural
        plural = pos == 'n' and not any('sg' in t for t, f in analyses[lemmas[0]] if t[0] in KINDS[pos])
        normal = lambda t: ('inf' in t if pos == 'v' else 'nom' in t and ('sg' in t or 'sp' in t or plural) and
                            not {'short', 'comp', 'cmp'} & set(t) if pos in 'na' else True)
        if not any(normal(t) for t, f in analyses[lemmas[0]] if t[0] in KINDS[pos]) and lang == 'rus':
            print(f'{no}: {lemma} {pos} {model}: the model has no normal form')
        plans.append((no, lemma, pos, model, made, left))
        words.update(g for old, new, tags in made for f in (old, new) for h in (f, asked(f, tags)) for g in (h, fold(h)))
    unknown = set(subprocess.run(['hunspell', '-d', HUNSPELL[lang], '-l'], input='\n'.join(sorted(words)) + '\n',
                                 capture_output=True, text=True).stdout.split())
    # A form spelt with ё is right where hunspell knows it with е (the analyser writes either).
    rejected = {w for w in unknown if fold(w) in unknown}
    refused = lambda form, tags: form in rejected and asked(form, tags) in rejected
    def excused(pos, model, tags, form):
        if lang != 'rus':
            return False
        t = set(tags)
        if pos == 'v':
            reflexive = model.endswith(('ся', 'сь'))
            return (bool(re.search(r'(вши|вшись|лся|лася|лося|лися)$', form)) or bool({'pasv', 'imp', 'adv'} & t) or
                    (not reflexive and form.endswith(('ся', 'сь'))))
        if pos == 'a':
            return bool({'short', 'comp', 'cmp'} & t)
        return pos == 'n' and 'pl' in t
    faulty = own = 0
    for no, lemma, pos, model, made, left in plans:
        bad = sorted({new for old, new, tags in made if refused(new, tags) and not refused(old, tags)})
        broken = sorted({old for old, new, tags in made if refused(old, tags) and not excused(pos, model, tags, old)})
        own += len({new for old, new, tags in made if refused(new, tags) and refused(old, tags)})
        if bad or left or broken:
            faulty += 1
            text = f'{no}: {lemma} {pos} {model}:'
            if left:
                text += ' model forms left out: ' + ' '.join(sorted(set(left)))
            if broken:
                text += ' model forms hunspell rejects: ' + ' '.join(broken)
            if bad:
                text += ' rejected: ' + ' '.join(bad)
            print(text)
    print(f'{len(entries)} lines, {faulty} with faults; {own} forms hunspell rejects for the model too')


main()
