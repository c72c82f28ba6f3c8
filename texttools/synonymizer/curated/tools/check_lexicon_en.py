#!/usr/bin/env python3
"""Checks the supplementary English lexicon (lexicon_en.txt: "lemma<TAB>pos<TAB>model", an irregular
word's stems and forms in a fourth column: lexicon_stems.py).

Each line's forms are made as the program makes them: the model's analyses in
apertium-eng-spa's analyser (lt-paradigm), one spelling per analysis where the
analyser has several (the one its generator gives, lt-proc -g), and the model's
stem (the model less the ending it shares with the lemma) replaced by the
lemma's (or by the line's own stems and forms); forms that do not start with the model's stem (that no
stem of the line fits) are left out. Prints,
per line, what the program would not take (model unknown with that part of
speech, lemma already known, no form, a verb without its past, participles or
-ing form, a noun without its singular or plural where the model has it) and the
generated forms hunspell (hunspell-en-us) rejects. With -v it prints every
line's forms. Exit status 1 when a line is flagged.

Usage (from this folder): check_lexicon_en.py [-v] ../lexicon_en.txt
"""
import collections, subprocess, sys
import lexicon_stems

ANALYSER = '/usr/share/apertium/apertium-eng-spa/eng-spa.automorf.bin'
GENERATOR = '/usr/share/apertium/apertium-eng-spa/spa-eng.autogen.bin'
KINDS = {'n': {'n'}, 'v': {'vblex', 'vbmod', 'vbser', 'vaux', 'vbhaver', 'vbdo'}, 'a': {'adj'},
         'r': {'adv', 'preadv'}}
POS = {'n', 'v', 'a', 'r'}


def read_lexicon(path):
    lines = []
    for no, raw in enumerate(open(path, encoding='utf-8'), 1):
        raw = raw.rstrip('\n')
        if not raw.strip() or raw.startswith('#'):
            continue
        line = lexicon_stems.parse(raw)
        if not line or line[1] not in POS:
            lines.append((no, raw, None, None, None, None))
        else:
            lines.append((no, raw) + line)
    return lines


def analyses(lemmas):
    """lemma -> [(tags tuple, form)] of the analyser, one spelling per analysis (the generator's)."""
    pats = ''.join(f'{w}<*>\n' for w in sorted(lemmas))
    out = subprocess.run(['lt-paradigm', '-a', ANALYSER], input=pats, capture_output=True, text=True,
                         check=True).stdout
    by = collections.defaultdict(list)
    for line in out.splitlines():
        if '>:' not in line or '#' in line or '+' in line:
            continue
        key, form = line.split('>:', 1)
        lemma, tags = key.split('<', 1)
        k = (lemma, tuple(tags.split('><')))
        if form and form not in by[k]:
            by[k].append(form)
    several = [k for k, v in by.items() if len(v) > 1]
    query = ''.join(f'^{k[0]}<{"><".join(k[1])}>$\n' for k in several)
    made = subprocess.run(['lt-proc', '-g', GENERATOR], input=query, capture_output=True, text=True,
                          check=True).stdout.split('\n') if several else []
    for k, g in zip(several, made):
        g = g.strip().lstrip('~')
        if g and not g.startswith('#') and g in by[k]:
            by[k] = [g]
    res = collections.defaultdict(list)
    for (lemma, tags), forms in by.items():
        for f in forms:
            res[lemma].append((tags, f))
    return res


def derive(lemma, model, items, model_analyses):
    """The lemma's analyses as the program makes them from the model's (lemma spelt as written)."""
    stems = lexicon_stems.stems_of(lemma, model.lower(), items, str.lower)
    out = []
    for tags, form in model_analyses:
        new, _ = lexicon_stems.make(form, stems, str.lower)
        if new and (tags, new) not in out:
            out.append((tags, new))
    return out


def missing_forms(pos, model_an, made):
    """What the program's run needs and the derived forms lack."""
    have = {t for tags, f in made for t in tags}
    mhave = {t for tags, f in model_an for t in tags}
    need = {'v': ['inf', 'pri', 'past', 'pp', 'ger'], 'n': ['sg', 'pl'], 'a': ['comp', 'sup'],
            'r': ['comp', 'sup']}[pos]
    return [t for t in need if (t in mhave or pos == 'v') and t not in have]


def main():
    args = [a for a in sys.argv[1:] if a != '-v']
    verbose = '-v' in sys.argv[1:]
    lines = read_lexicon(args[0] if args else '../lexicon_en.txt')
    words = {l[2].lower() for l in lines if l[2]} | {l[4].lower() for l in lines if l[4]}
    an = analyses(words)
    made_all, flagged, seen = {}, 0, set()
    problems = collections.defaultdict(list)
    for no, raw, lemma, pos, model, items in lines:
        if lemma is None:
            problems[no].append(f'not "lemma<TAB>pos<TAB>model[<TAB>model-stem-=stem- ...]": {raw!r}')
            continue
        if (lemma.lower(), pos) in seen:
            problems[no].append('listed twice')
        seen.add((lemma.lower(), pos))
        # known with its normal form: a lemma the analyser has without it takes the line's forms instead
        if any(tags[0] in KINDS[pos] and f.lower() == lemma.lower() for tags, f in an.get(lemma.lower(), [])):
            problems[no].append(f'already known to the analyser as {pos}')
        mod = [(tags, f) for tags, f in an.get(model.lower(), []) if tags[0] in KINDS[pos]]
        if not mod:
            problems[no].append(f'model {model} not known as {pos}')
            continue
        problems[no] += lexicon_stems.faults(lemma, model.lower(), items, [f for tags, f in mod], str.lower)
        made = derive(lemma, model, items, mod)
        if not made:
            problems[no].append(f'no form of {model} starts with its stem')
            continue
        if not any(f == lemma for tags, f in made):
            problems[no].append('the lemma itself is not among the forms')
        per = collections.Counter(tags for tags, f in made)
        if any(n > 1 for n in per.values()):
            problems[no].append('several forms for one analysis: ' +
                                ', '.join(f for tags, f in made if per[tags] > 1))
        gaps = missing_forms(pos, mod, made)
        if gaps:
            problems[no].append('no form for ' + ', '.join(gaps))
        made_all[no] = made
    forms = sorted({f for made in made_all.values() for tags, f in made})
    rejected = set(subprocess.run(['hunspell', '-d', 'en_US', '-l'], input='\n'.join(forms) + '\n',
                                  capture_output=True, text=True, check=True).stdout.split())
    for no, raw, lemma, pos, model, items in lines:
        made = made_all.get(no, [])
        bad = sorted({f for tags, f in made if f in rejected})
        if bad:
            problems[no].append('hunspell rejects ' + ' '.join(bad))
        if problems[no]:
            flagged += 1
            print(f'{no}: {lemma} {pos} {model}: ' + '; '.join(problems[no]))
        elif verbose:
            print(f'{no}: {lemma} {pos} {model}: ' + ' '.join(dict.fromkeys(f for tags, f in made)))
    print(f'{len(lines)} lines, {flagged} flagged', file=sys.stderr)
    sys.exit(1 if flagged else 0)


if __name__ == '__main__':
    main()
