// Plays one scripted session on the headless game and writes what the browser must show:
//   kyu-frames FONT.ttf SHEET_DIR OUT_DIR [REPLAY.kyu-replay...]
// The session starts on the title, visits the ranking, climbs to the goal with keys of all
// three blocks (the climb is planned from the map as it goes), gives up a second run and
// returns to the title. OUT_DIR gets script.txt (the steps, for the browser to replay), for
// each shot NN.rgba (the window, RGBA) and NN.mask (1 where text may be drawn differently by
// another rasteriser), and data.dat as the session left it. It also gets goals-1.txt and
// goals-2.txt: two games of other seeds that each climb to the goal kGoalRuns times in a row,
// the steps with a line "goal LEVEL TIME" after each goal, for the test of two pages that
// share one ranking, and day.txt: a run of today's strip to the goal (WriteDayRun). For each
// REPLAY it gets REPLAY.frames: the run played live, as the desktop plays it, and what the
// page's playback of it must show after each of its events.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/headless/Headless.h"
#include "backends/headless/Playback.h"
#include "core/KeyTable.h"
#include "core/Replay.h"
#include "core/TodaysStrip.h"
#include "fonts/FreeTypeGlyphs.h"
#include "platform/VirtualKeys.h"
#include "player/ClimbingPlayer.h"
#include "presentation/ReplayScreen.h"
#include "records/SystemFiles.h"
#include "state/Game.h"

namespace {

constexpr int kWidth = 576;
constexpr int kHeight = 416;

// The face's glyphs with their coverage replaced: every pixel of the text cell and of the ink
// (grown by one pixel) full, or none at all. Runs drawn with these show where text can reach.
class TextAreaGlyphs : public GlyphSource {
 public:
  TextAreaGlyphs(FreeTypeGlyphs& face, bool full) : face_(face), full_(full) {}

  const Glyph& GetGlyph(char32_t ch, int cellHeight) override {
    const uint64_t key = (uint64_t(uint32_t(cellHeight)) << 32) | uint32_t(ch);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    const Glyph& real = face_.GetGlyph(ch, cellHeight);
    Glyph g;
    g.Advance = real.Advance;
    if (full_ && real.Advance > 0) {
      // The cell exactly, so a cell of another width shows; the ink with a pixel to spare.
      const bool ink = real.Width > 0 && real.Height > 0;
      const int left = ink ? std::min(0, real.Left - 1) : 0;
      const int top = ink ? std::min(0, real.Top - 1) : 0;
      const int right = ink ? std::max(real.Advance, real.Left + real.Width + 1) : real.Advance;
      const int bottom = ink ? std::max(cellHeight, real.Top + real.Height + 1) : cellHeight;
      g.Left = left;
      g.Top = top;
      g.Width = right - left;
      g.Height = bottom - top;
      g.Coverage.assign(size_t(g.Width) * size_t(g.Height), 255);
    }
    return cache_.emplace(key, std::move(g)).first->second;
  }

 private:
  FreeTypeGlyphs& face_;
  bool full_;
  std::unordered_map<uint64_t, Glyph> cache_;
};

// A key as the test's driver presses it: its name in the browser and the codes the game
// receives for it, in order.
struct KeyStroke {
  const char* Name;
  std::vector<uint16_t> Codes;
};

// A key that gives a command: its name, the block whose key the game receives for it, and
// whether Shift comes first.
struct BrowserKey {
  const char* Name;
  int Block;
  bool Shift;
};
// The cursor block's keys, and the keypad's digits alone, which give the same codes.
constexpr BrowserKey Nav(const char* name) { return {name, 0, false}; }
// The keypad's digits with Shift, which give the digits' own codes.
constexpr BrowserKey Digit(const char* name) { return {name, 1, true}; }
constexpr BrowserKey Letter(const char* name) { return {name, 2, false}; }

// Four keys a command, in the order the session takes them: the cursor key (the centre has
// none: the keypad's 5 twice), the keypad's digit, Shift with it, the letter square's key.
constexpr BrowserKey kBrowserKeys[10][4] = {
    {},
    {Nav("End"), Nav("Numpad1"), Digit("Shift+Numpad1"), Letter("Period")},
    {Nav("ArrowDown"), Nav("Numpad2"), Digit("Shift+Numpad2"), Letter("Slash")},
    {Nav("PageDown"), Nav("Numpad3"), Digit("Shift+Numpad3"), Letter("IntlRo")},
    {Nav("ArrowLeft"), Nav("Numpad4"), Digit("Shift+Numpad4"), Letter("KeyL")},
    {Nav("Numpad5"), Digit("Shift+Numpad5"), Letter("Semicolon"), Nav("Numpad5")},
    {Nav("ArrowRight"), Nav("Numpad6"), Digit("Shift+Numpad6"), Letter("Quote")},
    {Nav("Home"), Nav("Numpad7"), Digit("Shift+Numpad7"), Letter("KeyO")},
    {Nav("ArrowUp"), Nav("Numpad8"), Digit("Shift+Numpad8"), Letter("KeyP")},
    {Nav("PageUp"), Nav("Numpad9"), Digit("Shift+Numpad9"), Letter("BracketLeft")},
};

// The `n`th (0..3) key of `command` and the codes the game receives for it.
KeyStroke Stroke(int32_t command, int n) {
  const BrowserKey& k = kBrowserKeys[command][n];
  const uint16_t key = CommandKey(k.Block, command);
  return k.Shift ? KeyStroke{k.Name, {VK::Shift, key}} : KeyStroke{k.Name, {key}};
}

constexpr int kGoalRuns = 5;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "kyu-frames: %s\n", why.c_str());
  std::exit(1);
}

