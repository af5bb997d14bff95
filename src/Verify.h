#pragma once

struct Replay;

// Reads the replay in the file at `path` (its text or its link form) into `out`; where it
// cannot, says why on stderr, in Japanese and English, and returns false.
bool ReadReplayFile(const char* path, Replay& out);

// kyu --verify FILE: plays the replay in FILE (its text or its link form) on a game without a
// window and prints its level, turns, result and clear time and whether they are what the file
// claims. 0 when they are, 1 when they are not, 2 when the file cannot be read as a replay.
int VerifyReplay(const char* path);
