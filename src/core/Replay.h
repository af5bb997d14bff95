#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A recorded run: what held at its F1 and every handler it went through, each at the time the
// game's clock showed it, from F1 to the handler that ended it. The rules are deterministic in
// these, so the run plays again the same, frame for frame, on any copy of the same rules.
//
// The text form (ToText) is a header of named lines, then the events:
//
//   kyu-replay 2
//   rules 1
//   game 0.1.0
//   level 5
//   seed 0123456789abcdef        the generator's whole state before F1, hex
//   strip 89abcdef01234567       StripHash of the strip F1 made, hex
//   result goal 4523 3           goal TIME_CS PLACE | exhausted | given-up
//   turns 312                    key presses that took a turn
//   final fedcba9876543210       FinalHash after the last event, hex
//   events
//   0S17t183u212u97l1002t5t...
//
// Each event is the milliseconds since the one before (decimal) and a letter: t ticks (then the
// count in decimal and "." when the timer ran more than one at that time: 1002t3.), a key by its
// letter (h u p l c r e d n: Home Up PgUp Left Clear Right End Down PgDn, the cursor block every
// pad and tap sends; H U P L C R E D N the letter block's keys at the same places; q w y a s f z
// x v the keypad's 7 8 9 4 5 6 1 2 3 with Num Lock on; S F1; X Esc) or k and its virtual key in
// hex followed by ".". Lines of
// events may break between events (blank lines too); no spaces. The first line comes first, the
// other header lines in any order, each once; a name not listed is refused (a new field is a new
// format version). Line ends may be CR LF.
//
// Format 2 leaves out the ticks the timer's grid gives: after a tick written at T, the next is
// due at T + 33 ms and so on every 33 ms, as the host's timer keeps them. The ticks due run,
// unwritten, before the next key written at or after their time and before the next tick
// written a whole 33 ms after theirs; o, a stop, runs those due by its time and then stops the
// grid until the next tick is written. A person's run is then little more than its keys:
// 300 turns in about 1.4 KB. Format 1 writes every tick and has no o; both are read.
//
// The link form (ToLink) is the same replay in a compact binary, base64url without padding: a
// byte 0xA0 + format version, then varints (LEB128) rules, level, the three hashes (seed, strip,
// final) as 8 bytes each little-endian, result (0 goal, 1 exhausted, 2 given up), time, place,
// turns, the game version as a length byte and its bytes, the number of events written, and each
// as one varint of ms since the one before times 16 plus a code (0 a tick, 1 ticks and a varint
// count, 2..12 the cursor block, F1 and Esc in the order above, 13 a key and a varint virtual
// key, 14 a tick 33 ms, the timer's period, after the event before and the ms above the code
// more: one byte for the countdown's ticks and those between quick keys; in format 2, 15 a
// stop), the ticks left out as in the text.
//
// A replay is valid, and reads back equal from both forms, when: the game version is 1 to 32
// printable ASCII characters without spaces, level 1..10, place 0..20 and a time of 0 or more for
// a goal (both 0 otherwise), turns 0 up to the keys after F1, 1 to kMaxEvents events, the first
// F1 at 0, times never going back, a key's Count 1 and a tick's Key 0.
struct ReplayEvent {
  enum class Kind : uint8_t { Key, Ticks };
  Kind What = Kind::Key;
  uint16_t Key = 0;    // the virtual key, for Key
  uint16_t Count = 1;  // how many ticks ran at that time, for Ticks
  int32_t Ms = 0;      // since F1 (F1 itself is at 0)

  bool operator==(const ReplayEvent&) const = default;
};

enum class ReplayResult : uint8_t { Goal, Exhausted, GivenUp };

struct Replay {
  // The format written, and the oldest still read.
  static constexpr int32_t kFormatVersion = 2;
  static constexpr int32_t kFirstFormat = 1;
  // Raised whenever a change of the rules alters what a recorded run does.
  static constexpr int32_t kRulesVersion = 1;
  // A file or link beyond this is refused unread.
  static constexpr size_t kMaxBytes = 1 << 20;
  // Hours of play; at most this many events keep both forms within kMaxBytes.
  static constexpr size_t kMaxEvents = 50000;

  int32_t Format = kFormatVersion;
  int32_t Rules = kRulesVersion;
  std::string GameVersion;
  int32_t Level = 0;
  uint64_t Seed = 0;
  uint64_t Strip = 0;
  ReplayResult Result = ReplayResult::GivenUp;
  int32_t TimeCs = 0;  // goal only
  int32_t Place = 0;   // goal only: 1..20, 0 for none
  int32_t Turns = 0;
  uint64_t Final = 0;
  std::vector<ReplayEvent> Events;  // the first is F1 at 0

  bool operator==(const Replay&) const = default;
};

// A replay read back, or why it could not be: a sentence in Japanese for the player.
struct ReplayRead {
  bool Ok = false;
  std::string Reason;
  Replay Run;
};

// The result as the text form's header names it: goal, exhausted, given-up.
const char* ResultWord(ReplayResult r);

std::string ToText(const Replay& r);
ReplayRead FromText(std::string_view text);
std::string ToLink(const Replay& r);
ReplayRead FromLink(std::string_view link);
// A file's bytes, in either form: the text where they begin with its first line, else a link.
ReplayRead FromTextOrLink(std::string_view bytes);
// Why `r` is not a valid replay, in the words the readers refuse one with; empty when it is.
std::string ReplayProblem(const Replay& r);