// A folder of its own under `work` with the sheet and the ranking of `sheet`, made current: a
// game started there saves its goals there, apart from every other game's.
void EnterFreshFolder(const std::string& work, const std::string& name, const std::string& sheet) {
  const std::string dir = work + "/" + name;
  mkdir(dir.c_str(), 0700);
  for (const char* file : {"gra.bmp", "data.dat"}) {
    std::ifstream in(sheet + "/" + file, std::ios::binary);
    if (!in) Fail("no " + sheet + "/" + file);
    std::ofstream(dir + "/" + file, std::ios::binary) << in.rdbuf();
  }
  if (chdir(dir.c_str()) != 0) Fail("cannot enter " + dir);
}

// With what the games kept there: replays, today's strip's records.
void RemoveFolder(const std::string& dir) { std::filesystem::remove_all(dir); }

class Session {
 public:
  // The three games each in a folder of its own under `work`, so only the first one's goals
  // reach the ranking written out.
  Session(const std::string& fontPath, const std::string& outDir, uint64_t seed,
          const std::string& work, const std::string& sheet)
      : face_(fontPath), full_(face_, true), empty_(face_, false), out_(outDir), work_(work) {
    games_[0] = std::make_unique<HeadlessGame>(face_);
    games_[1] = std::make_unique<HeadlessGame>(full_);
    games_[2] = std::make_unique<HeadlessGame>(empty_);
    for (int k = 0; k < 3; ++k) {
      EnterFreshFolder(work_, std::to_string(k), sheet);
      if (!games_[k]->Create(seed)) Fail("start-up: " + games_[k]->Errors.back());
    }
    script_ << "seed " << seed << "\n";
  }
  ~Session() {
    for (int k = 0; k < 3; ++k) RemoveFolder(work_ + "/" + std::to_string(k));
  }

  Game& G() { return games_[0]->G; }

  void Key(const KeyStroke& k) {
    script_ << "key " << k.Name;
    for (uint16_t c : k.Codes) script_ << " " << c;
    script_ << "\n";
    for (uint16_t c : k.Codes)
      for (auto& game : games_) game->Key(c);
  }
  void Key(const char* name, uint16_t code) { Key(KeyStroke{name, {code}}); }

  void Tick(int n) {
    script_ << "tick " << n << "\n";
    for (auto& game : games_)
      for (int k = 0; k < n; ++k) {
        game->Clock.Advance(33);
        game->Tick();
      }
  }

  void Expose() {
    script_ << "expose\n";
    for (auto& game : games_) game->Paint();
  }

