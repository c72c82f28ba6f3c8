#!/usr/bin/python3
"""Writes foundation/tests/idn/data/idn_oracle.tsv: what two independent converters make of a table
of host names, for the IDN converter's tests.

  - Python 3's built-in "idna" codec: IDNA 2003 (nameprep + Punycode), the standard the converter
    follows; whole-name conversion, an error fails the whole name.
  - GNU idn2 (Debian package idn2): IDNA 2008 with TR46 non-transitional mapping.

Columns: id, operation (E = Encode, D = Decode), input, Python's result, idn2's result. A converter
that refuses the input gives "!" followed by its reason. Escapes: "\\uXXXX" for characters that are
hard to read in the table. Run once with LC_ALL=C.UTF-8; the output is committed.
"""
import subprocess
import sys

HOSTS_TO_ENCODE = [
    ("e01", "пример.рф"),
    ("e02", "ПРИМЕР.РФ"),
    ("e03", "Пример.Рф"),
    ("e04", "www.яндекс.рф"),
    ("e05", "münchen.de"),
    ("e06", "MÜNCHEN.DE"),
    ("e07", "bücher.example.com"),
    ("e08", "example.com"),
    ("e09", "Example.COM"),
    ("e10", "xn--e1afmkfd.xn--p1ai"),
    ("e11", "пример.xn--p1ai"),
    ("e12", "straße.de"),
    ("e13", "\ufb01le.com"),
    ("e14", "\u212aelvin.com"),
    ("e15", "тест_1.рф"),
    ("e16", "тест~.рф"),
    ("e17", "пример\u3002рф"),
    ("e18", "пример\uff0eрф"),
    ("e19", "пример\uff61рф"),
    ("e20", ".пример..рф"),
    ("e21", "д" * 64 + ".рф"),
    ("e22", "café.com"),
    ("e23", "cafe\u0301.com"),
    ("e24", "日本語.jp"),
    ("e25", "한국.kr"),
    ("e26", "ÄÖÜ.de"),
    ("e27", "soft\u00adhyphen.com"),
    ("e28", "\u00ad\u200b.com"),
    ("e29", "при\u200dмер.рф"),
    ("e30", "ёлка.рф"),
    ("e31", "\u216b.com"),
    ("e32", "\u2460.com"),
    ("e33", "παράδειγμα.δοκιμή"),
    ("e34", "ΣΊΣΥΦΟΣ.gr"),
    ("e35", "مثال.إختبار"),
    ("e36", "привет-мир.рф"),
    ("e37", "-привет.рф"),
    ("e38", "123.рф"),
    ("e39", "mail.пример.рф"),
    ("e40", "пример.рф."),
    ("e41", "\u3250.com"),
    ("e42", "\u1d2c.com"),
    ("e43", "\u33c7.com"),
    ("e44", "a\u00a0b.рф"),
    ("e45", "ab\u0301\u0327.com"),
    ("e46", "x\U0001f4a9.com"),
    ("e47", "XN--пример.рф"),
]

HOSTS_TO_DECODE = [
    ("d01", "xn--e1afmkfd.xn--p1ai"),
    ("d02", "XN--E1AFMKFD.xn--p1ai"),
    ("d03", "xn--E1AFMKFD.xn--P1AI"),
    ("d04", "www.xn--d1acpjx3f.xn--p1ai"),
    ("d05", "xn--strae-oqa.de"),
    ("d06", "xn--mnchen-3ya.de"),
    ("d07", "example.com"),
    ("d08", "xn--.com"),
    ("d09", "xn--abc-.com"),
    ("d10", "xn--zzzzzzzzzzzzzzzzzzz.com"),
    ("d11", "xn--80ak6aa92e!.com"),
    ("d12", "xn--ls8h.com"),
    ("d13", "abcxn--e1afmkfd.ru"),
    ("d14", "xn--d1abbgf6aiiy.xn--p1ai"),
    ("d15", "xn--wgv71a119e.jp"),
    ("d16", "xn--3e0b707e.kr"),
    ("d17", "xn--bcher-kva.example.com"),
    ("d18", "xn--99zt52a.com"),
    ("d19", "xn--a.com"),
    ("d20", "xn--e1afmkfd-.рф"),
    ("d21", "xn--9999999999a.com"),
    ("d22", "xn--caf-dma.com"),
]


def python_encode(host):
    try:
        return host.encode("idna").decode("ascii")
    except Exception as e:  # noqa: BLE001 - any refusal is a result here
        return "!" + str(e).split(":")[-1].strip().rstrip(")")


def python_decode(host):
    try:
        return host.encode("ascii").decode("idna")
    except Exception as e:  # noqa: BLE001
        return "!" + str(e).split(":")[-1].strip().rstrip(")")


def idn2(host, decode):
    args = ["idn2", "--quiet"] + (["-d"] if decode else ["-N"]) + ["--", host]
    r = subprocess.run(args, capture_output=True, text=True, env={"LC_ALL": "C.UTF-8"})
    if r.returncode != 0:
        return "!" + (r.stderr.strip().split(": ")[-1] or "error")
    return r.stdout.strip()


def esc(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ord(ch) < 0x20 or ch in "\u00a0\u00ad\u200b\u200d" or 0x300 <= ord(ch) < 0x370 or ord(ch) > 0xFFFF:
            out.append("\\u%04x" % ord(ch) if ord(ch) <= 0xFFFF else "\\U%08x" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


w = sys.stdout.write
w("# id\top\tinput\tpython idna (IDNA 2003)\tidn2 (IDNA 2008); written by foundation/idn/tools/gen_idn_oracle.py\n")
for cid, host in HOSTS_TO_ENCODE:
    w("\t".join([cid, "E", esc(host), esc(python_encode(host)), esc(idn2(host, False))]) + "\n")
for cid, host in HOSTS_TO_DECODE:
    w("\t".join([cid, "D", esc(host), esc(python_decode(host)), esc(idn2(host, True))]) + "\n")
