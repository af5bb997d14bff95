#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_game into corpus/game/: plays the fuzzer can grow from.

Bytes as FuzzGame.cpp reads them: byte 0 the level (low four bits, 1 + n % 10) and bit 4 for
runs that start just below the goal; bytes 1-2 the seed; then one event a byte.
"""
import os

UP, UP_LEFT, UP_RIGHT, REST = 0, 8, 9, 14
START, RANKING, ESC, LEFT, RIGHT, PAINT = 184, 188, 192, 194, 197, 176


def ticks(n):
    out = []
    while n > 0:
        k = min(n, 48)
        out.append(112 + k - 1)
        n -= k
    return out


def jump(i):
    return 160 + i


def climb(steps):
    # Mostly up, now and then sideways up and a tick, as a player pressing on would.
    out = []
    for s in range(steps):
        out.append([UP, UP_LEFT, UP, UP_RIGHT][s % 4] + 16 * (s % 3))
        if s % 5 == 4:
            out += ticks(1)
    return out


def seed(header, lo, hi, events):
    # The first tick draws the title, where the keys of the title begin to count.
    return bytes([header, lo, hi] + ticks(1) + events)


seeds = {
    "goal-level1": seed(16 | 0, 1, 0, [START] + ticks(80) + climb(40) + ticks(160)
                        + [REST] + ticks(2) + [START] + ticks(80) + climb(40) + ticks(160)),
    "goal-level10-clock-jumps": seed(16 | 9, 7, 1, [START] + ticks(80) + [jump(4)] + climb(30)
                                     + [jump(11), PAINT] + climb(30) + ticks(160) + [REST]),
    "climb-from-start-level1": seed(0, 3, 0, [START] + ticks(80) + climb(300)),
    "give-up-and-ranking": seed(4, 9, 9, [RANKING] + ticks(2) + [REST] + ticks(2) + [PAINT, START]
                                + ticks(30) + [ESC] + ticks(110) + [START] + ticks(75)
                                + climb(10) + [ESC, PAINT] + ticks(110) + [LEFT, RIGHT, PAINT]),
    "exhausted-level10": seed(9, 5, 5, [START] + ticks(80) + [REST, PAINT] * 300 + ticks(110)),
    "raw-keys": seed(2, 0, 2, [START] + ticks(80) + [200, 0x70, 200, 0x7B, 200, 0xFF, 200, 13]
                     + [PAINT] + ticks(3)),
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "game")
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
