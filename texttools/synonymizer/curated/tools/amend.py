"""Amendments to the merged entries of a curated source, applied once every
reading is in (merge_ru.py and merge_en.py, option "--amend FILE").

A line "headword pos|item item ..." where an item "word:k" moves a kept
synonym to the dropped ones with kind k (a one-letter kind of the merge
script), "*:k" moves every kept synonym so (the headword itself cannot be
used), and "word/f" adds the flags f to a kept synonym ("word/p": phrase-bound
only; "word/g": a noun of another gender, a run's choice only where the head
word is plural). They record what the morphology (qxcuratedbase check) cannot use, apart
from the readings; an amendment whose synonym a later reading no longer keeps
is reported and skipped.
"""
import re, sys


def take_files(args):
    """The judgement files and the amendment files ("--amend FILE") of a command line."""
    files, amendments = list(args), []
    while '--amend' in files:
        at = files.index('--amend')
        amendments.append(files[at + 1])
        del files[at:at + 2]
    return files, amendments


def apply(entries, paths, kinds, fold=lambda w: w):
    """Applies the amendment files to entries[(word, pos)] = {'kept': [...], 'dropped': [...]}."""
    bare = lambda k: fold(re.sub(r'(/[ptig]+)+$', '', k))
    for af in paths:
        for raw in open(af, encoding='utf-8'):
            raw = raw.rstrip('\n')
            if not raw.strip() or raw.startswith('#'):
                continue
            head, items = raw.split('|', 1)
            word, pos = head.split()[:2]
            e = entries.get((word, pos))
            if e is None:
                sys.stderr.write(f'{af}: {word} {pos}: no such entry, skipped\n')
                continue
            for item in items.split():
                extra = None
                if item.startswith('*:'):
                    targets, kind = [bare(k) for k in e['kept']], kinds[item[2:]]
                elif ':' in item:
                    w, k = item.rsplit(':', 1)
                    targets, kind = [fold(w)], kinds[k]
                else:
                    targets, kind = [bare(item)], None
                    extra = item.split('/', 1)[1] if '/' in item else 'p'
                for t in targets:
                    at = [i for i, k in enumerate(e['kept']) if bare(k) == t]
                    if not at:
                        sys.stderr.write(f'{af}: {word}: {t} is not kept, skipped\n')
                        continue
                    k = e['kept'][at[0]]
                    plain = re.sub(r'(/[ptig]+)+$', '', k)
                    if kind:
                        del e['kept'][at[0]]
                        e['dropped'].append(f'{plain}:{kind}')
                    else:
                        have = ''.join(re.findall(r'/([ptig]+)', k[len(plain):])) + extra
                        if 'p' in have and 'g' in have:
                            # a phrase-bound pair is the menu's in either number
                            sys.stderr.write(f'{af}: {word}: {t} is phrase-bound, /g skipped\n')
                            have = have.replace('g', '')
                        e['kept'][at[0]] = plain + '/' + ''.join(f for f in 'ptig' if f in have)
