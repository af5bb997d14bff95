#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "backends/headless/Headless.h"
#include "core/KeyTable.h"
#include "platform/VirtualKeys.h"
#include "state/Game.h"
#include "support/TestSupport.h"

// The catalogue's sessions of whole runs and the scripted player that plays them through the
// form from the title, one line per event written to a stream: the run catalogue's text, and
// the runs the replay tests record.
namespace catalogue {

// The key script's own dice (splitmix64), apart from the game's generator.
class Dice {
 public:
  explicit Dice(uint64_t seed) : s_(seed) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t s_;
};

// Keys that mean nothing during a run.
constexpr uint16_t kIdleKeys[] = {VK::KeyA, VK::F1, VK::F2, VK::Space, VK::Numpad0};

inline std::string KeyName(uint16_t key) {
  static const std::map<uint16_t, const char*> kNames = {
      {VK::End, "End"},     {VK::Down, "Down"},   {VK::Next, "PgDn"},   {VK::Left, "Left"},
      {VK::Clear, "Clear"}, {VK::Right, "Right"}, {VK::Home, "Home"},   {VK::Up, "Up"},
      {VK::Prior, "PgUp"},  {VK::OemPeriod, "."}, {VK::Oem2, "/"},      {VK::Oem102, "\\"},
      {VK::OemPlus, ";"},   {VK::Oem1, ":"},      {VK::Oem3, "@"},      {VK::Escape, "Esc"},
      {VK::F1, "F1"},       {VK::F2, "F2"},       {VK::Space, "Space"},
  };
  if (auto it = kNames.find(key); it != kNames.end()) return it->second;
  if (key >= VK::Numpad0 && key <= VK::Numpad0 + 9) return "Kp" + std::to_string(key - 96);
  if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key));
  return "#" + std::to_string(key);
}

enum class Ending { None, GiveUp, Exhaustion, Goal };

inline const char* EndingName(Ending e) {
  switch (e) {
    case Ending::GiveUp: return "give-up";
    case Ending::Exhaustion: return "exhaustion";
    case Ending::Goal: return "goal";
    case Ending::None: break;
  }
  return "none";
}

// How the scripted player chooses its keys: first a blow or a rest if its habits say so, then
// the way to the goal most of the time, else a key drawn by the weights.
struct Style {
  int Weights[10];    // by command 1..9; [0] a key that means nothing
  int GuidedPercent;  // how often it takes a step along a shortest way to row 6
  bool Fights;        // strikes an enemy next to it, waits for one that is a step away
  int RestBelow;      // below this stamina it rests back to full while no enemy is next to it
  int GiveUpAfter;    // presses Esc after this many key presses of the timed run; 0 never
};

constexpr Style kClimber = {{1, 1, 1, 1, 8, 2, 8, 20, 40, 20}, 75, true, 24, 0};
constexpr Style kReckless = {{1, 1, 1, 1, 6, 0, 6, 20, 40, 20}, 75, false, 0, 0};

struct RunPlan {
  int32_t Level;
  Style Player;
  Ending Expected;
  int32_t ExpectedPlace;  // for a goal: 1..21
  bool KeysInCountdown;   // presses Esc and a step while the countdown runs
};

struct Entry {
  int32_t Level, Time;
};

struct Session {
  const char* What;
  uint64_t Seed;
  std::vector<Entry> Ranking;  // filled entries, best first; the rest empty
  std::vector<RunPlan> Runs;
  bool VisitRankingAndQuit;  // after the runs: F2, back to the title, Esc
};

// Twenty entries, all of level 10.
inline std::vector<Entry> AllLevelTen() {
  std::vector<Entry> r;
  for (int n = 1; n <= kRankCount; ++n) r.push_back({10, 3000 * n});
  return r;
}

constexpr int kKeyCap = 4000;  // a run that has not ended by then gives up, and its case fails

class Player {
 public:
  Player(const Session& s, std::ostream& out) : out_(out), dice_(s.Seed * 1000003u + 17u) {
    SeedGameFiles(dir_);
    int32_t times[kRankCount], levels[kRankCount];
    for (int n = 0; n < kRankCount; ++n) {
      const bool filled = n < static_cast<int>(s.Ranking.size());
      times[n] = filled ? s.Ranking[n].Time : 0;
      levels[n] = filled ? s.Ranking[n].Level : -1;
    }
    WriteRanking(dir_.File("data.dat"), times, levels);
    EXPECT_TRUE(h_.Create(s.Seed));
    h_.Clock.Now = 0x7FFFF000u;  // near the wrap of the signed clock, so a run crosses it
    Line("create");
    TickUntilSceneChanges(1);
  }

