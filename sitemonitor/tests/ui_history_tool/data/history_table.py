#!/usr/bin/env python3
"""A site's history table written and read without the program's dBase code.

history_table.py write TABLE ROWS   replaces the records of the dBase III table TABLE (keeping its fields)
                                    by ROWS: lines "date|value|column", where a column "*" stands for the
                                    column id of the table's first record
history_table.py read TABLE         prints "date|value|column" per record that is not marked deleted
history_table.py tick TABLE INI     ticks the column of the table's first record for the graph in the
                                    column index INI (as the graph window's list does)
"""
import struct
import sys


def header(data):
    count, head_len, rec_len = struct.unpack('<IHH', data[4:12])
    fields = []
    pos = 32
    while pos < head_len - 1 and data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b'\0')[0].decode('ascii')
        fields.append((name, data[pos + 16]))
        pos += 32
    return count, head_len, rec_len, fields


def records(data):
    count, head_len, rec_len, fields = header(data)
    out = []
    for i in range(count):
        rec = data[head_len + i * rec_len:head_len + (i + 1) * rec_len]
        values, at = [], 1
        for _, size in fields:
            values.append(rec[at:at + size].decode('cp866').strip())
            at += size
        out.append((rec[:1] == b'*', values))
    return out


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with open(path, 'rb') as f:
        data = f.read()
    if mode == 'read':
        for deleted, values in records(data):
            if not deleted:
                print('|'.join(values))
        return 0
    count, head_len, rec_len, fields = header(data)
    first = records(data)[0][1] if count else ['', '', '']
    if mode == 'tick':
        with open(sys.argv[3], encoding='utf-8') as f:
            lines = f.read().splitlines()
        at = lines.index('[%s]' % first[2])
        lines.insert(at + 1, 'CheckingInGraph=1')
        with open(sys.argv[3], 'w', encoding='utf-8') as f:
            f.write('\n'.join(lines) + '\n')
        return 0
    body = b''
    rows = [line.split('|') for line in sys.argv[3].splitlines() if line]
    for row in rows:
        row = [first[2] if v == '*' and i == 2 else v for i, v in enumerate(row)]
        rec = b' '
        for (name, size), value in zip(fields, row):
            rec += value.encode('cp866')[:size].ljust(size, b' ')
        body += rec
    head = bytearray(data[:head_len])
    head[4:8] = struct.pack('<I', len(rows))
    with open(path, 'wb') as f:
        f.write(bytes(head) + body + b'\x1a')
    return 0


if __name__ == '__main__':
    sys.exit(main())
