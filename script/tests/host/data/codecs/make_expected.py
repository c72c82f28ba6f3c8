#!/usr/bin/python3
# Writes expected.tsv: the script codecs' answers as python's standard library computes them.
# Columns: routine, input (hex), key (hex, or -), expected (hex of the bytes, or the number).
import base64, hashlib, hmac, zlib

inputs = [b"", b"a", b"abc", b"The quick brown fox jumps over the lazy dog", bytes(range(256)),
          b"\xff\xfe\xfd?>", b"123456789", b"\x00\x00\x00"]
keys = [b"", b"key", b"K" * 80]

def crc16_mcrf4xx(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc

def signed32(v):
    return v - (1 << 32) if v & 0x80000000 else v

rows = []
for d in inputs:
    h = d.hex() or "-"
    rows.append(("Crc32", h, "-", str(signed32(zlib.crc32(d)))))
    rows.append(("Crc16", h, "-", str(crc16_mcrf4xx(d))))
    rows.append(("EncodeBase64", h, "-", base64.b64encode(d).hex() or "-"))
    rows.append(("EncodeBase64mod", h, "-", base64.b64encode(d).replace(b"/", b",").hex() or "-"))
    rows.append(("SHA1", h, "-", hashlib.sha1(d).hexdigest()))
    if all(b < 128 for b in d):  # MD5 digests the text's UTF-8 bytes
        rows.append(("MD5", h, "-", hashlib.md5(d).hexdigest().upper().encode().hex()))
    for k in keys:
        rows.append(("HMAC_MD5", h, k.hex() or "-", hmac.new(k, d, hashlib.md5).hexdigest()))
        rows.append(("HMAC_SHA1", h, k.hex() or "-", hmac.new(k, d, hashlib.sha1).hexdigest()))
with open("expected.tsv", "w") as f:
    for r in rows:
        f.write("\t".join(r) + "\n")
