/*
 * Checks how a recorded run is written and read back in its two forms, a text of header lines and
 * events and a base64url link of packed bytes, in formats 1 and 2. Small builders make replays and
 * the bytes expected for them, so the tests can compare against forms spelt out by hand as well as
 * against a trip through writer and reader. Further tests feed the readers damaged or oddly spelt
 * input and compare the whole reason given. The random runs come from generators with fixed seeds,
 * so a failure comes back the same on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/Replay.h"
#include "platform/VirtualKeys.h"
#include "state/Game.h"

namespace {

// What stays at its default, which is a key event. The time is counted from the run's start, not
// from the event before; the deltas seen in the written forms are worked out by the writer.
ReplayEvent Key(int32_t ms, uint16_t key) {
  ReplayEvent e;
  e.Key = key;
  e.Ms = ms;
  return e;
}

// One event can stand for several ticks run at one time, so Ticks(330, 9) is nine ticks at 330 ms
// and not nine events.
ReplayEvent Ticks(int32_t ms, uint16_t count = 1) {
  ReplayEvent e;
  e.What = ReplayEvent::Kind::Ticks;
  e.Count = count;
  e.Ms = ms;
  return e;
}

// The header gets fixed values, with three hashes that differ from each other so that a mix-up of
// seed, strip and final would show. Turns, time and place are left for the caller, and the format
// is 1 until a caller changes it.
Replay RunOf(ReplayResult result, std::vector<ReplayEvent> events) {
  Replay r;
  r.Format = 1;
  r.GameVersion = "0.1.0";
  r.Level = 5;
  r.Seed = 0x0123456789abcdefULL;
  r.Strip = 0x89abcdef01234567ULL;
  r.Final = 0xfedcba9876543210ULL;
  r.Result = result;
  r.Events = std::move(events);
  return r;
}

// F1, the countdown's ticks, three steps up and a give-up, as the first format wrote it.
Replay Small() {
  // Turns is 3 although four keys follow F1: the reader allows any number from 0 up to those four,
  // which is why 5 is the value used below for too many.
  Replay r = RunOf(ReplayResult::GivenUp,
                   {Key(0, VK::F1), Ticks(33), Ticks(330, 9), Key(513, VK::Up), Key(725, VK::Up),
                    Ticks(1000), Key(1001, 'Z'), Key(1500, VK::Escape)});
  r.Turns = 3;
  return r;
}

// Each event is its delta in ms from the event before, then a letter. After the tick at 33, the
// nine ticks at 330 become 297t9. and the step at 513 becomes 183u. A key without a letter is k,
// its code in hex and a dot, so 'Z' at 1001 is 1k5a. and the give-up at 1500 is 499X.
constexpr const char* kSmallText =
    "kyu-replay 1\n"
    "rules 1\n"
    "game 0.1.0\n"
    "level 5\n"
    "seed 0123456789abcdef\n"
    "strip 89abcdef01234567\n"
    "result given-up\n"
    "turns 3\n"
    "final fedcba9876543210\n"
    "events\n"
    "0S33t297t9.183u212u275t1k5a.499X\n";

// Three steps and a give-up on the timer's grid, as the host records them now: ticks every 33 ms
// from the first, but the one due at 182 run after the key at 182, the one due at 248 dropped
// for a late one at 262 (the grid's from there), and the last due by the give-up at 330.
Replay OnTheGrid() {
  // The order at equal times matters: the key at 182 stands before the tick at 182, and both forms
  // have to give them back in that order.
  Replay r = RunOf(ReplayResult::GivenUp,
                   {Key(0, VK::F1), Ticks(17), Ticks(50), Ticks(83), Key(100, VK::Up), Ticks(116),
                    Ticks(149), Key(182, VK::Up), Ticks(182), Ticks(215), Ticks(262), Ticks(295),
                    Key(300, 'Z'), Ticks(328), Key(330, VK::Escape)});
  r.Format = 2;
  r.Turns = 3;
  return r;
}

// 17t starts the grid, and 83u, the key at 100, brings back the ticks at 50 and 83. 49o is a stop
// at 149: it gives back 116 and 149 and keeps the tick due at 182 from coming before the key
// there, so 33u is that key and 0t the tick after it. 80t is the late tick at 262, with 215 given
// back but not 248. The ticks at 295 and 328 come back through 38k5a. and 30X.
constexpr const char* kOnTheGridEvents = "0S17t83u49o33u0t80t38k5a.30X\n";

// An encoder of the tests' own, without padding, so that the links expected do not rest on the
// code under test. The bytes A1 01 give "oQE": 101000, 010000, then the four bits left, 0001,
// filled up with zeros to 000100.
std::string Base64Url(const std::string& b) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t bits = 0;
  int held = 0;
  for (const char c : b) {
    // At most four bits wait from the byte before, so twelve is the most in use here and the mask
    // to 16 drops nothing still needed.
    bits = (bits << 8 | static_cast<uint8_t>(c)) & 0xFFFF;
    for (held += 8; held >= 6; held -= 6) out += abc[bits >> (held - 6) & 63];
  }
  // One or two bytes past a group of three leave two or four bits, which go to the top of a last
  // character with zeros below them.
  if (held > 0) out += abc[bits << (6 - held) & 63];
  return out;
}

// Takes ints so that values above 127 can stand in the braces without a narrowing error where char
// is signed; each is meant to be from 0 to 255.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (const int c : b) s.push_back(static_cast<char>(c));
  return s;
}

// Each hash is eight bytes with the lowest first, so the seed 0123456789abcdef begins with ef.
constexpr const char* kHashes =
    "\xef\xcd\xab\x89\x67\x45\x23\x01"   // seed
    "\x67\x45\x23\x01\xef\xcd\xab\x89"   // strip
    "\x10\x32\x54\x76\x98\xba\xdc\xfe";  // final

// The small replay's link bytes, its header's numbers given.
std::string SmallLinkBytes(int mark, int rules, int level, int result, int turns) {
  // After the version's length and text comes the number of events, 8, and then the events. An
  // event is a varint of its delta times 16 plus a code: F3 16 is 2931, that is 183 * 16 + 3, a
  // step up after 183 ms. Code 1 has a tick count after it and code 13 a key, as in 1D 5A for 'Z'
  // one ms later. The single byte 0E is the tick at 33.
  return Bytes({mark, rules, level}) + std::string(kHashes, 24) + Bytes({result, 0, 0, turns, 5}) +
         "0.1.0" +
         Bytes({8, 0x0B, 0x0E, 0x91, 0x25, 0x09, 0xF3, 0x16, 0xC3, 0x1A, 0xB0, 0x22, 0x1D, 0x5A,
                0xBC, 0x3E});
}

// The run on the grid's: nine written, the stop code 15.
std::string OnTheGridLinkBytes() {
  // The number 9 counts what is written, the stop among it, not the 15 events that are read back.
  // 9F 06 is 799, or 49 * 16 + 15: the stop 49 ms after the key at 100.
  return Bytes({0xA2, 1, 5}) + std::string(kHashes, 24) + Bytes({2, 0, 0, 3, 5}) + "0.1.0" +
         Bytes({9, 0x0B, 0x90, 0x02, 0xB3, 0x0A, 0x9F, 0x06, 0x93, 0x04, 0x00, 0x80, 0x0A, 0xED,
                0x04, 0x5A, 0xEC, 0x03});
}

// About 80 s: the countdown, 300 steps 100..400 ms apart, a tick each second, a few bursts.
Replay TypicalRun(const std::vector<uint16_t>& keys) {
  // `keys` must not be empty, since its size is a divisor below. The opening ticks come to 70, one
  // and nine and three times twenty, and the steps start from the last of them at 2310 ms.
  std::mt19937 gen(23);
  std::vector<ReplayEvent> ev = {Key(0, VK::F1), Ticks(33),       Ticks(330, 9),
                                 Ticks(990, 20), Ticks(1650, 20), Ticks(2310, 20)};
  int32_t at = 2310, nextTick = 3310;
  for (int n = 0; n < 300; ++n) {
    at += 100 + static_cast<int32_t>(gen() % 301);
    // Ticks due before the next key go in first, which keeps the times from running backwards;
    // about one in 25 is a burst of two.
    for (; nextTick < at; nextTick += 1000)
      ev.push_back(Ticks(nextTick, static_cast<uint16_t>(gen() % 25 ? 1 : 2)));
    ev.push_back(Key(at, keys[gen() % keys.size()]));
  }
  // The time is counted from the end of the countdown at 2310 ms and turned from ms to hundredths
  // of a second.
  Replay r = RunOf(ReplayResult::Goal, std::move(ev));
  r.TimeCs = (at - 2310) / 10;
  r.Place = 7;
  r.Turns = 300;
  return r;
}

// Uses EXPECT throughout, so a fault in the text does not hide one in the link; `what` tells which
// run it was.
void ExpectRoundTrips(const Replay& r, const char* what) {
  const ReplayRead text = FromText(ToText(r));
  EXPECT_TRUE(text.Ok) << what << ": " << text.Reason;
  EXPECT_TRUE(text.Run == r) << what << " through the text";
  const ReplayRead link = FromLink(ToLink(r));
  EXPECT_TRUE(link.Ok) << what << ": " << link.Reason;
  EXPECT_TRUE(link.Run == r) << what << " through the link";
}

}  // namespace

// Compares with forms written out by hand. A change made alike in writer and reader would still
// pass the round trips, but it would fail here, where replays already written would no longer be
// read the same.
TEST(Replay, TextAndLinkOfASmallRunArePinned) {
  EXPECT_EQ(ToText(Small()), kSmallText);
  EXPECT_EQ(ToLink(Small()), Base64Url(SmallLinkBytes(0xA1, 1, 5, 2, 3)));
  const std::string grid = ToText(OnTheGrid());
  EXPECT_EQ(grid.substr(0, 13), "kyu-replay 2\n");
  // The 7 is the length of "events\n", so only the line of events is compared.
  EXPECT_EQ(grid.substr(grid.find("events\n") + 7), kOnTheGridEvents);
  EXPECT_EQ(ToLink(OnTheGrid()), Base64Url(OnTheGridLinkBytes()));
  // A new recording is written in format 2.
  EXPECT_EQ(Replay{}.Format, 2);
}

// The goal has each of the eight direction keys, numeric pad names included, and its Turns of 8 is
// the most its keys allow. Its place of 20 is the last one there is, and the unplaced copy has the
// other end, 0.
TEST(Replay, EveryKindOfRunReadsBackEqual) {
  Replay goal =
      RunOf(ReplayResult::Goal, {Key(0, VK::F1), Key(100, VK::Home), Key(200, VK::Prior),
                                 Key(300, VK::Left), Key(400, VK::Clear), Key(500, VK::Right),
                                 Key(600, VK::End), Key(700, VK::Down), Key(800, VK::Next)});
  goal.TimeCs = 4523;
  goal.Place = 20;
  goal.Turns = 8;
  Replay unplaced = goal;
  unplaced.Place = 0;
  unplaced.TimeCs = 0;

  Replay exhausted = RunOf(ReplayResult::Exhausted, {Key(0, VK::F1), Ticks(0, 3), Key(7, VK::Up)});
  exhausted.Level = 10;
  exhausted.Turns = 1;

  // Keys without a letter, down to 0 and up to 0xFFFF, and keys at one time.
  Replay otherKeys =
      RunOf(ReplayResult::GivenUp, {Key(0, VK::F1), Key(0, 'O'), Key(0, 97), Key(1, 226), Key(2, 0),
                                    Key(3, 0xFFFF), Key(4, VK::F2), Key(5, VK::Escape)});
  // Level 1 here and level 10 above are the two ends of what the reader takes, and the version
  // mixes digits, letters and signs.
  otherKeys.Level = 1;
  otherKeys.GameVersion = "1.2.3-rc1+g0a1b~x";
  otherKeys.Seed = otherKeys.Strip = otherKeys.Final = 0;

  // Bursts of ticks, the largest count, and the whole span an int32 of ms holds.
  Replay bursts =
      RunOf(ReplayResult::GivenUp, {Key(0, VK::F1), Ticks(0, 2), Ticks(0, 65535), Ticks(1),
                                    Ticks(2147483000, 40), Key(2147483647, VK::Escape)});
  // With all bits set here and none in otherKeys, the hashes cover both ends of their range. In
  // format 2 this run also needs a stop after its tick at 1 ms, or the grid would fill the two
  // thousand million ms up to the next one with ticks.
  bursts.Seed = bursts.Strip = bursts.Final = ~uint64_t{0};

  // The same runs go through both formats with nothing but Format changed, so what format 1 spells
  // out in full, format 2 has to give back from its grid.
  for (const int32_t format : {1, 2}) {
    SCOPED_TRACE("format " + std::to_string(format));
    for (Replay* r : {&goal, &unplaced, &exhausted, &otherKeys, &bursts}) r->Format = format;
    Replay whole = TypicalRun({VK::Up, VK::Home, VK::Prior, VK::Left, VK::Right});
    whole.Format = format;
    ExpectRoundTrips(goal, "a goal in 20th place");
    ExpectRoundTrips(unplaced, "a goal unranked");
    ExpectRoundTrips(exhausted, "an exhaustion");
    ExpectRoundTrips(otherKeys, "keys without a letter");
    ExpectRoundTrips(bursts, "tick bursts");
    ExpectRoundTrips(whole, "a whole run");
  }
  ExpectRoundTrips(Small(), "the small run");
  ExpectRoundTrips(OnTheGrid(), "the run on the grid");
}

// Format 2 leaves ticks out where the grid gives them back: whatever the ticks were, on the
// grid or off, dropped, late, in bursts, at one time with keys or far from them, both forms
// read back the same events. Random runs of every such shape, and near the end of an int32.
TEST(Replay, TheGridGivesBackEveryTickItLeavesOut) {
  // `at` is the time of the latest event and `grid` the time the next tick is due. Both are 64
  // bits wide because a run in ten starts 20000 ms short of the int32 limit and may step past it
  // before the loop ends.
  std::mt19937 gen(11);
  const auto below = [&](uint32_t n) { return static_cast<int32_t>(gen() % n); };
  for (int run = 0; run < 400; ++run) {
    std::vector<ReplayEvent> ev = {Key(0, VK::F1)};
    int64_t at = run % 10 == 0 ? std::numeric_limits<int32_t>::max() - 20000 : 0;
    int64_t grid = at + 1 + below(33);
    const int64_t end = at + 20000;
    while (true) {
      int32_t shape = below(100);
      if (shape < 55) {  // the next grid tick, on time
        // A key may already have moved past the due time, and then the tick comes late, at the
        // key's own time. The grid still moves on from where it was due, not from that late tick,
        // so the ticks after it can be off the grid the reader would reckon.
        at = std::max(at, grid);
        grid += kTickMs;
      } else if (shape < 62) {  // dropped ticks, then a late one on the grid or off it
        // One to four due ticks are skipped. The next comes right on the old grid or up to 39 ms
        // behind it, and the grid starts afresh from there.
        grid += kTickMs * (1 + below(4));
        at = std::max(at, grid + (below(2) ? 0 : below(40)));
        grid = at + kTickMs;
      } else if (shape < 67) {  // off the grid by a little, a hand's tick
        // 30 to 37 ms after the latest event, so now and then exactly one tick's length and
        // otherwise just beside it.
        at += 30 + below(8);
        grid = at + kTickMs;
      } else if (shape < 70) {  // nothing for a long while, then a tick
        at += 100 + below(5000);
        grid = at + kTickMs;
      } else {
        // One key in four falls at the very time of the event before it, where the order of key
        // and tick has to survive. One in eight is 0x1234, a key without a letter.
        at += below(4) == 0 ? 0 : below(300);  // a key, often with a tick at its time
        if (at >= end) break;
        ev.push_back(Key(static_cast<int32_t>(at), below(8) ? VK::Up : 0x1234));
        continue;
      }
      if (at >= end) break;
      ev.push_back(
          Ticks(static_cast<int32_t>(at), below(20) ? 1 : static_cast<uint16_t>(2 + below(3))));
    }
    // The loop ends once `at` has reached the end or gone past it, so the closing key is held to
    // the int32 limit. Events are added before that end only, so the times still never go back.
    ev.push_back(
        Key(static_cast<int32_t>(std::min<int64_t>(at, std::numeric_limits<int32_t>::max())),
            VK::Escape));
    Replay r = RunOf(ReplayResult::GivenUp, std::move(ev));
    r.Format = 2;
    // The run must be valid to begin with; otherwise a refusal below would say nothing about the
    // grid.
    ASSERT_EQ(ReplayProblem(r), "") << run;
    const ReplayRead text = FromText(ToText(r));
    ASSERT_TRUE(text.Ok) << run << ": " << text.Reason;
    ASSERT_TRUE(text.Run == r) << run << "\n" << ToText(r);
    const ReplayRead link = FromLink(ToLink(r));
    ASSERT_TRUE(link.Ok) << run << ": " << link.Reason;
    ASSERT_TRUE(link.Run == r) << run;
    // And never longer than the first format by more than its stops.
    Replay first = r;
    // Only the copy's format changes, so both texts hold the same events. The tenth allowed on top
    // leaves room for stops.
    first.Format = 1;
    EXPECT_LE(ToText(r).size(), ToText(first).size() + ToText(first).size() / 10) << run;
  }
}

// The largest replay, each event as long as it can be, within the time an int32 holds; in
// format 2 each key after a tick comes with a stop too.
TEST(Replay, TheMostEventsFitBothForms) {
  std::vector<ReplayEvent> ev = {Key(0, VK::F1)};
  // With 50000 events the step is 42949 ms, and the last event stands at 49999 * 42949 =
  // 2147407051, still inside an int32. A step this far beyond a tick's length is also what makes
  // the stops necessary.
  const int32_t step = std::numeric_limits<int32_t>::max() / Replay::kMaxEvents;
  // F1 is the first event, so counting from 1 brings the total to exactly kMaxEvents. Keys and
  // ticks take turns, with the widest key code and the largest count.
  for (int32_t n = 1; n < static_cast<int32_t>(Replay::kMaxEvents); ++n)
    ev.push_back(n % 2 ? Key(n * step, 0xFFFF) : Ticks(n * step, 65535));
  Replay r = RunOf(ReplayResult::GivenUp, std::move(ev));
  for (const int32_t format : {1, 2}) {
    r.Format = format;
    // The readers refuse input longer than kMaxBytes, so a replay within the event limit has to
    // fit, or it could be written and never read again.
    EXPECT_LE(ToText(r).size(), Replay::kMaxBytes) << format;
    EXPECT_LE(ToLink(r).size(), Replay::kMaxBytes) << format;
    ExpectRoundTrips(r, format == 1 ? "the largest replay, format 1" : "the largest replay");
  }
}

// All the variants must come to the very replay that Small() builds, not just be accepted.
TEST(Replay, TextReadsWhatEditorsAndMailDoToIt) {
  const std::string small = kSmallText;
  std::string crlf;
  for (const char c : small) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Header lines may come in any order between the format's line, which stays first, and "events",
  // which stays last. The blank line among the events and the missing line end at the close are
  // allowed too.
  const std::string reordered =
      "kyu-replay 1\nfinal fedcba9876543210\nturns 3\nresult given-up\nstrip 89abcdef01234567\n"
      "seed 0123456789abcdef\nlevel 5\ngame 0.1.0\nrules 1\nevents\n"
      "0S33t\n\n297t9.183u\n212u275t1k5a.499X";
  // Keys written by their hex and a tick's count of 1 written out.
  const std::string spelt = small.substr(0, small.find("events\n")) +
                            "events\n0k70.33t1.297t9.183k26.212u275t1k5A.499X\n";
  // The last variant puts a UTF-8 byte order mark before the first line.
  for (const std::string& text : {crlf, reordered, spelt, "\xEF\xBB\xBF" + small}) {
    const ReplayRead read = FromText(text);
    EXPECT_TRUE(read.Ok) << read.Reason << "\n" << text;
    EXPECT_TRUE(read.Run == Small()) << text;
  }
}

// The whole reason is compared, so these cases also fix which fault is told when a text has more
// than one.
TEST(Replay, BrokenTextsAreRefusedWithTheirReason) {
  const std::string small = kSmallText;
  // Changes the first place where `from` stands. It has to be there: if find comes back with npos,
  // replace throws.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = small;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::string header = small.substr(0, small.find("events\n") + 7);
  std::string random;
  std::mt19937 gen(1);
  for (int n = 0; n < 4000; ++n) random += static_cast<char>(gen());
  // F1 and kMaxEvents ticks after it make one event more than the limit.
  std::string tooMany = header + "0S";
  for (size_t n = 0; n < Replay::kMaxEvents; ++n) tooMany += "0t";
  // The two first lines are equally long, so the header's size cuts the changed text at the same
  // place, just after "events\n".
  const std::string grid = replaced("kyu-replay 1", "kyu-replay 2").substr(0, header.size());
  const std::string tooManyTicks = "リプレイの操作が多すぎます（50000 まで）。";

  const std::string notReplay = "これはリプレイのファイルではありません。";
  const std::string cutEvents = "リプレイが途中で切れています（操作の記録がありません）。";
  const std::string cutEvent = "リプレイが途中で切れています（最後の操作が欠けています）。";
  const std::string badLevel = "リプレイの「level」の値が正しくありません（1 から 10）。";
  const std::string badResult =
      "リプレイの「result」の値が正しくありません（goal、exhausted、given-up のどれか）。";
  const std::string badTurns =
      "リプレイの「turns」の値が正しくありません（0 から F1 のあとのキーの数まで）。";
  const std::string badSeed = "リプレイの「seed」の値が正しくありません（16 桁の 16 進数）。";
  const std::string notF1 = "リプレイの最初の操作が F1 ではありません。";
  const std::string second = "リプレイの 2 番目の操作が読めません。";
  struct Case {
    const char* what;
    std::string text, reason;
  };
  // Several cases rest on the order of the checks. Rules 2 with level 30 is refused for its rules,
  // since a level can be judged only under rules the game knows, and a text cut inside the header
  // is told as cut, not as lacking a line. In "0S0t1700000u" three events are written, but the
  // grid would give back some 51500 ticks, so the limit holds for what is read back. "5o2." reads
  // as a stop and then a broken third event.
  const Case cases[] = {
      {"nothing", "", notReplay},
      {"another text", "kyu-replay\nrules 1\n", notReplay},
      {"random bytes", random, notReplay},
      {"the header not first", replaced("kyu-replay 1\nrules 1\n", "rules 1\nkyu-replay 1\n"),
       notReplay},
      {"another format", replaced("kyu-replay 1", "kyu-replay 3"),
       "このリプレイは形式 3 で書かれています。このゲームが読める形式は 1 から 2 です。"},
      {"another rules version", replaced("rules 1", "rules 3"),
       "このリプレイはルール 3 のものです。このゲームのルールは 1 なので、再生できません。"},
      {"another rules version's level",
       replaced("rules 1\ngame 0.1.0\nlevel 5", "rules 2\ngame 0.1.0\nlevel 30"),
       "このリプレイはルール 2 のものです。このゲームのルールは 1 なので、再生できません。"},
      {"cut in the header", small.substr(0, small.find("turns")), cutEvents},
      {"no events", header, cutEvents},
      {"cut after a delta", header + "0S183", cutEvent},
      {"cut in a key", header + "0S183k4f", cutEvent},
      {"cut in a tick's count", header + "0S183t12", cutEvent},
      {"events before the header", replaced("rules 1\n", "events\nrules 1\n"),
       "リプレイに「rules」の行がありません。"},
      {"a line missing", replaced("turns 3\n", ""), "リプレイに「turns」の行がありません。"},
      {"a line twice", replaced("level 5\n", "level 5\nlevel 5\n"),
       "リプレイに「level」の行が二つあります。"},
      {"an unknown line", replaced("level 5\n", "level 5\ndaily 20261219\n"),
       "リプレイに知らない行「daily」があります。"},
      {"an unreadable line", replaced("level 5\n", "level 5\n\x01\x02\n"),
       "リプレイに読めない行があります。"},
      {"an empty line in the header", replaced("level 5\n", "level 5\n\n"),
       "リプレイに読めない行があります。"},
      {"level 0", replaced("level 5", "level 0"), badLevel},
      {"level 11", replaced("level 5", "level 11"), badLevel},
      {"level -1", replaced("level 5", "level -1"), badLevel},
      {"level with a space", replaced("level 5", "level  5"), badLevel},
      {"a place past 20", replaced("given-up", "goal 4523 21"),
       "リプレイの「result」の値が正しくありません（順位は 0 から 20）。"},
      {"a time past an int32", replaced("given-up", "goal 2147483648 1"),
       "リプレイの「result」の値が正しくありません（タイムは 0 から 2147483647）。"},
      {"a goal without its place", replaced("given-up", "goal 4523"),
       "リプレイの「result」の値が正しくありません（順位は 0 から 20）。"},
      {"an unknown result", replaced("given-up", "won"), badResult},
      {"a time without a goal", replaced("given-up", "given-up 4523 1"), badResult},
      {"a short seed", replaced("0123456789abcdef", "0123456789abcde"), badSeed},
      {"a seed not hex", replaced("0123456789abcdef", "0123456789abcdeg"), badSeed},
      {"no game version", replaced("game 0.1.0", "game "),
       "リプレイの「game」の値が正しくありません（空白のない 32 文字までの英数字と記号）。"},
      {"more turns than keys", replaced("turns 3", "turns 5"), badTurns},
      {"F1 not first", header + "0u0S", notF1},
      {"F1 not at 0", header + "5S", notF1},
      {"a space between events", header + "0S 183u", second},
      {"an unknown letter", header + "0S183g", second},
      {"a delta without a letter", header + "0S183\n5u", second},
      {"no tick", header + "0S5t0.", second},
      {"too many ticks", header + "0S5t65536.", second},
      {"a key of five digits", header + "0S5k12345.", second},
      {"a key without its dot", header + "0S5k1fu", second},
      {"a CR alone", header + "0S\r5u", second},
      {"past an int32 of ms", header + "0S2147483647u1u", "リプレイの時間が長すぎます。"},
      {"too many events", tooMany, "リプレイの操作が多すぎます（50000 まで）。"},
      {"a stop in format 1", header + "0S5o", second},
      {"more ticks than that from the grid", grid + "0S0t1700000u", tooManyTicks},
      {"a stop with a count", grid + "0S5o2.", "リプレイの 3 番目の操作が読めません。"},
      {"over 1 MB", small + std::string(Replay::kMaxBytes + 1 - small.size(), '\n'),
       "リプレイが大きすぎます（1 MB まで）。"},
  };
  for (const Case& c : cases) {
    const ReplayRead read = FromText(c.text);
    EXPECT_FALSE(read.Ok) << c.what;
    EXPECT_EQ(read.Reason, c.reason) << c.what;
  }
  // Blank lines between events up to the limit are fine.
  const std::string full = small + std::string(Replay::kMaxBytes - small.size(), '\n');
  EXPECT_TRUE(FromText(full).Ok) << FromText(full).Reason;
}

// `link` with characters added until one stands past a whole group of four, which no bytes
// give.
std::string OneCharacterPastWhole(std::string link) {
  while (link.size() % 4 != 1) link += 'A';
  // The small run's 53 bytes make 71 characters, so two are added and 73 is reached. The one left
  // over holds six bits, too few for a byte.
  return link;
}

TEST(Replay, BrokenLinksAreRefusedWithTheirReason) {
  const std::string good = SmallLinkBytes(0xA1, 1, 5, 2, 3);
  const std::string cut = "リプレイのリンクが途中で切れています。";
  const std::string notLink = "これはリプレイのリンクではありません。";
  const std::string second = "リプレイの 2 番目の操作が読めません。";
  // The 16 bytes taken off are the number of events and the events themselves, so each case can
  // add its own. They must be counted again if the small run changes.
  const std::string head = good.substr(0, good.size() - 16);  // up to the events' count
  std::string random;
  std::mt19937 gen(3);
  for (int n = 0; n < 3000; ++n) random += static_cast<char>(gen());
  struct Case {
    const char* what;
    std::string link, reason;
  };
  // The numbers are varints, seven bits to a byte with the lowest first: E8 07 is 1000 events with
  // one byte to hold them, D1 86 03 is 50001, and 80 80 04 is 65536, one past a 16-bit key. Code
  // 15 is a stop in format 2 but unused in format 1. Five characters and a "B" make four bytes and
  // four bits over; those bits are 0001, and a proper link has zeros there.
  const Case cases[] = {
      {"nothing", "", notLink},
      {"a character outside base64url", Base64Url(good) + "!", notLink},
      {"padding", Base64Url(good) + "==", notLink},
      {"the plain base64 alphabet", "o+/A", notLink},
      {"a length no bytes give", OneCharacterPastWhole(Base64Url(good)), notLink},
      {"bits left over", Base64Url(good).substr(0, 5) + "B", notLink},
      {"a text in place of a link", kSmallText, notLink},
      {"random bytes", Base64Url(random), notLink},
      {"another format", Base64Url(SmallLinkBytes(0xA3, 1, 5, 2, 3)),
       "このリプレイは形式 3 で書かれています。このゲームが読める形式は 1 から 2 です。"},
      {"another rules version", Base64Url(SmallLinkBytes(0xA1, 4, 5, 2, 3)),
       "このリプレイはルール 4 のものです。このゲームのルールは 1 なので、再生できません。"},
      {"level 11", Base64Url(SmallLinkBytes(0xA1, 1, 11, 2, 3)),
       "リプレイの「level」の値が正しくありません（1 から 10）。"},
      {"an unknown result", Base64Url(SmallLinkBytes(0xA1, 1, 5, 3, 3)),
       "リプレイの「result」の値が正しくありません（goal、exhausted、given-up のどれか）。"},
      {"more turns than keys", Base64Url(SmallLinkBytes(0xA1, 1, 5, 2, 5)),
       "リプレイの「turns」の値が正しくありません（0 から F1 のあとのキーの数まで）。"},
      {"a byte after the events", Base64Url(good + Bytes({0})),
       "リプレイのリンクの終わりに余計なデータがあります。"},
      {"more events than bytes", Base64Url(head + Bytes({0xE8, 0x07, 11})), cut},
      {"a count past the limit", Base64Url(head + Bytes({0xD1, 0x86, 0x03, 11})),
       "リプレイの操作が多すぎます（50000 まで）。"},
      {"a code not used", Base64Url(head + Bytes({2, 11, 15})), second},
      {"more ticks than that from the grid",
       Base64Url(Bytes({0xA2}) + head.substr(1) + Bytes({3, 11, 0, 0x83, 0x94, 0xFC, 0x0C})),
       "リプレイの操作が多すぎます（50000 まで）。"},
      {"no tick", Base64Url(head + Bytes({2, 11, 1, 0})), second},
      {"a key past 16 bits", Base64Url(head + Bytes({2, 11, 13, 0x80, 0x80, 0x04})), second},
      {"a varint past 63 bits",
       Base64Url(head + Bytes({2, 11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1})),
       "リプレイの時間が長すぎます。"},
      {"F1 not first", Base64Url(head + Bytes({1, 3})),
       "リプレイの最初の操作が F1 ではありません。"},
      {"over 1 MB", std::string(Replay::kMaxBytes + 1, 'A'),
       "リプレイが大きすぎます（1 MB まで）。"},
  };
  for (const Case& c : cases) {
    const ReplayRead read = FromLink(c.link);
    EXPECT_FALSE(read.Ok) << c.what;
    EXPECT_EQ(read.Reason, c.reason) << c.what;
  }
  // Cut anywhere after its first byte, a link says so.
  for (size_t n = 1; n < good.size(); ++n)
    EXPECT_EQ(FromLink(Base64Url(good.substr(0, n))).Reason, cut) << n << " bytes";
  // What pasting adds around a link is passed over.
  const ReplayRead pasted = FromLink(" " + Base64Url(good) + "\r\n");
  // The space before and the line end after are skipped, while the same kind of stray character
  // inside the alphabet's place, such as "!", is refused above.
  EXPECT_TRUE(pasted.Ok) << pasted.Reason;
  EXPECT_TRUE(pasted.Run == Small());
}