  void Play(const RunPlan& plan) {
    while (h_.G.Level != plan.Level) Key(h_.G.Level < plan.Level ? VK::Right : VK::Left, "title");
    Key(VK::F1, "title");
    plan_ = ClimbingPlan(h_.G);
    for (int n = 1; n <= 70; ++n) {
      Tick(false);
      if (plan.KeysInCountdown && (n == 20 || n == 40)) Key(n == 20 ? VK::Escape : VK::Up, "count");
      if (n == 1 || n == 10 || n == 30 || n == 50 || n == 70) Line("tick " + std::to_string(n));
    }
    const Ending ending = Turns(plan);
    EXPECT_EQ(ending, plan.Expected) << "level " << plan.Level << " ended otherwise";
    if (ending == Ending::Goal) {
      char time[64];
      const int32_t t = h_.G.ElapsedCs;
      std::snprintf(time, sizeof time, "%d (%d:%02d.%02d)", t, t / 6000, t % 6000 / 100, t % 100);
      out_ << "end goal time " << time << " place " << h_.G.LastRank << "\n";
      EXPECT_EQ(h_.G.LastRank, plan.ExpectedPlace);
      Ranking();
    } else {
      out_ << "end " << EndingName(ending) << " stamina " << h_.G.Stamina << "\n";
    }
    // Keys during the wait are ignored; the wait counts its ticks to the next screen.
    Key(VK::Up, "wait");
    Key(VK::Escape, "wait");
    TickUntilSceneChanges(ending == Ending::Goal ? 150 : 100);
    if (ending == Ending::Goal) {
      Key(VK::Space, "ranking");
      TickUntilSceneChanges(1);
    }
  }

  void VisitRankingAndQuit() {
    Key(VK::F2, "title");
    TickUntilSceneChanges(1);
    Key(VK::Escape, "ranking");
    TickUntilSceneChanges(1);
    Key(VK::Escape, "title");
    out_ << "terminated " << h_.Terminated << "\n";
    EXPECT_TRUE(h_.Terminated);
  }

  void Finish() { EXPECT_TRUE(h_.Errors.empty()) << h_.Errors.front(); }

  HeadlessGame& Headless() { return h_; }
  // Called after each key and tick from here on, and after each repaint (`repaint` true).
  std::function<void(bool repaint)> AfterEvent;
  // Whether the window is repainted every 97 key presses, between a turn's ticks and its key.
  bool Repaints = true;

 private:
  Ending Turns(const RunPlan& plan) {
    for (int n = 1; n <= kKeyCap; ++n) {
      for (int t = dice_.Below(4); t > 0; --t) Tick();
      if (n % 97 == 0 && Repaints) {
        h_.Paint();  // a repaint in between changes no state
        Done(true);
      }
      const uint16_t key = n == plan.Player.GiveUpAfter ? VK::Escape : Choose(plan.Player);
      Key(key, TurnLabel(n));
      if (h_.G.Scene == Scenes::GameOverWait)
        return key == VK::Escape ? Ending::GiveUp : Ending::Exhaustion;
      if (h_.G.Scene == Scenes::GoalWait) return Ending::Goal;
      EXPECT_EQ(h_.G.Scene, Scenes::Run);
      if (h_.G.Scene != Scenes::Run) return Ending::None;
    }
    Key(VK::Escape, "cap");
    return Ending::None;
  }

  uint16_t Choose(const Style& style) {
    const Game& g = h_.G;
    int command = -1;
    if (style.Fights) {
      // The weakest enemy next to it first; one a step away is let come for two turns at most,
      // so the player strikes first.
      int weakest = 0, near = 0;
      for (int c = 1; c <= 9; ++c) {
        const int32_t e = g.Enemies[7 + (c - 1) % 3 - 1][7 + 1 - (c - 1) / 3];
        if (c != 5 && e > 0 && (command < 0 || e < weakest)) command = c, weakest = e;
      }
      for (int a = 5; a <= 9; ++a)
        for (int b = 5; b <= 9; ++b) near += g.Enemies[a][b] > 0;
      waited_ = command < 0 && near > 0 && waited_ < 2 ? waited_ + 1 : 0;
      if (waited_ > 0) command = 5;
    }
    if (command >= 0)
      resting_ = false;
    else if (g.Stamina < style.RestBelow)
      resting_ = true;
    if (g.Stamina >= kMaxStamina - 2) resting_ = false;
    if (resting_) command = 5;
    if (command < 0 && dice_.Below(100) < style.GuidedPercent) {
      const int32_t step = plan_.NextStep(g);
      if (step != Commands::Nothing) command = step;
    }
    if (command < 0) {
      int total = 0;
      for (int w : style.Weights) total += w;
      int r = dice_.Below(total);
      command = 0;
      while (r >= style.Weights[command]) r -= style.Weights[command++];
    }
    if (command == 0) return kIdleKeys[dice_.Below(5)];
    return CommandKey(static_cast<int>(dice_.Below(3)), command);
  }

  static std::string TurnLabel(int n) {
    char label[16];
    std::snprintf(label, sizeof label, "%04d", n);
    return label;
  }