  void Shot(const std::string& name) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "%02d", shots_++);
    script_ << "shot " << stem << " " << name << "\n";
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    std::vector<uint8_t> mask(size_t(kWidth) * kHeight);
    const uint32_t* p = games_[0]->Window.Pixels();
    const uint32_t* full = games_[1]->Window.Pixels();
    const uint32_t* none = games_[2]->Window.Pixels();
    for (size_t i = 0; i < mask.size(); ++i) {
      rgba[4 * i] = static_cast<uint8_t>(p[i] >> 16);
      rgba[4 * i + 1] = static_cast<uint8_t>(p[i] >> 8);
      rgba[4 * i + 2] = static_cast<uint8_t>(p[i]);
      rgba[4 * i + 3] = 255;
      mask[i] = (p[i] != full[i] || p[i] != none[i]) ? 1 : 0;
    }
    Write(std::string(stem) + ".rgba", rgba);
    Write(std::string(stem) + ".mask", mask);
  }

  void Finish() {
    for (auto& game : games_)
      if (!game->Errors.empty()) Fail("error box: " + game->Errors.back());
    std::ofstream(out_ + "/script.txt") << script_.str();
    std::ifstream in(work_ + "/0/data.dat", std::ios::binary);
    std::ofstream(out_ + "/data.dat", std::ios::binary) << in.rdbuf();
  }

 private:
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream f(out_ + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) Fail("cannot write " + out_ + "/" + name);
  }

  FreeTypeGlyphs face_;
  TextAreaGlyphs full_;
  TextAreaGlyphs empty_;
  std::string out_;
  std::string work_;
  std::unique_ptr<HeadlessGame> games_[3];
  std::ostringstream script_;
  int shots_ = 0;
};

// One game's steps as a script, with no pictures: its shots are only named.
class GoalSession {
 public:
  GoalSession(GlyphSource& glyphs, uint64_t seed) : game_(glyphs) {
    if (!game_.Create(seed)) Fail("start-up: " + game_.Errors.back());
    script_ << "seed " << seed << "\n";
  }

  Game& G() { return game_.G; }

  void Key(const KeyStroke& k) {
    script_ << "key " << k.Name;
    for (uint16_t c : k.Codes) script_ << " " << c;
    script_ << "\n";
    for (uint16_t c : k.Codes) game_.Key(c);
  }
  void Key(const char* name, uint16_t code) { Key(KeyStroke{name, {code}}); }

  void Tick(int n) {
    script_ << "tick " << n << "\n";
    for (int k = 0; k < n; ++k) {
      game_.Clock.Advance(33);
      game_.Tick();
    }
  }

  void Shot(const std::string& name) { script_ << "shot - " << name << "\n"; }
  void Line(const std::string& line) { script_ << line << "\n"; }

  bool Clean() const { return game_.Errors.empty(); }
  std::string Text() const { return script_.str(); }
  HeadlessGame& Headless() { return game_; }

 private:
  HeadlessGame game_;
  std::ostringstream script_;
};

// Climbs until the run ends, each command's keys taken in turn from its first `blocks` blocks;
// true at the goal, false where the climb failed.
template <class S>
bool ClimbToGoal(S& s, int blocks) {
  const ClimbingPlan plan(s.G());
  int turns = 0;
  int uses[10] = {};
  while (s.G().Scene == Scenes::Run) {
    const int32_t c = CarefulCommand(s.G(), plan);
    if (c == Commands::Nothing || ++turns > 3000) return false;
    s.Key(Stroke(c, uses[c]++ % blocks));
    s.Tick(1);
    if (turns % 40 == 0) s.Shot("climbing");
  }
  return s.G().Scene == Scenes::GoalWait;
}

// The whole session; false when the climb failed with this seed.
bool Play(Session& s) {
  s.Shot("before the first tick");
  s.Tick(1);
  s.Shot("title");
  s.Key(Stroke(Commands::Right, 0));
  s.Shot("level 6");
  for (int n = 0; n < 6; ++n) s.Key(Stroke(Commands::Left, n % 2 ? 3 : 1));
  s.Shot("level 1");
  s.Key("KeyA", VK::KeyA);
  s.Expose();
  s.Shot("title repainted");
  s.Key("F2", VK::F2);
  s.Tick(1);
  s.Shot("ranking");
  s.Key("Space", VK::Space);
  s.Tick(1);
  s.Shot("title again");

  s.Key("F1", VK::F1);
  s.Shot("play frame");
  for (int t : {1, 9, 20, 20, 20}) {
    s.Tick(t);
    s.Shot("countdown");
  }
  // Every key of every block, each step followed by its way back, so a key that the browser
  // reads wrongly leaves the player elsewhere.
  for (int32_t c = 1; c <= 9; ++c) {
    for (int b = 0; b < 4; ++b) {
      s.Key(Stroke(c, b));
      s.Tick(1);
      s.Key(Stroke(10 - c, b));
      s.Tick(1);
    }
    s.Shot("every key of a direction");
  }
  if (!ClimbToGoal(s, 4)) return false;
  s.Shot("goal");
  s.Key(Stroke(Commands::Up, 0));
  s.Tick(150);
  s.Shot("ranking after the goal");
  s.Expose();
  s.Shot("ranking repainted");
  s.Key("Escape", VK::Escape);
  s.Tick(1);
  s.Shot("title after the ranking");

  s.Key("F1", VK::F1);
  s.Tick(70);
  const KeyStroke steps[] = {Stroke(Commands::Up, 3), Stroke(Commands::Up, 1),
                             Stroke(Commands::UpLeft, 2)};
  for (const KeyStroke& k : steps) {
    s.Key(k);
    s.Tick(3);
  }
  s.Expose();
  s.Shot("second run");
  s.Key("Escape", VK::Escape);
  s.Shot("game over");
  s.Tick(100);
  s.Shot("title after the game over");
  return s.G().Scene == Scenes::Title;
}

