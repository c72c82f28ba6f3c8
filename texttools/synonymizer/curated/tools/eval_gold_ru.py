#!/usr/bin/env python3
"""Rough check of curated_ru.txt against a gold file of texttools/bench/data:
lemmatises each word with apertium-rus's analyser and hunspell-ru, looks up the
pairs that hold in any context (not /p) and prints the share of words that a
run could replace and how many of those substitutes the gold accepts (averaged
over the entry's synonyms, as a random choice would draw them). It does not
know parts of speech in context, so it over-counts a little (an adverb read as
its adjective, a /g pair in the singular); bench_synquality gives the real figures.
Usage: eval_gold_ru.py curated_ru.txt gold_ru.txt"""
import re,subprocess,sys
base=sys.argv[1]; gold=sys.argv[2]
syn={}
for l in open(base):
    if l.startswith('#'): continue
    r=l.rstrip('\n').split('\t')
    fr=[re.sub(r'/[tig]+$','',k) for k in r[2].split(', ') if k and not k.endswith('/p')]
    if fr: syn.setdefault(r[0],[]).extend(fr)
toks=[]
for line in open(gold):
    if line.startswith('#') or not line.strip(): continue
    for m in re.finditer(r'([А-Яа-яЁё-]+)(\{([^}]*)\})?',line):
        w=m.group(1); acc=None
        if m.group(2) is not None:
            acc={a.strip().replace('ё','е') for a in m.group(3).split(',') if a.strip()}
        toks.append((w,acc))
forms=sorted({w.lower() for w,_ in toks})
out=subprocess.run(['lt-proc','/usr/share/apertium/apertium-rus-ukr/rus-ukr.automorf.bin'],input='\n'.join(f+' .' for f in forms)+'\n',capture_output=True,text=True).stdout.split('\n')
hs=subprocess.run(['hunspell','-d','ru_RU','-s'],input='\n'.join(forms)+'\n',capture_output=True,text=True).stdout
stems={}
for l in hs.split('\n'):
    p=l.split()
    if len(p)==2: stems.setdefault(p[0],set()).add(p[1])
lem={}
for f,a in zip(forms,out):
    s=set()
    m=re.match(r'\^([^$]*)\$',a)
    if m:
        for p in m.group(1).split('/')[1:]:
            if p.startswith('*'): continue
            s.add(re.sub('[¹²³⁴]','',re.match(r'([^<]+)',p).group(1)).lower())
    s|=stems.get(f,set())
    lem[f]=s
n=0;rep=0;good=0.0;judged=0;bad=[]
for w,acc in toks:
    n+=1
    cands=[]
    for l in lem[w.lower()]:
        cands+=syn.get(l,[])
    if not cands: continue
    rep+=1
    ok=sum(1 for c in cands if acc and c.replace('ё','е') in acc)/len(cands)
    good+=ok
    if ok<1: bad.append((w,cands,acc))
print(f'words {n} replaced {rep} ({rep/n:.1%}) expected precision {good/max(rep,1):.1%}')
for b in bad: print(b)
