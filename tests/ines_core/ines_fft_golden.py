#!/usr/bin/env python3
"""Golden columns of the 16-bit fixed-point spectrum, from a plain second implementation of its
steps (lists, explicit 16-bit wrapping). Prints the values that ines_fft_test.cpp holds; run it
again after a deliberate change of the algorithm and paste its output into the test."""
import math
import struct
import sys

C = [0, 180, 190, 201, 210, 216, 211, 225, 228, 231, 233, 235, 236, 237, 239,
     239, 240, 241, 242, 243, 243, 244, 244, 244, 245, 246, 246, 246, 246, 247]


def w16(v):
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


def window(n):
    bits = int(math.log2(n) + 0.01)
    table = []
    for i in range(n):
        w = int((0.54 - 0.46 * math.cos(2 * 3.1416 * i / n)) * 32767)
        rev = int(format(i, '0%db' % bits)[::-1], 2)
        table.append((w, rev * 2))
    return table


def twiddles(n):
    pi = f32(3.1415927)
    pairs = []
    d = 2
    while d <= n // 4:
        for _ in range(n // (4 * d)):
            for j in range(1, d):
                angle = f32(f32(f32(j * 2.0) * pi) / (4 * d))
                pairs.append((int(math.cos(angle) * 32767), int(math.sin(angle) * 32767)))
        d *= 2
    return pairs


def transform(bytes_per_sample, samples, n):
    win = window(n)
    x = [0] * n
    for i in range(n):
        if bytes_per_sample == 1:
            v = ((samples[i] - 128) * win[i][0]) >> 8
        else:
            v = (samples[i] * win[i][0]) >> 16
        x[win[i][1] // 2] = w16(v)
    for m in range(0, n, 2):
        a, b = x[m], x[m + 1]
        x[m], x[m + 1] = w16(w16(a + b) >> 1), w16(w16(a - b) >> 1)
    for m in range(0, n, 4):
        a, b, c, e = x[m:m + 4]
        x[m:m + 4] = [w16(w16(a + c) >> 1), w16(b >> 1), w16(w16(a - c) >> 1), w16(w16(-e) >> 1)]
    tw = iter(twiddles(n))
    h = 4
    while h <= n // 2:
        for g in range(0, n, 2 * h):
            a = x[g]
            x[g] = w16(w16(a + x[g + h]) >> 1)
            x[g + h] = w16(w16(a - x[g + h]) >> 1)
            x[g + h + h // 2] = w16(w16(-x[g + h + h // 2]) >> 1)
            x[g + h // 2] = w16(x[g + h // 2] >> 1)
            for j in range(1, h // 2):
                c, s = next(tw)
                p, q = x[g + h + j], x[g + 2 * h - j]
                t1 = w16(((c * p) >> 16) + ((s * q) >> 16))
                t2 = w16(((s * p) >> 16) - ((c * q) >> 16))
                x[g + 2 * h - j] = w16((x[g + h - j] >> 1) - t2)
                x[g + h + j] = w16(-(x[g + h - j] >> 1) - t2)
                x[g + h - j] = w16((x[g + j] >> 1) - t1)
                x[g + j] = w16((x[g + j] >> 1) + t1)
        h *= 2
    return x


def magnitude(re, im):
    a, b = abs(re) & 0xFFFF, abs(im) & 0xFFFF
    hi, lo = max(a, b), min(a, b)
    if lo == 0:
        lo = 1
    q = hi // lo
    s = (hi + lo) & 0xFFFF
    return w16(s if q > 29 else ((C[q] * 256 + 255) * s) >> 16)


def column(bytes_per_sample, samples, n):
    x = transform(bytes_per_sample, samples, n)
    return [w16(abs(x[0]))] + [magnitude(x[k], x[n - k]) for k in range(1, n // 2)]


# The fixtures, the same integer formulas as in the test.
def lcg_samples(n, seed, bits):
    out, state = [], seed
    for _ in range(n):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(state >> (31 - bits))
    return out


def chirp_words(n):
    # A tone made of integers only: the square of the index folded into a triangle.
    out = []
    for i in range(n):
        phase = (i * i * 37 + i * 1500) % 4096
        tri = phase if phase < 2048 else 4095 - phase
        out.append((tri - 1024) * 30)
    return out


def fnv(values):
    h = 2166136261
    for v in values:
        for byte in struct.pack('<h', v):
            h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return h


def main():
    print('window 64:', [w for w, _ in window(64)])
    print('twiddles 64:', twiddles(64))
    print('column chirp 64 (16-bit):', column(2, chirp_words(64), 64))
    print('column lcg 64 (8-bit):', column(1, lcg_samples(64, 7, 8), 64))
    for n in (128, 256, 512, 1024):
        words = [v - 32768 for v in lcg_samples(n, 11 + n, 16)]
        print('fnv lcg16', n, hex(fnv(column(2, words, n))))
        print('fnv chirp', n, hex(fnv(column(2, chirp_words(n), n))))
        print('fnv lcg8', n, hex(fnv(column(1, lcg_samples(n, 3 + n, 8), n))))
    print('fnv window 1024', hex(fnv([w for w, _ in window(1024)])))
    print('fnv twiddles 1024', hex(fnv([v for p in twiddles(1024) for v in p])), len(twiddles(1024)))
    if '--check' in sys.argv:
        # The algorithm itself: the transform of the windowed input divided by n.
        n = 256
        x = transform(2, chirp_words(n), n)
        win = window(n)
        v = [(s * win[i][0]) >> 16 for i, s in enumerate(chirp_words(n))]
        worst = 0
        for k in range(n // 2 + 1):
            re = sum(v[i] * math.cos(2 * math.pi * k * i / n) for i in range(n)) / n
            im = -sum(v[i] * math.sin(2 * math.pi * k * i / n) for i in range(n)) / n
            worst = max(worst, abs(re - x[k]))
            if 0 < k < n // 2:
                worst = max(worst, abs(im - x[n - k]))
        print('largest deviation from the exact transform:', worst)


main()
