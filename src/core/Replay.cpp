#include "core/Replay.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/VirtualKeys.h"

namespace {

// Why a replay is refused, together so their words read in one place.
constexpr const char* kNotText = "これはリプレイのファイルではありません。";
constexpr const char* kNotLink = "これはリプレイのリンクではありません。";
constexpr const char* kTooBig = "リプレイが大きすぎます（1 MB まで）。";
constexpr const char* kNoEvents = "リプレイが途中で切れています（操作の記録がありません）。";
constexpr const char* kCutEvent = "リプレイが途中で切れています（最後の操作が欠けています）。";
constexpr const char* kCutLink = "リプレイのリンクが途中で切れています。";
constexpr const char* kLinkTail = "リプレイのリンクの終わりに余計なデータがあります。";
constexpr const char* kTooMany = "リプレイの操作が多すぎます（50000 まで）。";
constexpr const char* kTooLong = "リプレイの時間が長すぎます。";
constexpr const char* kFirstNotF1 = "リプレイの最初の操作が F1 ではありません。";
constexpr const char* kOddLine = "リプレイに読めない行があります。";

std::string OtherFormat(int64_t n) {
  return "このリプレイは形式 " + std::to_string(n) +
         " で書かれています。このゲームが読める形式は " + std::to_string(Replay::kFirstFormat) +
         " から " + std::to_string(Replay::kFormatVersion) + " です。";
}

bool KnownFormat(int32_t f) { return f >= Replay::kFirstFormat && f <= Replay::kFormatVersion; }

std::string OtherRules(int64_t n) {
  return "このリプレイはルール " + std::to_string(n) + " のものです。このゲームのルールは " +
         std::to_string(Replay::kRulesVersion) + " なので、再生できません。";
}

std::string Missing(std::string_view name) {
  return "リプレイに「" + std::string(name) + "」の行がありません。";
}

std::string Twice(std::string_view name) {
  return "リプレイに「" + std::string(name) + "」の行が二つあります。";
}

std::string BadValue(std::string_view name, std::string_view hint) {
  return "リプレイの「" + std::string(name) + "」の値が正しくありません（" + std::string(hint) +
         "）。";
}

std::string BadEvent(size_t n) {
  return "リプレイの " + std::to_string(n) + " 番目の操作が読めません。";
}

// What each value may be, said once for both forms.
constexpr const char* kNumber = "数";
constexpr const char* kHash = "16 桁の 16 進数";
constexpr const char* kLevelRange = "1 から 10";
constexpr const char* kResultWords = "goal、exhausted、given-up のどれか";
constexpr const char* kTimeRange = "タイムは 0 から 2147483647";
constexpr const char* kPlaceRange = "順位は 0 から 20";
constexpr const char* kNoGoal = "goal のほかにタイムと順位はありません";
constexpr const char* kTurnsRange = "0 から F1 のあとのキーの数まで";
constexpr const char* kGameForm = "空白のない 32 文字までの英数字と記号";

constexpr size_t kMaxGameVersion = 32;
constexpr size_t kLineWidth = 100;
constexpr uint8_t kLinkMark = 0xA0;

// The header's names after the first line, in the order ToText writes them.
enum Field { FRules, FGame, FLevel, FSeed, FStrip, FResult, FTurns, FFinal, kFields };
constexpr std::string_view kFieldNames[kFields] = {"rules", "game",   "level", "seed",
                                                   "strip", "result", "turns", "final"};

struct LetterKey {
  char Letter;
  uint16_t Key;
};
// The first kLinkLetters in this order are also the link's codes 2..12; the others, the
// letter block by its places and the keypad with Num Lock on, are letters of the text alone.
constexpr LetterKey kLetters[] = {
    {'h', VK::Home},
    {'u', VK::Up},
    {'p', VK::Prior},
    {'l', VK::Left},
    {'c', VK::Clear},
    {'r', VK::Right},
    {'e', VK::End},
    {'d', VK::Down},
    {'n', VK::Next},
    {'S', VK::F1},
    {'X', VK::Escape},
    {'H', 'O'},
    {'U', 'P'},
    {'P', VK::Oem3},
    {'L', 'L'},
    {'C', VK::OemPlus},
    {'R', VK::Oem1},
    {'E', VK::OemPeriod},
    {'D', VK::Oem2},
    {'N', VK::Oem102},
    {'q', VK::Numpad0 + 7},
    {'w', VK::Numpad0 + 8},
    {'y', VK::Numpad0 + 9},
    {'a', VK::Numpad0 + 4},
    {'s', VK::Numpad0 + 5},
    {'f', VK::Numpad0 + 6},
    {'z', VK::Numpad0 + 1},
    {'x', VK::Numpad0 + 2},
    {'v', VK::Numpad0 + 3},
};
constexpr int kLetterCount = static_cast<int>(sizeof kLetters / sizeof kLetters[0]);
constexpr int kLinkLetters = 11;
constexpr uint64_t kCodeTick = 0, kCodeTicks = 1, kCodeLetter = 2, kCodeKey = 13;
// A tick a timer's period and then some ms (the varint's upper bits) after the event before:
// the countdown's ticks and those between quick keys, each in one byte.
constexpr uint64_t kCodeNextTick = 14;
// Format 2: the grid stops.
constexpr uint64_t kCodeStop = 15;
constexpr int32_t kTimerMs = 33;

int LetterIndex(uint16_t key) {
  for (int i = 0; i < kLetterCount; ++i)
    if (kLetters[i].Key == key) return i;
  return -1;
}

// What a form writes: the events, but in format 2 without the ticks the timer's grid gives, and
// with a stop where the grid gives ticks that did not run.
struct Token {
  enum class Kind : uint8_t { Key, Ticks, Stop };
  Kind What = Kind::Key;
  uint16_t Key = 0;
  uint16_t Count = 1;  // ticks at that time
  int32_t Ms = 0;
};

// The last time the grid gives its due ticks up to before an event at `ms`: the event's own for
// a key or a stop, a whole period before it for a tick. The writer and the reader share it.
int64_t GivenUpTo(bool tick, int32_t ms) { return tick ? int64_t{ms} - kTimerMs : ms; }

// Format 2's grid: after a tick written at T, one is due at T + kTimerMs and every kTimerMs
// after. The due ones run, unwritten, before the next key or stop written at or after their
// time, and before the next tick written a whole period after it; after a stop none is due
// until a tick is written.
class TickGrid {
 public:
  // Format 1 has no grid: every event is written.
  explicit TickGrid(int32_t format) : gives_(format >= 2) {}
  // The events `t` stands for, after those the grid gives before it, added to `out`; false when
  // they come to more than a replay holds.
  bool Add(const Token& t, std::vector<ReplayEvent>& out) {
    const int64_t upTo = GivenUpTo(t.What == Token::Kind::Ticks, t.Ms);
    for (; on_ && next_ <= upTo; next_ += kTimerMs) {
      if (out.size() >= Replay::kMaxEvents) return false;
      out.push_back({ReplayEvent::Kind::Ticks, 0, 1, static_cast<int32_t>(next_)});
    }
    if (t.What == Token::Kind::Stop) {
      on_ = false;
      return true;
    }
    if (out.size() >= Replay::kMaxEvents) return false;
    const bool tick = t.What == Token::Kind::Ticks;
    out.push_back({tick ? ReplayEvent::Kind::Ticks : ReplayEvent::Kind::Key, t.Key, t.Count, t.Ms});
    if (tick) on_ = gives_, next_ = int64_t{t.Ms} + kTimerMs;
    return true;
  }