  // One tick, the clock moved on first; said when it changed the scene or the phase.
  void Tick(bool say = true) {
    h_.Clock.Advance(33u + static_cast<uint32_t>(dice_.Below(3)));
    const int32_t scene = h_.G.Scene, phase = h_.G.Phase;
    h_.Tick();
    Done();
    if (say && (h_.G.Scene != scene || h_.G.Phase != phase)) Line("tick");
  }

  // Ticks until the scene changes, at most `limit` ticks; says how many it took.
  void TickUntilSceneChanges(int limit) {
    const int32_t scene = h_.G.Scene;
    int n = 0;
    while (h_.G.Scene == scene && n < limit) {
      h_.Clock.Advance(33u);
      h_.Tick();
      Done();
      ++n;
    }
    Line("ticks " + std::to_string(n));
  }

  void Key(uint16_t key, const std::string& label) {
    h_.Key(key);
    Done();
    Line(label + " " + KeyName(key));
  }

  void Done(bool repaint = false) {
    if (AfterEvent) AfterEvent(repaint);
  }

  // The state after an event: scene, phase, command, turn result, level, position, stamina,
  // animation frame, run time, last place, the struck enemy's frame colour, and the enemies
  // as column,row:strength of the 15 x 15 grid.
  void Line(const std::string& what) {
    const Game& g = h_.G;
    char head[192];
    std::snprintf(head, sizeof head, "%-12s sc%d ph%d c%d r%d L%d p%d,%d s%d f%d cs%d lr%d",
                  what.c_str(), g.Scene, g.Phase, g.Command, g.TurnResult, g.Level, g.PlayerX,
                  g.PlayerY, g.Stamina, g.AnimFrame, g.ElapsedCs, g.LastRank);
    out_ << head;
    if (g.Scene == Scenes::Run && g.TurnResult == 0) out_ << (g.BumpColor == 0 ? " kill" : " hit");
    const char* sep = " e ";
    for (int a = 0; a < 15; ++a)
      for (int b = 0; b < 15; ++b)
        if (g.Enemies[a][b] != 0) {
          out_ << sep << a << ',' << b << ':' << g.Enemies[a][b];
          sep = " ";
        }
    out_ << "\n";
  }

  // The ranking as "data.dat" holds it after the goal; the one in memory must be the same.
  void Ranking() {
    const std::string bytes = ReadFileBytes(dir_.File("data.dat"));
    ASSERT_EQ(bytes.size(), 160u);
    auto at = [&](int k) {
      uint32_t v = 0;
      for (int b = 3; b >= 0; --b) v = v << 8 | static_cast<uint8_t>(bytes[4 * k + b]);
      return static_cast<int32_t>(v);
    };
    out_ << "ranking";
    for (int n = 0; n < kRankCount; ++n) {
      EXPECT_EQ(at(n), h_.G.RankTimes[n]);
      EXPECT_EQ(at(kRankCount + n), h_.G.RankLevels[n]);
      if (at(kRankCount + n) >= 0) out_ << ' ' << at(kRankCount + n) << '/' << at(n);
    }
    out_ << "\n";
  }

  std::ostream& out_;
  Dice dice_;
  bool resting_ = false;
  int waited_ = 0;
  ClimbingPlan plan_;  // the ways to row 6 on this run's map
  ScratchDir dir_;
  HeadlessGame h_{CodeGlyphs()};
};

inline std::vector<Session> Sessions() {
  const Style quitter = {{1, 1, 1, 1, 6, 2, 6, 20, 40, 20}, 50, true, 24, 40};
  const Style atOnce = {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, false, 0, 1};
  return {
      {"level 1 into an empty ranking", 1, {}, {{1, kClimber, Ending::Goal, 1, false}}, false},
      {"level 2 between entries of a partial ranking",
       2,
       {{10, 9000}, {3, 15000}, {2, 900}, {2, 90000}, {1, 500}},
       {{2, kClimber, Ending::Goal, 4, false}},
       false},
      {"level 3 below a full ranking of level 10: no place",
       6,
       AllLevelTen(),
       {{3, kClimber, Ending::Goal, 21, false}},
       false},
      {"level 10 without fighting or resting: worn out",
       3,
       {},
       {{10, kReckless, Ending::Exhaustion, 0, false}},
       false},
      {"level 5 fighting and resting: worn out",
       5,
       {},
       {{5, kClimber, Ending::Exhaustion, 0, false}},
       false},
      {"level 7: Esc after 40 keys", 7, {}, {{7, quitter, Ending::GiveUp, 0, false}}, false},
      {"level 5: keys in the countdown, Esc at once, then the ranking and quit",
       8,
       {},
       {{5, atOnce, Ending::GiveUp, 0, true}},
       true},
      {"two goals in one sitting, levels 2 then 1",
       13,
       {},
       {{2, kClimber, Ending::Goal, 1, false}, {1, kClimber, Ending::Goal, 2, false}},
       false},
  };
}

}  // namespace catalogue