// kGoalRuns runs at level 1 from the title, each climbed to the goal, its ranking shown and
// left for the title; false when a climb failed with this seed.
bool PlayGoals(GoalSession& s) {
  s.Tick(1);
  for (int n = 0; n < 4; ++n) s.Key(Stroke(Commands::Left, 0));
  for (int run = 0; run < kGoalRuns; ++run) {
    s.Key("F1", VK::F1);
    s.Tick(70);
    // The first block's keys alone, which need no modifier: the test sends them as events.
    if (!ClimbToGoal(s, 1)) return false;
    s.Shot("goal");
    s.Line("goal " + std::to_string(s.G().Level) + " " + std::to_string(s.G().ElapsedCs));
    s.Tick(150);
    s.Key("Space", VK::Space);
    s.Tick(1);
    if (s.G().Scene != Scenes::Title) return false;
  }
  return s.Clean();
}

// Today's strip's run on a day the careful climber takes to the goal, from 2026-12-19 on, its
// clock at nine in the morning in Japan: F3, Enter, the countdown, the climb on the cursor
// block's keys, the goal's ranking left for the day's screen, C there. `out` gets "now" and the
// clock's ms, "day" and the date, the steps (a line "goal LEVEL TIME" after the goal's key and
// its tick) and "line" with the line C copied.
void WriteDayRun(GlyphSource& glyphs, const std::string& work, const std::string& sheet,
                 const std::string& out) {
  for (int k = 0; k < 40; ++k) {
    const StripDay d = DayOfNumber(DayNumber({2026, 12, 19}) + k);
    const int64_t now = DayStartMs(d) + 9 * 3600000LL;
    EnterFreshFolder(work, "day", sheet);
    GoalSession s(glyphs, 1);
    s.Headless().Wall.Now = now;
    s.Tick(1);
    s.Key("F3", VK::F3);
    s.Key("Enter", VK::Return);
    s.Tick(70);
    const bool reached = ClimbToGoal(s, 1);
    if (reached) {
      s.Line("goal " + std::to_string(s.G().Level) + " " + std::to_string(s.G().ElapsedCs));
      s.Tick(150);
      s.Key("Space", VK::Space);
      s.Tick(1);
      s.Key("KeyC", VK::KeyA + ('C' - 'A'));
    }
    std::vector<std::string>& copied = s.Headless().Copied;
    const bool done = reached && s.Clean() && s.Headless().Today().Up() && copied.size() == 1;
    RemoveFolder(work + "/day");
    if (!reached) continue;
    if (!done) Fail("today's strip's run of " + DayText(d) + " did not end on the day's screen");
    std::ofstream(out) << "now " << now << "\nday " << DayText(d) << "\n"
                       << s.Text() << "line " << copied[0] << "\n";
    std::printf("kyu-frames: today's strip of %s climbed, in %s\n", DayText(d).c_str(),
                out.c_str());
    return;
  }
  Fail("no day from 2026-12-19 on that the climber takes to the goal");
}

// A game's files with the site's sheet and an empty ranking in memory, as the page starts with.
class SheetFiles : public PlaybackFiles {
 public:
  explicit SheetFiles(std::string sheet) : sheet_(std::move(sheet)) {}
  void LoadBmp(const std::string&, const std::string& name, TBitmap& bitmap) override {
    SystemFiles().LoadBmp(sheet_ + "/gra.bmp", name, bitmap);
  }

 private:
  std::string sheet_;
};

// FNV-1a over the pixels (0xRRGGBB each) outside the playback's mark, row by row: the page
// computes the same of its canvas.
uint32_t OutsideMarkHash(const uint32_t* p) {
  const TRect& m = kReplayMarkArea;
  uint32_t h = 2166136261u;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (x < m.Left || x >= m.Right || y < m.Top || y >= m.Bottom)
        h = (h ^ (p[size_t(y) * kWidth + x] & 0xFFFFFFu)) * 16777619u;
  return h;
}

