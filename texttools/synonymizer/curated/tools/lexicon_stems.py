"""The stems of a supplementary lexicon's line as the program takes them (OpenDicts.cpp, ReadLexicon and
ApplyLexicon), shared by check_lexicon.py and check_lexicon_en.py.

A line "lemma<TAB>pos<TAB>model" puts the lemma's stem for the model's: each less the ending they share.
A fourth column gives an irregular word's own items, apart by spaces: "сним-=возьм-" puts the stem
возьм- for the model's сним-, "копти=трать" the whole form трать for the model's копти, "студенты=" leaves
the model's студенты out. A form of the model takes the item of that whole form, else the stem item with
the longest stem it starts with; a form no item fits is left out.
"""


def parse(line):
    """(lemma, pos, model, items) of a line's columns as written, items [(left, right)]; None when out of
    format."""
    cols = line.split('\t')
    if len(cols) not in (3, 4) or not cols[0].strip() or not cols[2].strip():
        return None
    items = []
    if len(cols) == 4:
        for item in cols[3].split():
            sides = item.split('=')
            stem = sides[0].endswith('-')
            if len(sides) != 2 or len(sides[0]) <= stem or (
                    len(sides[1]) <= 1 or not sides[1].endswith('-') if stem else sides[1].endswith('-')):
                return None
            items.append((sides[0], sides[1]))
        if not items:
            return None
    return cols[0].strip(), cols[1].strip(), cols[2].strip(), items


def stems_of(lemma, model, items, fold=lambda s: s):
    """The items the program uses: the line's own, else the stems less the ending lemma and model share."""
    if items:
        return items
    n = 0
    while n < len(lemma) and n < len(model) and fold(lemma[-1 - n]) == fold(model[-1 - n]):
        n += 1
    return [(model[:len(model) - n] + '-', lemma[:len(lemma) - n] + '-')]


def make(form, items, fold=lambda s: s):
    """(the lemma's form of a model's form, None where no item fits, '' where its item leaves it out; the
    index of the item used)."""
    best = None
    for k, (left, right) in enumerate(items):
        if not left.endswith('-'):
            if fold(left) == fold(form):
                best = k
                break
        elif fold(form).startswith(fold(left[:-1])) and (best is None or len(items[best][0]) < len(left)):
            best = k
    if best is None:
        return None, None
    left, right = items[best]
    return (right[:-1] + form[len(left) - 1:] if left.endswith('-') else right), best


def faults(lemma, model, items, forms, fold=lambda s: s):
    """What the program reports for a line with items of its own: stems that do not make the model into the
    lemma, items that fit none of the model's forms."""
    if not items:
        return []
    made, _ = make(model, items, fold)
    if made is None or fold(made) != fold(lemma):
        return [f'the stems make the model {model} into "{made or ""}", not the lemma']
    used = {make(f, items, fold)[1] for f in forms}
    unused = [left for k, (left, right) in enumerate(items) if k not in used]
    return ['no form of the model fits ' + ' '.join(unused)] if unused else []