 private:
  bool gives_;
  bool on_ = false;
  int64_t next_ = 0;
};

// The tokens that read back as `r`'s events: in format 1 the events themselves; in format 2 a
// single tick at the grid's next time is left out where the grid gives it back in its place.
std::vector<Token> Written(const Replay& r) {
  std::vector<Token> out;
  const std::vector<ReplayEvent>& ev = r.Events;
  out.reserve(ev.size());
  const bool grid = r.Format >= 2;
  bool on = false;
  int64_t next = 0;
  int32_t last = 0;  // the time of the last event, written or not
  for (size_t i = 0; i < ev.size(); ++i) {
    const ReplayEvent& e = ev[i];
    const bool tick = e.What == ReplayEvent::Kind::Ticks;
    if (grid && on && tick && e.Count == 1 && e.Ms == next && i + 1 < ev.size() &&
        e.Ms <= GivenUpTo(ev[i + 1].What == ReplayEvent::Kind::Ticks, ev[i + 1].Ms)) {
      next += kTimerMs;
      last = e.Ms;
      continue;
    }
    // Ticks the grid would give before this event that did not run: stopped after the last one.
    if (grid && on && next <= GivenUpTo(tick, e.Ms)) {
      out.push_back({Token::Kind::Stop, 0, 1, last});
      on = false;
    }
    out.push_back({tick ? Token::Kind::Ticks : Token::Kind::Key, e.Key, e.Count, e.Ms});
    if (tick) on = true, next = int64_t{e.Ms} + kTimerMs;
    last = e.Ms;
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to 10 decimal digits, no sign, at most INT32_MAX.
bool ParseInt32(std::string_view s, int32_t& out) {
  if (s.empty() || s.size() > 10) return false;
  int64_t v = 0;
  for (const char c : s) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (v > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool ParseHash(std::string_view s, uint64_t& out) {
  if (s.size() != 16) return false;
  uint64_t v = 0;
  for (const char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  out = v;
  return true;
}

std::string Hex16(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

bool PrintableWord(std::string_view s) {
  for (const char c : s)
    if (c <= ' ' || c > '~') return false;
  return true;
}

// The header's values within their ranges; the events are checked apart, after they are read.
std::string CheckHeader(const Replay& r) {
  const size_t n = r.GameVersion.size();
  if (n == 0 || n > kMaxGameVersion || !PrintableWord(r.GameVersion))
    return BadValue("game", kGameForm);
  if (r.Level < 1 || r.Level > 10) return BadValue("level", kLevelRange);
  if (r.Result == ReplayResult::Goal) {
    if (r.TimeCs < 0) return BadValue("result", kTimeRange);
    if (r.Place < 0 || r.Place > 20) return BadValue("result", kPlaceRange);
  } else if (r.Result != ReplayResult::Exhausted && r.Result != ReplayResult::GivenUp) {
    return BadValue("result", kResultWords);
  } else if (r.TimeCs != 0 || r.Place != 0) {
    return BadValue("result", kNoGoal);
  }
  if (r.Turns < 0) return BadValue("turns", kTurnsRange);
  return {};
}

std::string CheckEvents(const Replay& r) {
  if (r.Events.empty()) return kNoEvents;
  if (r.Events.size() > Replay::kMaxEvents) return kTooMany;
  const ReplayEvent& first = r.Events.front();
  if (first.What != ReplayEvent::Kind::Key || first.Key != VK::F1 || first.Ms != 0)
    return kFirstNotF1;
  int32_t keys = 0;
  int32_t at = 0;
  for (size_t i = 0; i < r.Events.size(); ++i) {
    const ReplayEvent& e = r.Events[i];
    const bool key = e.What == ReplayEvent::Kind::Key && e.Count == 1;
    const bool ticks = e.What == ReplayEvent::Kind::Ticks && e.Key == 0 && e.Count >= 1;
    if ((!key && !ticks) || e.Ms < at) return BadEvent(i + 1);
    at = e.Ms;
    if (key && i > 0) ++keys;
  }
  if (r.Turns > keys) return BadValue("turns", kTurnsRange);
  return {};
}

ReplayRead Refused(std::string reason) {
  ReplayRead out;
  out.Reason = std::move(reason);
  return out;
}

ReplayRead Accepted(Replay&& r) {
  ReplayRead out;
  out.Ok = true;
  out.Run = std::move(r);
  return out;
}

// A name from the file for a reason, only when it reads plainly.
std::string UnknownLine(std::string_view name) {
  if (name.empty() || name.size() > 24 || !PrintableWord(name)) return kOddLine;
  return "リプレイに知らない行「" + std::string(name) + "」があります。";
}

// One line from at, without its LF or CR LF; false at the end of the text.
bool NextLine(std::string_view text, size_t& at, std::string_view& line) {
  if (at >= text.size()) return false;
  const size_t end = text.find('\n', at);
  const size_t stop = end == std::string_view::npos ? text.size() : end;
  line = text.substr(at, stop - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  at = end == std::string_view::npos ? text.size() : end + 1;
  return true;
}

std::string ReadHeaderValue(Field f, std::string_view v, Replay& r) {
  const std::string_view name = kFieldNames[f];
  switch (f) {
    case FRules:
      if (!ParseInt32(v, r.Rules)) return BadValue(name, kNumber);
      return {};
    case FGame:
      if (v.empty() || v.size() > kMaxGameVersion || !PrintableWord(v))
        return BadValue(name, kGameForm);
      r.GameVersion = std::string(v);
      return {};
    case FLevel:
      if (!ParseInt32(v, r.Level)) return BadValue(name, kLevelRange);
      return {};
    case FSeed:
      if (!ParseHash(v, r.Seed)) return BadValue(name, kHash);
      return {};
    case FStrip:
      if (!ParseHash(v, r.Strip)) return BadValue(name, kHash);
      return {};
    case FFinal:
      if (!ParseHash(v, r.Final)) return BadValue(name, kHash);
      return {};
    case FTurns:
      if (!ParseInt32(v, r.Turns)) return BadValue(name, kTurnsRange);
      return {};
    case FResult: {
      r.TimeCs = 0;
      r.Place = 0;
      if (v == "exhausted") {
        r.Result = ReplayResult::Exhausted;
        return {};
      }
      if (v == "given-up") {
        r.Result = ReplayResult::GivenUp;
        return {};
      }
      if (v.substr(0, 5) != "goal ") return BadValue(name, kResultWords);
      r.Result = ReplayResult::Goal;
      const std::string_view rest = v.substr(5);
      const size_t space = rest.find(' ');
      if (!ParseInt32(rest.substr(0, space), r.TimeCs)) return BadValue(name, kTimeRange);
      if (space == std::string_view::npos || !ParseInt32(rest.substr(space + 1), r.Place))
        return BadValue(name, kPlaceRange);
      return {};
    }
    case kFields: break;
  }
  return kOddLine;
}

// The events from at to the end: deltas and letters, lines broken between events.
std::string ReadTextEvents(std::string_view s, size_t at, Replay& r) {
  int64_t ms = 0;
  TickGrid grid(r.Format);
  for (size_t n = 1;; ++n) {
    while (at < s.size() &&
           (s[at] == '\n' || (s[at] == '\r' && at + 1 < s.size() && s[at + 1] == '\n')))
      ++at;
    if (at >= s.size()) return {};
    if (r.Events.size() >= Replay::kMaxEvents) return kTooMany;
    if (!IsDigit(s[at])) return BadEvent(n);
    int64_t delta = 0;
    while (at < s.size() && IsDigit(s[at])) {
      delta = delta * 10 + (s[at++] - '0');
      if (ms + delta > std::numeric_limits<int32_t>::max()) return kTooLong;
    }
    ms += delta;
    if (at >= s.size()) return kCutEvent;
    Token t;
    t.Ms = static_cast<int32_t>(ms);
    const char c = s[at++];
    if (c == 't') {
      t.What = Token::Kind::Ticks;
      // Digits after t are its count only when a "." ends them; else they start the next event.
      size_t end = at;
      while (end < s.size() && IsDigit(s[end])) ++end;
      if (end > at && end == s.size()) return kCutEvent;
      if (end > at && s[end] == '.') {
        int32_t count = 0;
        if (!ParseInt32(s.substr(at, end - at), count) || count < 1 || count > 0xFFFF)
          return BadEvent(n);
        t.Count = static_cast<uint16_t>(count);
        at = end + 1;
      }
    } else if (c == 'o' && r.Format >= 2) {
      t.What = Token::Kind::Stop;
    } else if (c == 'k') {
      uint32_t key = 0;
      size_t digits = 0;
      while (at < s.size() && HexDigit(s[at]) >= 0 && digits < 4) {
        key = key << 4 | static_cast<uint32_t>(HexDigit(s[at++]));
        ++digits;
      }
      if (at >= s.size()) return kCutEvent;
      if (digits == 0 || s[at] != '.') return BadEvent(n);
      ++at;
      t.Key = static_cast<uint16_t>(key);
    } else {
      int i = 0;
      while (i < kLetterCount && kLetters[i].Letter != c) ++i;
      if (i == kLetterCount) return BadEvent(n);
      t.Key = kLetters[i].Key;
    }
    if (!grid.Add(t, r.Events)) return kTooMany;
  }
}

void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// Reads the link's bytes, noting when they ran out or a varint ran past 63 bits.
struct LinkReader {
  std::string_view B;
  size_t At = 0;
  bool Cut = false;
  bool Broken = false;

  uint8_t Byte() {
    if (At >= B.size()) {
      Cut = true;
      return 0;
    }
    return static_cast<uint8_t>(B[At++]);
  }
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 63; shift += 7) {
      const uint8_t c = Byte();
      if (Cut) return 0;
      v |= uint64_t{c & 0x7Fu} << shift;
      if ((c & 0x80) == 0) return v;
    }
    Broken = true;
    return 0;
  }
  uint64_t U64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{Byte()} << (8 * i);
    return v;
  }
  bool Int32(int32_t& out) {
    const uint64_t v = Varint();
    if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) Broken = true;
    out = static_cast<int32_t>(v);
    return !Cut && !Broken;
  }
};

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// Base64url without padding, each leftover bit zero; false for anything else.
bool DecodeBase64(std::string_view s, std::string& out) {
  if (s.size() % 4 == 1) return false;
  out.reserve(s.size() / 4 * 3 + 2);
  uint32_t bits = 0;
  int held = 0;
  for (const char c : s) {
    const int v = Base64Value(c);
    if (v < 0) return false;
    bits = (bits << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<char>(bits >> held & 0xFF));
    }
  }
  return (bits & ((1u << held) - 1)) == 0;
}

std::string EncodeBase64(std::string_view b) {
  std::string out;
  out.reserve((b.size() * 4 + 2) / 3);
  uint32_t bits = 0;
  int held = 0;
  for (const char c : b) {
    bits = (bits << 8 | static_cast<uint8_t>(c)) & 0xFFFFFF;
    held += 8;
    while (held >= 6) {
      held -= 6;
      out.push_back(kBase64[bits >> held & 63]);
    }
  }
  if (held > 0) out.push_back(kBase64[bits << (6 - held) & 63]);
  return out;
}

std::string ReadLinkEvents(LinkReader& in, Replay& r) {
  const uint64_t count = in.Varint();
  if (in.Cut) return kCutLink;
  // Format 2 writes a stop before an event at most.
  const uint64_t most = (r.Format >= 2 ? 2 : 1) * Replay::kMaxEvents;
  if (in.Broken || count > most) return kTooMany;
  // Each event takes a byte at least, so the bytes left bound what is reserved.
  if (count > in.B.size() - in.At) return kCutLink;
  r.Events.reserve(static_cast<size_t>(std::min<uint64_t>(count, Replay::kMaxEvents)));
  int64_t ms = 0;
  TickGrid grid(r.Format);
  for (size_t i = 0; i < count; ++i) {
    const uint64_t v = in.Varint();
    if (in.Cut) return kCutLink;
    const uint64_t code = v & 15;
    ms += static_cast<int64_t>(v >> 4) + (code == kCodeNextTick ? kTimerMs : 0);
    if (in.Broken || ms > std::numeric_limits<int32_t>::max()) return kTooLong;
    Token t;
    t.Ms = static_cast<int32_t>(ms);
    if (code == kCodeTick || code == kCodeTicks || code == kCodeNextTick) {
      t.What = Token::Kind::Ticks;
      if (code == kCodeTicks) {
        const uint64_t n = in.Varint();
        if (in.Cut) return kCutLink;
        if (in.Broken || n < 1 || n > 0xFFFF) return BadEvent(i + 1);
        t.Count = static_cast<uint16_t>(n);
      }
    } else if (code == kCodeStop && r.Format >= 2) {
      t.What = Token::Kind::Stop;
    } else if (code < kCodeLetter + kLinkLetters) {
      t.Key = kLetters[code - kCodeLetter].Key;
    } else if (code == kCodeKey) {
      const uint64_t key = in.Varint();
      if (in.Cut) return kCutLink;
      if (in.Broken || key > 0xFFFF) return BadEvent(i + 1);
      t.Key = static_cast<uint16_t>(key);
    } else {
      return BadEvent(i + 1);
    }
    if (!grid.Add(t, r.Events)) return kTooMany;
  }
  return {};
}

}  // namespace

const char* ResultWord(ReplayResult r) {
  switch (r) {
    case ReplayResult::Goal: return "goal";
    case ReplayResult::Exhausted: return "exhausted";
    case ReplayResult::GivenUp: return "given-up";
  }
  return "";
}

std::string ToText(const Replay& r) {
  std::string out = "kyu-replay " + std::to_string(r.Format) + "\n";
  out += "rules " + std::to_string(r.Rules) + "\n";
  out += "game " + r.GameVersion + "\n";
  out += "level " + std::to_string(r.Level) + "\n";
  out += "seed " + Hex16(r.Seed) + "\n";
  out += "strip " + Hex16(r.Strip) + "\n";
  out += std::string("result ") + ResultWord(r.Result);
  if (r.Result == ReplayResult::Goal)
    out += " " + std::to_string(r.TimeCs) + " " + std::to_string(r.Place);
  out += "\n";
  out += "turns " + std::to_string(r.Turns) + "\n";
  out += "final " + Hex16(r.Final) + "\n";
  out += "events\n";
  size_t line = 0;
  int32_t at = 0;
  char hex[8];
  for (const Token& t : Written(r)) {
    std::string ev = std::to_string(t.Ms - at);
    at = t.Ms;
    if (t.What == Token::Kind::Stop) {
      ev += 'o';
    } else if (t.What == Token::Kind::Ticks) {
      ev += 't';
      if (t.Count != 1) ev += std::to_string(t.Count) + ".";
    } else if (const int i = LetterIndex(t.Key); i >= 0) {
      ev += kLetters[i].Letter;
    } else {
      std::snprintf(hex, sizeof hex, "k%x.", static_cast<unsigned>(t.Key));
      ev += hex;
    }
    if (line > 0 && line + ev.size() > kLineWidth) {
      out += '\n';
      line = 0;
    }
    out += ev;
    line += ev.size();
  }
  out += '\n';
  return out;
}

ReplayRead FromText(std::string_view text) {
  if (text.size() > Replay::kMaxBytes) return Refused(kTooBig);
  size_t at = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // the mark some editors put first
  std::string_view line;
  if (!NextLine(text, at, line) || line.substr(0, 11) != "kyu-replay ") return Refused(kNotText);
  Replay r;
  if (!ParseInt32(line.substr(11), r.Format)) return Refused(kNotText);
  if (!KnownFormat(r.Format)) return Refused(OtherFormat(r.Format));

  bool seen[kFields] = {};
  bool events = false;
  while (!events && NextLine(text, at, line)) {
    const size_t space = line.find(' ');
    const std::string_view name = line.substr(0, space);
    if (name == "events" && space == std::string_view::npos) {
      events = true;
      continue;
    }
    int f = 0;
    while (f < kFields && kFieldNames[f] != name) ++f;
    if (f == kFields) return Refused(UnknownLine(name));
    if (seen[f]) return Refused(Twice(name));
    seen[f] = true;
    const std::string_view value =
        space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    if (std::string why = ReadHeaderValue(static_cast<Field>(f), value, r); !why.empty())
      return Refused(std::move(why));
  }
  if (!events) return Refused(kNoEvents);
  for (int f = 0; f < kFields; ++f)
    if (!seen[f]) return Refused(Missing(kFieldNames[f]));
  if (r.Rules != Replay::kRulesVersion) return Refused(OtherRules(r.Rules));
  if (std::string why = CheckHeader(r); !why.empty()) return Refused(std::move(why));
  if (std::string why = ReadTextEvents(text, at, r); !why.empty()) return Refused(std::move(why));
  if (std::string why = CheckEvents(r); !why.empty()) return Refused(std::move(why));
  return Accepted(std::move(r));
}

std::string ToLink(const Replay& r) {
  std::string b;
  b.push_back(static_cast<char>(kLinkMark | (r.Format & 15)));
  PutVarint(b, static_cast<uint32_t>(r.Rules));
  PutVarint(b, static_cast<uint32_t>(r.Level));
  PutU64(b, r.Seed);
  PutU64(b, r.Strip);
  PutU64(b, r.Final);
  PutVarint(b, static_cast<uint8_t>(r.Result));
  PutVarint(b, static_cast<uint32_t>(r.TimeCs));
  PutVarint(b, static_cast<uint32_t>(r.Place));
  PutVarint(b, static_cast<uint32_t>(r.Turns));
  b.push_back(static_cast<char>(r.GameVersion.size()));
  b += r.GameVersion;
  const std::vector<Token> tokens = Written(r);
  PutVarint(b, tokens.size());
  int32_t at = 0;
  for (const Token& t : tokens) {
    const int32_t gap = t.Ms - at;
    const uint64_t delta = uint64_t{static_cast<uint32_t>(gap)} << 4;
    at = t.Ms;
    if (t.What == Token::Kind::Stop) {
      PutVarint(b, delta | kCodeStop);
    } else if (t.What == Token::Kind::Ticks) {
      const int32_t beyond = gap - kTimerMs;
      if (t.Count == 1 && beyond >= 0 && beyond < 8)
        PutVarint(b, uint64_t{static_cast<uint32_t>(beyond)} << 4 | kCodeNextTick);
      else
        PutVarint(b, delta | (t.Count == 1 ? kCodeTick : kCodeTicks));
      if (t.Count != 1) PutVarint(b, t.Count);
    } else if (const int i = LetterIndex(t.Key); i >= 0 && i < kLinkLetters) {
      PutVarint(b, delta | (kCodeLetter + static_cast<uint64_t>(i)));
    } else {
      PutVarint(b, delta | kCodeKey);
      PutVarint(b, t.Key);
    }
  }
  return EncodeBase64(b);
}

ReplayRead FromLink(std::string_view link) {
  if (link.size() > Replay::kMaxBytes) return Refused(kTooBig);
  // A pasted link often brings a space or a line end along.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!link.empty() && blank(link.front())) link.remove_prefix(1);
  while (!link.empty() && blank(link.back())) link.remove_suffix(1);
  std::string bytes;
  if (link.empty() || !DecodeBase64(link, bytes)) return Refused(kNotLink);
  LinkReader in{bytes};
  const uint8_t mark = in.Byte();
  if ((mark & 0xF0) != kLinkMark) return Refused(kNotLink);
  Replay r;
  r.Format = mark & 15;
  if (!KnownFormat(r.Format)) return Refused(OtherFormat(r.Format));
  if (!in.Int32(r.Rules)) return Refused(in.Cut ? kCutLink : BadValue("rules", kNumber));
  if (r.Rules != Replay::kRulesVersion) return Refused(OtherRules(r.Rules));
  if (!in.Int32(r.Level)) return Refused(in.Cut ? kCutLink : BadValue("level", kLevelRange));
  r.Seed = in.U64();
  r.Strip = in.U64();
  r.Final = in.U64();
  const uint64_t result = in.Varint();
  if (in.Cut) return Refused(kCutLink);
  if (in.Broken || result > 2) return Refused(BadValue("result", kResultWords));
  r.Result = static_cast<ReplayResult>(result);
  if (!in.Int32(r.TimeCs)) return Refused(in.Cut ? kCutLink : BadValue("result", kTimeRange));
  if (!in.Int32(r.Place)) return Refused(in.Cut ? kCutLink : BadValue("result", kPlaceRange));
  if (!in.Int32(r.Turns)) return Refused(in.Cut ? kCutLink : BadValue("turns", kTurnsRange));
  const size_t n = in.Byte();
  if (in.Cut || n > bytes.size() - in.At) return Refused(kCutLink);
  r.GameVersion = bytes.substr(in.At, n);
  in.At += n;
  if (std::string why = CheckHeader(r); !why.empty()) return Refused(std::move(why));
  if (std::string why = ReadLinkEvents(in, r); !why.empty()) return Refused(std::move(why));
  if (in.At != bytes.size()) return Refused(kLinkTail);
  if (std::string why = CheckEvents(r); !why.empty()) return Refused(std::move(why));
  return Accepted(std::move(r));
}

ReplayRead FromTextOrLink(std::string_view bytes) {
  if (bytes.substr(0, 16).find("kyu-replay") != std::string_view::npos) return FromText(bytes);
  return FromLink(bytes);
}

std::string ReplayProblem(const Replay& r) {
  if (!KnownFormat(r.Format)) return OtherFormat(r.Format);
  if (r.Rules != Replay::kRulesVersion) return OtherRules(r.Rules);
  if (std::string why = CheckHeader(r); !why.empty()) return why;
  return CheckEvents(r);
}