// The run of `path` played live on a headless game, its keys and ticks at their times with the
// recorder on, its texts drawn as plain boxes (the page's with ?text=plain are the same) on the
// site's sheet; the recording must be the replay itself. Writes `out`: "link" and the replay's
// link form, "mark" and the mark's area, then "frame" with an event's time and the live
// canvas's OutsideMarkHash after it, for every event that is the last of its time (a window
// shows no frame between two events of one time).
void WriteLiveFrames(const std::string& path, const std::string& sheet, const std::string& out) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const ReplayRead read = FromText(text.str());
  if (!in || !read.Ok) Fail(path + ": " + (in ? read.Reason : "cannot read it"));
  const Replay& r = read.Run;
  PlainGlyphs glyphs;
  SheetFiles files(sheet);
  HeadlessGame h(glyphs, files);
  if (!h.Create()) Fail("start-up: " + h.Errors.back());
  h.G.Level = r.Level;
  h.Tick();
  h.Rng.Seed(r.Seed);
  std::ostringstream lines;
  const TRect& m = kReplayMarkArea;
  lines << "link " << ToLink(r) << "\nmark " << m.Left << " " << m.Top << " " << m.Right << " "
        << m.Bottom << "\n";
  const uint32_t f1 = h.Clock.Now;
  for (size_t n = 0; n < r.Events.size(); ++n) {
    const ReplayEvent& e = r.Events[n];
    h.Clock.Now = f1 + static_cast<uint32_t>(e.Ms);
    if (e.What == ReplayEvent::Kind::Key)
      h.Key(e.Key);
    else
      h.Tick(e.Count);
    if (n + 1 == r.Events.size() || r.Events[n + 1].Ms != e.Ms)
      lines << "frame " << e.Ms << " " << OutsideMarkHash(h.Window.Pixels()) << "\n";
  }
  Replay live;
  if (!h.TakeReplay(live) || ToText(live) != ToText(r))
    Fail(path + ": the run played live is not the one recorded");
  if (!h.Errors.empty()) Fail(path + ": error box: " + h.Errors.back());
  std::ofstream(out) << lines.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: kyu-frames FONT.ttf SHEET_DIR OUT_DIR [REPLAY.kyu-replay...]\n");
    return 2;
  }
  // Absolute, since the session runs in a scratch directory of its own.
  auto absolute = [](const char* p) {
    char* r = realpath(p, nullptr);
    if (!r) Fail(std::string("no ") + p);
    std::string s = r;
    std::free(r);
    return s;
  };
  const std::string font = absolute(argv[1]), sheet = absolute(argv[2]), out = absolute(argv[3]);
  std::vector<std::string> replays;
  for (int a = 4; a < argc; ++a) replays.push_back(absolute(argv[a]));
  char work[] = "/tmp/kyu-frames.XXXXXX";
  if (!mkdtemp(work)) Fail("no scratch directory");
  uint64_t seed = 1;
  for (; seed <= 40; ++seed) {
    Session s(font, out, seed, work, sheet);
    if (!Play(s)) continue;
    s.Finish();
    break;
  }
  if (seed > 40) Fail("no seed up to 40 reaches the goal");
  std::printf("kyu-frames: seed %llu, shots in %s\n", static_cast<unsigned long long>(seed),
              out.c_str());

  // The two pages' games: the first two seeds whose games reach the goal every time.
  FreeTypeGlyphs face(font);
  int written = 0;
  for (uint64_t s = 1; s <= 200 && written < 2; ++s) {
    EnterFreshFolder(work, "goals", sheet);
    GoalSession g(face, s);
    const bool reached = PlayGoals(g);
    RemoveFolder(std::string(work) + "/goals");
    if (!reached) continue;
    const std::string name = out + "/goals-" + std::to_string(++written) + ".txt";
    std::ofstream(name) << g.Text();
    std::printf("kyu-frames: seed %llu, %d goals in %s\n", static_cast<unsigned long long>(s),
                kGoalRuns, name.c_str());
  }
  if (written < 2) Fail("no two seeds up to 200 reach the goal every time");
  WriteDayRun(face, work, sheet, out + "/day.txt");
  RemoveFolder(work);

  for (const std::string& path : replays) {
    std::string name = path.substr(path.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    WriteLiveFrames(path, sheet, out + "/" + name + ".frames");
    std::printf("kyu-frames: %s played live, its frames in %s/%s.frames\n", path.c_str(),
                out.c_str(), name.c_str());
  }
  return 0;
}
