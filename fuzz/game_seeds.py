#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_game into corpus/game/: plays the fuzzer can grow from.

Bytes as FuzzGame.cpp reads them: byte 0 the level (low four bits, 1 + n % 10) and bit 4 for
runs that start just below the goal; bytes 1-2 the seed; byte 3 what stands in data.dat's place
(0 the shipped ranking, else a Place of RankingPlace.h plus one, and the permissions in bits
4-6), with a count byte and the bytes where the place takes some; a count of fault schedules
and twelve bytes each (the start-up load's, then each save's); then one event a byte.
"""
import os
import struct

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


# What stands in data.dat's place (Place in RankingPlace.h, plus one) and its permissions.
SHIPPED, FILE, MISSING, FOLDER, FIFO, SOCKET, LINK, LINK_CHAIN, DANGLING_LINK = range(9)
TAKES_BYTES = {FILE, FOLDER, LINK, LINK_CHAIN}
READ_ONLY = 3 << 4  # 0444

# The calls of a save in a folder of gra.bmp, data.dat, data.dat.lock and elsewhere/, as
# Records.cpp makes them: a new failure earlier in the save moves the numbers after it.
OPEN_LOCK, FLOCK, READ = 0, 2, 5
LOCK_TRIES = 2  # each failed flock before the lock is taken moves the later calls by one
WRITE, RENAME, SYNC_FOLDER = 20, 23, 25
# Kinds of failure, by their index in kFaultKinds.
EIO, ENOSPC, EACCES, EWOULDBLOCK, PART = 0, 1, 3, 8, 14


def faults(*calls):
    # A schedule: (call number, kind) pairs, at most eight; the failures take their kinds in
    # the order of their calls.
    calls = sorted(calls)
    mask = sum(1 << call for call, _ in calls)
    kinds = sum(kind << (4 * k) for k, (_, kind) in enumerate(calls))
    return list(struct.pack("<QI", mask, kinds))


def ranking(entries):
    # A 160-byte ranking of (level, time) entries, best first, the rest empty.
    entries = entries + [(-1, 0)] * (20 - len(entries))
    return list(struct.pack("<20i", *[t for _, t in entries])
                + struct.pack("<20i", *[lv for lv, _ in entries]))


def seed(header, lo, hi, events, place=SHIPPED, place_bytes=(), schedules=()):
    out = [header, lo, hi, place]
    if place & 15 in TAKES_BYTES:
        out += [len(place_bytes)] + list(place_bytes)
    out.append(len(schedules))
    for s in schedules:
        out += s
    # The first tick draws the title, where the keys of the title begin to count.
    return bytes(out + ticks(1) + events)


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

# Two goals from just below the goal row at level 1, the ranking's page left with a key.
TWO_GOALS = ([START] + ticks(80) + climb(40) + ticks(160) + [REST] + ticks(2) + [START]
             + ticks(80) + climb(40) + ticks(160))
SOME_RUNS = ranking([(3, 5000), (2, 100), (1, 90000), (1, 99999)])
seeds.update({
    "save-fails-then-next-goal-saves": seed(16, 1, 0, TWO_GOALS, schedules=[
        faults(), faults((WRITE, ENOSPC))]),
    "save-renamed-then-folder-not-flushed": seed(16, 1, 0, TWO_GOALS, schedules=[
        faults(), faults((SYNC_FOLDER, EIO))]),
    "lock-busy-write-in-halves": seed(16, 4, 0, TWO_GOALS, schedules=[faults(), faults(
        (FLOCK, EWOULDBLOCK), (FLOCK + 1, EWOULDBLOCK), (WRITE + LOCK_TRIES, PART))]),
    "start-read-fails-then-saved": seed(16, 2, 0, TWO_GOALS, FILE, SOME_RUNS,
                                        [faults((2, EIO))]),
    "short-ranking-kept-aside": seed(16, 1, 0, TWO_GOALS, FILE, SOME_RUNS[:100]),
    "folder-in-place-kept-aside": seed(16, 3, 0, TWO_GOALS, FOLDER, SOME_RUNS),
    "fifo-in-place-kept-aside": seed(16, 1, 0, TWO_GOALS, FIFO),
    "write-protected-ranking-refused": seed(16, 1, 0, TWO_GOALS, FILE | READ_ONLY, SOME_RUNS),
    "linked-ranking-rename-fails": seed(16, 5, 0, TWO_GOALS, LINK_CHAIN, SOME_RUNS, [
        faults(), faults((RENAME, EACCES))]),
    "dangling-link-saved-through": seed(16, 1, 0, TWO_GOALS, DANGLING_LINK),
})

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "game")
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
