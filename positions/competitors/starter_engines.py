#!/usr/bin/env python3
"""Writes the competitor search's starter engines: projects/engines/i_fposengines.bin, their icons and
the list of their script digests in positions/competitors/StarterEngines.cpp.

    starter_engines.py [DATA_ROOT [SOURCE_FILE]]

Each engine asks a search engine the position monitor checks, at the address the check uses (an
"{endpoint:NAME}" marker, so that the endpoints table decides the host), and its script is the new-engine
template projects/redactor/epsource.inc with the template's own link finding replaced by the check's
rule for that engine. Run it after changing the template or the table below; a test checks that the
shipped files agree with it. With arguments it writes under DATA_ROOT (and SOURCE_FILE) instead.
"""
import hashlib
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MARKER = bytes([0x08, 0xAC, 0x1C, 0x5A, 0x64, 0x3B, 0xDF, 0xC7, 0x00, 0x40])

# name, host (names the icon), query link, the extraction rule, icon colour, icon letter
ENGINES = [
    ('Yandex', 'yandex.ru', '{endpoint:yandex.search}/yandsearch?text=[query_text]&rstr=-[region]&numdoc=[max_results_get]',
     'GetLinksFronYandexPage', (0xFF, 0x33, 0x33), 'Y'),
    ('Google', 'www.google.com', '{endpoint:google.search}/search?hl=ru&q=[query_text]&cr=[region]&num=[max_results_get]',
     'GetLinksFromGooglePage', (0x42, 0x85, 0xF4), 'G'),
    ('Rambler', 'nova.rambler.ru', '{endpoint:rambler.search}/srch?query=[query_text]',
     'GetLinksFromRamblerPage', (0x31, 0x5E, 0xFB), 'R'),
    ('Yahoo', 'ru.search.yahoo.com', '{endpoint:yahoo.search}/search?ei=utf-8&vc=[region]&p=[query_text]&n=[max_results_get]',
     'GetLinksFromYahooPage', (0x72, 0x0E, 0x9E), 'Y'),
    ('Bing', 'www.bing.com', '{endpoint:bing.search}/search?q=[query_text]&filt=all&count=[max_results_get]',
     'GetLinksFromBingPage', (0x00, 0x80, 0x80), 'B'),
    ('Mail', 'go.mail.ru', '{endpoint:mail.search}/search?q=[query_text]&ge=[region]',
     'GetLinksFromMailPage', (0x00, 0x5F, 0xF9), 'M'),
    ('Aport', 'sm.aport.ru', '{endpoint:aport.search}/search?That=std&r=[query_text]&rg=[region]',
     'GetLinksFromAportPage', (0xE0, 0x7B, 0x00), 'A'),
]

RULE = '''{ --- the result links of the page --- }
{ The result links as the position monitor reads this engine's page. }
procedure ExtractLinks(const Page: string; Urls, Titles: TStringList);
var
  Extractor: TdefEngineExtractor;
  K: Integer;
begin
  Extractor := TdefEngineExtractor.Create;
  try
    Extractor.SetText(Page);
    Extractor.%s;
    for K := 0 to Extractor.Links.Count - 1 do
    begin
      Urls.Add(Trim(Extractor.Links.Items[K].hRef));
      Titles.Add(Trim(strip_tags(Extractor.Links.Items[K].Name, False)));
    end;
  finally
    Extractor.Free;
  end;
end;
{ --- end of the result links --- }'''

# 5 x 7 letters of the icons, a row a string.
LETTERS = {
    'Y': ['X...X', 'X...X', '.X.X.', '..X..', '..X..', '..X..', '..X..'],
    'G': ['.XXX.', 'X...X', 'X....', 'X.XXX', 'X...X', 'X...X', '.XXX.'],
    'R': ['XXXX.', 'X...X', 'X...X', 'XXXX.', 'X.X..', 'X..X.', 'X...X'],
    'B': ['XXXX.', 'X...X', 'X...X', 'XXXX.', 'X...X', 'X...X', 'XXXX.'],
    'M': ['X...X', 'XX.XX', 'X.X.X', 'X.X.X', 'X...X', 'X...X', 'X...X'],
    'A': ['.XXX.', 'X...X', 'X...X', 'XXXXX', 'X...X', 'X...X', 'X...X'],
}


def string(text):
    b = text.encode('utf-8')
    return struct.pack('<i', len(b)) + b


def record(host, link, script):
    """An engine record: no regions, a new engine's settings, no proxy."""
    out = MARKER + string(host) + struct.pack('<ii', 20, 10) + struct.pack('<B', 1) + struct.pack('<i', 0)
    out += string('') + string('')
    out += MARKER + string(script) + string(link) + string('') + string('GET') + struct.pack('<i', 5000)
    out += struct.pack('<i', 0) + string('') + string('') + string('') + string('')
    out += MARKER + struct.pack('<i', 0) + MARKER
    return out


def section(name, data):
    n = name.encode('utf-8')
    return struct.pack('<i', len(n)) + n + struct.pack('<q', len(data)) + data


def icon(colour, letter):
    """A 16 x 16 icon, 32 bits a pixel: a square of the colour with the letter in white."""
    size = 16
    pixels = [[(colour[2], colour[1], colour[0], 0xFF)] * size for _ in range(size)]
    for x in (0, size - 1):
        for y in (0, size - 1):
            pixels[y][x] = (0, 0, 0, 0)
    for row, line in enumerate(LETTERS[letter]):
        for col, c in enumerate(line):
            if c == 'X':
                for dy in (0, 1):
                    y, x = 1 + row * 2 + dy, 3 + col * 2
                    if y < size - 1:
                        pixels[y][x] = pixels[y][x + 1] = (0xFF, 0xFF, 0xFF, 0xFF)
    bmp = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    for y in range(size - 1, -1, -1):
        for px in pixels[y]:
            bmp += bytes(px)
    bmp += bytes(4 * size)  # the AND mask: every row 32 bits
    head = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(bmp), 22)
    return head + bmp


def script_of(template, rule):
    begin = template.index('{ --- the result links of the page --- }')
    end = template.index('{ --- end of the result links --- }') + len('{ --- end of the result links --- }')
    return template[:begin] + RULE % rule + template[end:]


def digest(text):
    return hashlib.md5(text.encode('utf-8')).hexdigest().upper()


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    source = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, 'positions/competitors/StarterEngines.cpp')
    with open(os.path.join(ROOT, 'projects/redactor/epsource.inc'), encoding='utf-8') as fh:
        template = fh.read()
    folder = os.path.join(root, 'projects/engines')
    os.makedirs(folder, exist_ok=True)
    out, digests = b'', []
    for name, host, link, rule, colour, letter in ENGINES:
        script = script_of(template, rule)
        out += section(name, record(host, link, script))
        digests.append(digest(script))
        with open(os.path.join(folder, digest('http://' + host) + '.ico'), 'wb') as fh:
            fh.write(icon(colour, letter))
    with open(os.path.join(folder, 'i_fposengines.bin'), 'wb') as fh:
        fh.write(out)
    if os.path.exists(source):
        with open(source, encoding='utf-8') as fh:
            text = fh.read()
    else:
        text = '// starter digests begin\n// starter digests end\n'
    listed = ''.join('    QStringLiteral("%s"),\n' % d for d in digests)
    text = re.sub(r'(// starter digests begin\n).*?(\s*// starter digests end)', lambda m: m.group(1) + listed + m.group(2).lstrip('\n'),
                  text, flags=re.S)
    with open(source, 'w', encoding='utf-8') as fh:
        fh.write(text)


if __name__ == '__main__':
    main()
