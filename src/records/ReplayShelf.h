#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameFiles.h"

// The replays the desktop keeps beside the ranking: files in a folder "replays" next to it, made
// at the first keep. A ranked run's is rank-LL-TTTTTTTTTT-HHHHHHHHHHHHHHHH.kyu-replay (its level,
// its time in hundredths, the FNV-1a 64 hash of its text), so the same text takes the same name;
// a last run's is last-NNNNNNNN.kyu-replay, numbered on from the highest there. Each is written as
// the ranking is: a new file beside it, flushed, renamed into place, the folder flushed.

// The folder of the replays kept beside the ranking at `rankingPath`.
std::string ReplayFolder(const std::string& rankingPath);

// The name a ranked run's replay is kept under.
std::string RankedReplayName(int32_t level, int32_t timeCs, std::string_view text);

// Keeps `text` as `which` says and puts its name in which.Name; the oldest last runs beyond
// kLastReplays go after a last run's. A failure throws FileError naming the folder, the replays
// kept before it as they were.
void KeepReplayFile(const std::string& rankingPath, KeptReplay& which, std::string_view text);

// The replays kept: the ranked ones in the ranking's order, the newest first among those of one
// level and time, then the last runs, the newest first. Names the folder does not give are left
// out; what stands under a name it gives is listed whatever it is. Nothing where the folder
// cannot be read.
std::vector<KeptReplay> ListReplayFiles(const std::string& rankingPath);

// A listed replay's text: a plain file of at most kReplayFileMaxBytes, else a FileError naming
// it, with what the player can do.
std::string ReadReplayFile(const std::string& rankingPath, const KeptReplay& which);

// Shared with today's strip's folder: makes the folder `dir` where there is none yet, its name
// flushed into the folder it lies in; something else in its place, or a failure, is a FileError
// with what to do, whose message says what the folder `keeps` ("リプレイ").
void MakeShelfFolder(const std::string& dir, const char* keeps);
// The replay file `name` in `dir`, read as ReadReplayFile reads a listed one.
std::string ReadShelvedReplay(const std::string& dir, const std::string& name);

// Takes away the ranked replays the ranking of `times` and `levels` no longer holds: of each level
// and time as many stay as the ranking has places of it, the newest; and what keeps killed midway
// left. For the save's lock, once the ranking is in place; a failure leaves a file for the next.
void TrimRankedReplays(const std::string& rankingPath, const int32_t (&times)[20],
                       const int32_t (&levels)[20]);
