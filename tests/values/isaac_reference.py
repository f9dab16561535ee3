#!/usr/bin/env python3
"""Reference values for the runtime's random generator, written straight
from the generator's description: ISAAC (Bob Jenkins' indirection, shift,
accumulate, add and count generator) with the runtime's own seeding and
hand-out rule (each value runs a whole pass and hands out word 0).

Prints, for each seed, the first random-range values from a zeroed state in
the form pasted into random_reference_test.cpp."""

M = 0xFFFFFFFF
GOLDEN = 0x9E3779B9


class Isaac:
    def __init__(self):
        self.rsl = [0] * 256  # results
        self.mem = [0] * 256  # state words
        self.aa = self.bb = self.cc = 0

    def generate(self):
        self.cc = (self.cc + 1) & M
        self.bb = (self.bb + self.cc) & M
        for i in range(256):
            x = self.mem[i]
            shift = i & 3
            if shift == 0:
                self.aa ^= (self.aa << 13) & M
            elif shift == 1:
                self.aa ^= self.aa >> 6
            elif shift == 2:
                self.aa ^= (self.aa << 2) & M
            else:
                self.aa ^= self.aa >> 16
            self.aa = (self.mem[(i + 128) & 255] + self.aa) & M
            y = (self.mem[(x >> 2) & 255] + self.aa + self.bb) & M
            self.mem[i] = y
            self.bb = (self.mem[(y >> 10) & 255] + x) & M
            self.rsl[i] = self.bb

    def seed(self, s):
        s &= M
        self.aa = self.bb = self.cc = 0
        w = [GOLDEN] * 8

        def mix():
            a, b, c, d, e, f, g, h = w
            a ^= (b << 11) & M; d = (d + a) & M; b = (b + c) & M
            b ^= c >> 2;        e = (e + b) & M; c = (c + d) & M
            c ^= (d << 8) & M;  f = (f + c) & M; d = (d + e) & M
            d ^= e >> 16;       g = (g + d) & M; e = (e + f) & M
            e ^= (f << 10) & M; h = (h + e) & M; f = (f + g) & M
            f ^= g >> 4;        a = (a + f) & M; g = (g + h) & M
            g ^= (h << 8) & M;  b = (b + g) & M; h = (h + a) & M
            h ^= a >> 9;        c = (c + h) & M; a = (a + b) & M
            w[:] = [a, b, c, d, e, f, g, h]

        for _ in range(32):
            w[0] = (w[0] + s) & M
            mix()
        for _ in range(4):
            mix()
        for source in (self.rsl, self.mem):
            for i in range(0, 256, 8):
                for n in range(8):
                    w[n] = (w[n] + source[i + n]) & M
                mix()
                self.mem[i:i + 8] = w
        self.generate()

    def next(self):
        self.generate()
        return self.rsl[0]


if __name__ == "__main__":
    for seed, n in ((0, 1000), (1, 100), (12345, 12), (-7, 2147483647), (1700000000, 40)):
        g = Isaac()
        g.seed(seed)
        raw = [g.next() for _ in range(6)]
        ranged = [v % (n + 1) for v in raw]
        print("    {%d, %d, {%s},\n     {%s}}," % (seed, n, ", ".join("%du" % v for v in raw),
                                              ", ".join("%d" % v for v in ranged)))
