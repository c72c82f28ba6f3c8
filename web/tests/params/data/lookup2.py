#!/usr/bin/env python3
"""Bob Jenkins' lookup2 hash (1996), transcribed from his description, for checking the rank checksum.
Prints the hash of each argument's Windows-1251 bytes with the rank service's initial value."""
import sys

M = 0xFFFFFFFF


def mix(a, b, c):
    a = (a - b - c) & M; a ^= c >> 13
    b = (b - c - a) & M; b ^= (a << 8) & M
    c = (c - a - b) & M; c ^= b >> 13
    a = (a - b - c) & M; a ^= c >> 12
    b = (b - c - a) & M; b ^= (a << 16) & M
    c = (c - a - b) & M; c ^= b >> 5
    a = (a - b - c) & M; a ^= c >> 3
    b = (b - c - a) & M; b ^= (a << 10) & M
    c = (c - a - b) & M; c ^= b >> 15
    return a, b, c


def lookup2(key, initval):
    a = b = 0x9E3779B9
    c = initval
    k = 0
    n = len(key)
    while n - k >= 12:
        a = (a + int.from_bytes(key[k:k + 4], 'little')) & M
        b = (b + int.from_bytes(key[k + 4:k + 8], 'little')) & M
        c = (c + int.from_bytes(key[k + 8:k + 12], 'little')) & M
        a, b, c = mix(a, b, c)
        k += 12
    c = (c + n) & M
    rest = key[k:]
    for i, byte in enumerate(rest):
        if i >= 8:
            c = (c + (byte << (8 * (i - 7)))) & M
        elif i >= 4:
            b = (b + (byte << (8 * (i - 4)))) & M
        else:
            a = (a + (byte << (8 * i))) & M
    a, b, c = mix(a, b, c)
    return c


for arg in sys.argv[1:]:
    print(lookup2(arg.encode('cp1251'), 0xE6359A60))
