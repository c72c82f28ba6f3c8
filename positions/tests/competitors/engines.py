#!/usr/bin/env python3
"""Writes competitor-search engine files with Python's struct, independent of the program's writer.

    engines.py FILE SPEC.json

SPEC is a JSON list of sections, each {"name": ..., "engine": {...}} (an engine record), {"name": ...,
"marker": true} (a section holding one marker), {"name": ..., "hex": "..."} (raw bytes) or
{"name": ..., "file": PATH} (a file's bytes). Engine fields (all optional): host, limit, count, from
(one byte), only_hosts, sel_name, sel_value, script, link, status, method, timeout, use_proxy,
proxy_host, proxy_port, proxy_user, proxy_pass, regions ([[name, value], ...]), region_count (the
count written, default len(regions)), bad_marker (1..4: that marker damaged), cut (keep that many
bytes of the record).
"""
import json
import struct
import sys

MARKER = bytes([0x08, 0xAC, 0x1C, 0x5A, 0x64, 0x3B, 0xDF, 0xC7, 0x00, 0x40])
BAD = bytes(10)


def s(text):
    b = text.encode('utf-8')
    return struct.pack('<i', len(b)) + b


def record(e):
    bad = e.get('bad_marker', 0)
    m = lambda n: BAD if bad == n else MARKER
    regions = e.get('regions', [])
    out = m(1) + s(e.get('host', '')) + struct.pack('<ii', e.get('limit', 20), e.get('count', 10))
    out += struct.pack('<B', e.get('from', 1)) + struct.pack('<i', 1 if e.get('only_hosts') else 0)
    out += s(e.get('sel_name', '')) + s(e.get('sel_value', ''))
    out += m(2) + s(e.get('script', '')) + s(e.get('link', '')) + s(e.get('status', '')) + s(e.get('method', 'GET'))
    out += struct.pack('<i', e.get('timeout', 5000)) + struct.pack('<i', 1 if e.get('use_proxy') else 0)
    for k in ('proxy_host', 'proxy_port', 'proxy_user', 'proxy_pass'):
        out += s(e.get(k, ''))
    out += m(3) + struct.pack('<i', e.get('region_count', len(regions)))
    for name, value in regions:
        out += s(name) + s(value)
    out += m(4)
    if 'cut' in e:
        out = out[:e['cut']]
    return out


def section(name, data):
    n = name.encode('utf-8')
    return struct.pack('<i', len(n)) + n + struct.pack('<q', len(data)) + data


def main():
    spec = json.load(open(sys.argv[2], encoding='utf-8'))
    out = b''
    for sec in spec:
        if 'engine' in sec:
            data = record(sec['engine'])
        elif sec.get('marker'):
            data = MARKER
        elif 'file' in sec:
            data = open(sec['file'], 'rb').read()
        else:
            data = bytes.fromhex(sec.get('hex', ''))
        out += section(sec['name'], data)
    open(sys.argv[1], 'wb').write(out)


if __name__ == '__main__':
    main()
