#!/usr/bin/env python3
"""Noun paradigm tables for the morphology fixture writer, made by Apertium's Russian generator.

Lists nouns of the Russian analyser (lt-paradigm over rus-ukr.automorf.bin), spreads a choice of COUNT
of them evenly over the sorted list, and generates their twelve case and number forms with
`lt-proc -g` over ukr-rus.autogen.bin. Prints table lines for qxmorphfixture:

    lemma-key <TAB> FORM <TAB> С <TAB> case,number <TAB> gender,animacy

(им рд дт вн тв пр, ед мн, мр жр ср, од но). The first line of a noun is its nominative singular; forms
the generator cannot make are left out, and so are nouns without a nominative singular.

usage: ltproc_paradigms.py [--count N] [--lemmas WORD,WORD,...] [--data DIR]
"""
import argparse
import re
import subprocess
import sys

CASES = [("nom", "им"), ("gen", "рд"), ("dat", "дт"), ("acc", "вн"), ("ins", "тв"), ("prp", "пр")]
NUMBERS = [("sg", "ед"), ("pl", "мн")]
GENDERS = {"m": "мр", "f": "жр", "nt": "ср"}
ANIMACY = {"aa": "од", "nn": "но"}
WORD = re.compile(r"^[а-яё]+$")


def run(args, text):
    done = subprocess.run(args, input=text.encode("utf-8"), stdout=subprocess.PIPE, check=True)
    return done.stdout.decode("utf-8")


def list_nouns(data):
    nouns = set()
    for g in GENDERS:
        for a in ANIMACY:
            out = run(["lt-paradigm", "-a", data + "/rus-ukr.automorf.bin"], "*<n><%s><%s><sg><nom>\n" % (g, a))
            for line in out.splitlines():
                m = re.match(r"^([^<]+)<n><(m|f|nt)><(aa|nn)><sg><nom>:", line)
                if m and WORD.match(m.group(1)):
                    nouns.add((m.group(1), m.group(2), m.group(3)))
    return sorted(nouns)


def tags_of(data, words):
    """(lemma, gender, animacy) of each word read as a nominative singular noun."""
    out = run(["lt-proc", "-w", data + "/rus-ukr.automorf.bin"], "\n".join(words) + "\n")
    found = []
    for line in out.splitlines():
        for m in re.finditer(r"/([^/<$]+)<n><(m|f|nt)><(aa|nn)><sg><nom>", line):
            found.append((m.group(1), m.group(2), m.group(3)))
            break
    return found


def generate(data, nouns):
    cells = [(c, n) for n in NUMBERS for c in CASES]
    query = "".join("^%s<n><%s><%s><%s><%s>$\n" % (l, g, a, n[0], c[0]) for (l, g, a) in nouns for (c, n) in cells)
    out = run(["lt-proc", "-g", data + "/ukr-rus.autogen.bin"], query).split("\n")
    rows = []
    for i, (l, g, a) in enumerate(nouns):
        forms = out[i * len(cells):(i + 1) * len(cells)]
        lines = []
        for (c, n), form in zip(cells, forms):
            form = form.strip()
            if not form or form.startswith("#") or not WORD.match(form):
                continue
            lines.append("%s#%s#%s\t%s\tС\t%s,%s\t%s,%s" % (l, g, a, form.upper(), c[1], n[1], GENDERS[g], ANIMACY[a]))
        if lines and lines[0].split("\t")[3] == "им,ед":
            rows.extend(lines)
    return rows


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--count", type=int, default=50)
    p.add_argument("--lemmas", default="")
    p.add_argument("--data", default="/usr/share/apertium/apertium-rus-ukr")
    args = p.parse_args()
    if args.lemmas:
        nouns = tags_of(args.data, args.lemmas.split(","))
    else:
        every = list_nouns(args.data)
        step = max(1, len(every) // max(1, args.count))
        nouns = every[::step][:args.count]
    sys.stdout.write("\n".join(generate(args.data, nouns)) + "\n")


if __name__ == "__main__":
    main()
