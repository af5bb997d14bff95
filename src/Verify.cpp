/*
 * Checks a recorded run by playing it again on a game that draws nothing. A file is read under a
 * size limit, parsed from either of its two forms, replayed, and its outcome compared with the
 * claims it carries. The report goes to stdout and read errors go to stderr, so the two can be
 * told apart.
 */
#include "Verify.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "backends/headless/Playback.h"
#include "core/Replay.h"
#include "platform/SmallFile.h"

namespace {

const char* ResultWords(ReplayResult r) {
  switch (r) {
    case ReplayResult::Goal: return "ゴール / goal";
    case ReplayResult::Exhausted: return "体力切れ / exhausted";
    case ReplayResult::GivenUp: return "ギブアップ / given up";
  }
  return "";
}

}  // namespace

bool ReadReplayFile(const char* path, Replay& out) {
  const SmallRead file = ReadSmallFile(path, Replay::kMaxBytes);
  if (file.Error || file.NotPlain || file.TooLarge) {
    // The two flags are tested first, so strerror is reached only when Error alone is set.
    const std::string why = file.TooLarge ? "1 MB を超えています / larger than 1 MB"
                            : file.NotPlain ? "ふつうのファイルではありません / not a plain file"
                                            : std::strerror(file.Error);
    std::fprintf(stderr, "キュー: %s を読めません / cannot read it: %s\n", path, why.c_str());
    return false;
  }
  ReplayRead read = FromTextOrLink(file.Bytes);
  if (!read.Ok) {
    std::fprintf(stderr, "キュー: %s はリプレイとして読めません / not a replay: %s\n", path,
                 read.Reason.c_str());
    return false;
  }
  // The only write to `out`: on each failing path above, the caller's replay stays as it was.
  out = std::move(read.Run);
  return true;
}

int VerifyReplay(const char* path) {
  Replay claimed;
  if (!ReadReplayFile(path, claimed)) return 2;
  PlaybackOptions blind;
  blind.Draw = false;  // the verdict needs the rules' state, not the pixels
  const ReplayCheck check = PlayReplay(claimed, blind);
  const Replay& played = check.Played;
  std::printf("レベル / level: %d\n", claimed.Level);
  // Turns, result and time are printed only if the playback got through as many events as the file
  // claims and played at least one. Otherwise the differences below tell the story.
  if (check.EventsPlayed == claimed.Events.size() && played.Events.size() > 0) {
    std::printf("手数 / turns: %d\n", played.Turns);
    std::printf("結果 / result: %s\n", ResultWords(played.Result));
    // Hundredths are split off with two digits, so 6305 prints as 63.05.
    if (played.Result == ReplayResult::Goal)
      std::printf("タイム / time: %d.%02d\n", played.TimeCs / 100, played.TimeCs % 100);
  }
  std::printf("記録どおり / as recorded: %s\n", check.Ok ? "はい / yes" : "いいえ / no");
  for (const std::string& d : check.Differences) std::printf("  違い / differs: %s\n", d.c_str());
  // The flush brings out write errors still hidden in the buffer. A report that could not be
  // written gives 2, even for a replay that matched.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? (check.Ok ? 0 : 1) : 2;
}
