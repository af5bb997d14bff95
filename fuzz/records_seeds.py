#!/usr/bin/env python3
"""Writes the seeds of fuzz_records that reach the failure paths of a save into corpus/records/.

Bytes as FuzzRecords.cpp reads them: byte 0 what stands in data.dat's place (low four bits, a
Place of RankingPlace.h) and its file's permissions (bits 4-6, kPlaceModes); byte 1 and bits 4,
5 and 7 of byte 2 what else is in the folder; bits 0-2 of byte 2 how often the lock's wait goes
on, bit 3 an `enter`, bit 6 a folder that is missing; the load's and the save's schedules of
failing calls, twelve bytes each; then the file's bytes.
"""
import os
import struct

FILE, MISSING, FOLDER, FIFO, SOCKET, LINK, LINK_CHAIN, DANGLING_LINK, LINK_LOOP, LINK_TO_FOLDER = (
    range(10))
MODE_0600, MODE_0444 = 1 << 4, 3 << 4

# Byte 1: what else is in the folder.
DEAD_SAVE, LIVE_SAVE, OLD_SAVE, FRESH_OLD_SAVE, LOCK_HELD, LOCK_FOLDER, LOCK_LINK, NAMES_TAKEN = (
    1 << n for n in range(8))
# Byte 2.
ENTER, OWN_SAVE, JUNK_SAVES, FOLDER_GONE, ALL_NAMES_TAKEN = 8, 16, 32, 64, 128

# The calls of a save of a whole ranking in a folder of data.dat, data.dat.lock and elsewhere/,
# as Records.cpp makes them (a short file is read twice and kept aside: see the seeds below).
OPEN_LOCK, FLOCK, OPEN, READ, CLOSE, LSTAT, STAT, OPENDIR = 0, 2, 3, 5, 6, 7, 8, 9
MKSTEMP, WRITE, FSYNC, RENAME, SYNC_FOLDER = 17, 19, 20, 22, 24
# Kinds of failure, by their index in kFaultKinds.
EIO, ENOSPC, EACCES, EINTR, EWOULDBLOCK, EMFILE, EINVAL, PART, NOTHING = 0, 1, 3, 7, 8, 9, 12, 14, 15


def faults(*calls):
    # (call number, kind) pairs, at most eight; the failures take their kinds in call order.
    calls = sorted(calls)
    mask = sum(1 << call for call, _ in calls)
    kinds = sum(kind << (4 * k) for k, (_, kind) in enumerate(calls))
    return struct.pack("<QI", mask, kinds)


def ranking(entries):
    entries = entries + [(-1, 0)] * (20 - len(entries))
    return (struct.pack("<20i", *[t for _, t in entries])
            + struct.pack("<20i", *[lv for lv, _ in entries]))


def seed(place, folder=0, more=0, load=faults(), save=faults(), data=b""):
    return bytes([place, folder, more]) + load + save + data


WHOLE = ranking([(10, 4000), (7, 12345), (1, 99)])
SHORT = WHOLE[:100]

seeds = {
    "load-read-in-halves": seed(FILE, load=faults((2, PART)), data=WHOLE),
    "load-close-fails-after-whole-read": seed(FILE, load=faults((3, EIO)), data=WHOLE),
    "load-read-interrupted": seed(FILE, load=faults((2, EINTR)), data=SHORT),
    "save-write-fails": seed(FILE, more=ENTER, save=faults((WRITE, ENOSPC)), data=WHOLE),
    "save-write-writes-nothing": seed(FILE, save=faults((WRITE, NOTHING)), data=WHOLE),
    "save-flush-fails": seed(FILE, save=faults((FSYNC, EIO)), data=WHOLE),
    "save-new-file-not-made": seed(FILE, save=faults((MKSTEMP, EMFILE)), data=WHOLE),
    "save-folder-cannot-flush": seed(FILE, save=faults((SYNC_FOLDER, EINVAL)), data=WHOLE),
    "save-reread-out-of-files": seed(FILE, more=ENTER, save=faults((OPEN, EMFILE)), data=WHOLE),
    "save-short-file-rename-fails": seed(FILE, save=faults((23, EACCES)), data=SHORT),
    "save-short-file-kept-names-taken": seed(FILE, NAMES_TAKEN, ENTER, data=SHORT),
    "save-short-file-no-kept-name-left": seed(FILE, more=ALL_NAMES_TAKEN, data=SHORT),
    "save-listing-fails": seed(FILE, DEAD_SAVE | OLD_SAVE, save=faults((OPENDIR, EIO)),
                               data=WHOLE),
    "killed-saves-cleaned-live-ones-kept": seed(
        FILE, DEAD_SAVE | LIVE_SAVE | OLD_SAVE | FRESH_OLD_SAVE, OWN_SAVE | JUNK_SAVES,
        data=WHOLE),
    "lock-held-wait-gives-up": seed(FILE, LOCK_HELD, ENTER | 2, data=WHOLE),
    "lock-busy-once": seed(FILE, more=ENTER | 3, save=faults((FLOCK, EWOULDBLOCK)), data=WHOLE),
    "lock-is-a-folder": seed(FILE, LOCK_FOLDER, data=WHOLE),
    "lock-is-a-link": seed(FILE, LOCK_LINK, data=WHOLE),
    "private-ranking-keeps-mode": seed(FILE | MODE_0600, more=ENTER, data=WHOLE),
    "write-protected-refused": seed(FILE | MODE_0444, more=ENTER, data=WHOLE),
    "missing-ranking-made": seed(MISSING, more=ENTER),
    "folder-missing": seed(FILE, more=ENTER | FOLDER_GONE, data=WHOLE),
    "folder-in-place-kept": seed(FOLDER, more=ENTER, data=WHOLE),
    "fifo-in-place-kept": seed(FIFO, more=ENTER),
    "socket-in-place-kept": seed(SOCKET),
    "link-written-through": seed(LINK | MODE_0600, more=ENTER, data=WHOLE),
    "link-chain-to-short-file-kept": seed(LINK_CHAIN, data=SHORT),
    "dangling-link-target-made": seed(DANGLING_LINK, more=ENTER),
    "link-loop-kept": seed(LINK_LOOP),
    "link-to-folder-kept": seed(LINK_TO_FOLDER, more=ENTER),
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "records")
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
