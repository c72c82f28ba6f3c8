#!/usr/bin/env python3
"""Writes projects/_keygen_script.tmp from texttools/keygen/keygen_script.pas.

The file is the keyword script store a first start copies to projects/_keygen_script.bin: the stream
marker, the source as a String (int32 byte count, UTF-8 bytes), the installed flag (int32 1) and the
marker again. Run it after changing the script; a test checks that both agree.
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MARKER = bytes([0x08, 0xAC, 0x1C, 0x5A, 0x64, 0x3B, 0xDF, 0xC7, 0x00, 0x40])


def main():
    with open(os.path.join(ROOT, 'texttools/keygen/keygen_script.pas'), 'rb') as fh:
        source = fh.read()
    data = MARKER + struct.pack('<i', len(source)) + source + struct.pack('<i', 1) + MARKER
    with open(os.path.join(ROOT, 'projects/_keygen_script.tmp'), 'wb') as fh:
        fh.write(data)


if __name__ == '__main__':
    main()
