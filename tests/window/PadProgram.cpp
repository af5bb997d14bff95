// The real game in its window with SDL's virtual game controller (a standard pad) attached once
// the game has started its controllers, and a driver thread that plays it from a script on
// standard input, one command a line, answering each on standard output as "#N command: answer"
// once the game's loop has seen what it set:
//   press B..., release B..., tap B...   buttons: up down left right a start back y b
//   stick X Y                            the left stick, each -1..1
//   wait MS                              a pause
//   turns                                "turns N moved DX DY": the turns taken since the stage
//                                        was set (on a strip without enemies) and where they led
//   climb                                Start on the title, then the seeded run's steps on the
//                                        pad until the goal: "goal after N steps, level L"
//   quit                                 ends the program as closing its window does
// Commands joined by ";" on one line follow each other at once (within the chord's 60 ms),
// answered "ok" or by the first that is not.
// The driver sets the pad and pushes an event to wake the loop, as any thread would. The stage
// (KYU_PAD_STAGE): "title", the game as it starts with its generator seeded for climb (whose
// steps the climbing player chose on the headless game beforehand); "open", a timed run on an
// open strip with no enemy to come; "goal-box", two steps below the goal with every save
// failing, so that the error box stands over the goal.
#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/headless/Headless.h"
#include "backends/sdl/SdlApp.h"
#include "core/KeyTable.h"
#include "core/NewGame.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "presentation/PlayScreen.h"
#include "records/RecordsCalls.h"
#include "state/Game.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// A turn without enemies draws one real for each place on the view's four edges.
constexpr int kDrawsPerTurn = 13 * 4;

// The game's draws, from a seeded generator of its own, counted: the turns show in them, and
// where the player stood at each (read on the game's thread, within its turn).
class CountingDice : public RandomScript {
 public:
  CountingDice(uint64_t seed, const Game& g) : g_(g) { real_.Seed(seed); }
  int32_t Next(int32_t n) override {
    Integers.fetch_add(1, std::memory_order_relaxed);
    return real_.Random(n);
  }
  double NextReal() override {
    X.store(g_.PlayerX);
    Y.store(g_.PlayerY);
    Reals.fetch_add(1);
    return real_.Random();
  }
  std::atomic<int> Integers{0};
  std::atomic<int> Reals{0};
  std::atomic<int32_t> X{0};
  std::atomic<int32_t> Y{0};

 private:
  RandomGenerator real_;
  const Game& g_;
};

// The climb's steps (commands 1..9) on the headless game from the same seed, and its level.
struct Climb {
  uint64_t Seed = 0;
  int32_t Level = 0;
  std::vector<int32_t> Steps;
};

// The first seed from 1 on whose run the climbing player reaches the goal.
Climb PlanClimb() {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    ScratchDir dir;
    SeedGameFiles(dir);
    HeadlessGame h(CodeGlyphs());
    if (!h.Create()) break;
    CountingDice dice(seed, h.G);
    h.Rng.SetScript(&dice);
    h.Tick();
    h.Key(VK::F1);
    const ClimbingPlan plan(h.G);
    h.Tick(70);
    Climb climb{seed, h.G.Level, {}};
    while (h.G.Scene == Scenes::Run && climb.Steps.size() < 4000) {
      climb.Steps.push_back(CarefulCommand(h.G, plan));
      h.Key(CommandKey(0, climb.Steps.back()));
    }
    // The headless ranking is a scratch one; its save may go either way.
    if (h.G.Scene == Scenes::GoalWait) return climb;
  }
  return {};
}

// What the game's loop has seen of the pad, from SDL's event watch on the loop's own thread.
struct Seen {
  std::mutex Lock;
  std::condition_variable Changed;
  uint32_t Buttons = 0;  // by SDL_GameControllerButton
  int16_t Axes[SDL_CONTROLLER_AXIS_MAX] = {};
};
Seen seen;

int WatchPad(void*, SDL_Event* e) {
  std::lock_guard<std::mutex> hold(seen.Lock);
  switch (e->type) {
    case SDL_CONTROLLERBUTTONDOWN: seen.Buttons |= 1u << e->cbutton.button; break;
    case SDL_CONTROLLERBUTTONUP: seen.Buttons &= ~(1u << e->cbutton.button); break;
    case SDL_CONTROLLERAXISMOTION: seen.Axes[e->caxis.axis] = e->caxis.value; break;
    default: return 0;
  }
  seen.Changed.notify_all();
  return 0;
}

int ButtonByName(const std::string& name) {
  static const struct {
    const char* Name;
    SDL_GameControllerButton Button;
  } names[] = {{"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
               {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
               {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
               {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
               {"a", SDL_CONTROLLER_BUTTON_A},
               {"b", SDL_CONTROLLER_BUTTON_B},
               {"start", SDL_CONTROLLER_BUTTON_START},
               {"back", SDL_CONTROLLER_BUTTON_BACK},
               {"y", SDL_CONTROLLER_BUTTON_Y}};
  for (const auto& n : names)
    if (name == n.Name) return n.Button;
  return -1;
}

class Driver {
 public:
  Driver(const Climb& climb, CountingDice* dice, int32_t startX, int32_t startY)
      : climb_(climb), dice_(dice), startX_(startX), startY_(startY) {}

  void Run() {
    if (!Attach()) return;
    std::string line;
    for (int n = 1; std::getline(std::cin, line); ++n) {
      std::string answer = "ok";
      std::istringstream parts(line);
      for (std::string part; answer == "ok" && std::getline(parts, part, ';');) answer = Do(part);
      std::printf("#%d %s: %s\n", n, line.c_str(), answer.c_str());
      std::fflush(stdout);
    }
  }

 private:
  // The pad, once the game has started its controllers: SDL announces it to the game's loop.
  bool Attach() {
    for (int n = 0; !SDL_WasInit(SDL_INIT_GAMECONTROLLER); ++n) {
      if (n == 2000) return Say("#0 attach: the game started no controllers");
      std::this_thread::sleep_for(5ms);
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.axis_mask = (1u << desc.naxes) - 1;
    desc.button_mask = (1u << desc.nbuttons) - 1;
    desc.name = "kyu test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0 || !SDL_IsGameController(index))
      return Say("#0 attach: no virtual game controller: " + std::string(SDL_GetError()));
    pad_ = SDL_JoystickOpen(index);
    if (!pad_) return Say("#0 attach: " + std::string(SDL_GetError()));
    Say("#0 attach: ok");
    return true;
  }

  // Says `s` on standard output; false, for the failures it reports.
  static bool Say(const std::string& s) {
    std::printf("%s\n", s.c_str());
    std::fflush(stdout);
    return false;
  }

  // Wakes the game's loop, as any thread's event does.
  static void Wake() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
  }

  std::string Do(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "press" || verb == "release" || verb == "tap") {
      std::vector<int> buttons;
      for (std::string name; in >> name;) {
        const int b = ButtonByName(name);
        if (b < 0) return "no button " + name;
        buttons.push_back(b);
      }
      if (verb != "release" && !SetButtons(buttons, true)) return "the game did not see the press";
      if (verb != "press" && !SetButtons(buttons, false)) return "the game did not see the release";
      return "ok";
    }
    if (verb == "stick") {
      double x = 0, y = 0;
      in >> x >> y;
      return SetStick(x, y) ? "ok" : "the game did not see the stick";
    }
    if (verb == "wait") {
      int ms = 0;
      in >> ms;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return "ok";
    }
    if (verb == "turns") {
      if (!dice_) return "no count on this stage";
      const int draws = dice_->Reals.load();
      char answer[96];
      std::snprintf(answer, sizeof answer, "turns %d%s moved %d %d", draws / kDrawsPerTurn,
                    draws % kDrawsPerTurn ? "+" : "", dice_->X.load() - startX_,
                    dice_->Y.load() - startY_);
      return draws ? answer : "turns 0";
    }
    if (verb == "climb") return PlayClimb();
    if (verb == "quit") {
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
      return "ok";
    }
    return "no such command";
  }

  // Sets `buttons` up or down and waits until the game's loop has seen each.
  bool SetButtons(const std::vector<int>& buttons, bool down) {
    uint32_t want = 0;
    for (const int b : buttons) {
      SDL_JoystickSetVirtualButton(pad_, b, down ? SDL_PRESSED : SDL_RELEASED);
      want |= 1u << b;
    }
    Wake();
    std::unique_lock<std::mutex> hold(seen.Lock);
    return seen.Changed.wait_for(hold, 5s,
                                 [&] { return (seen.Buttons & want) == (down ? want : 0); });
  }

  bool SetStick(double x, double y) {
    const auto value = [](double v) { return static_cast<int16_t>(v * 32767); };
    const int16_t vx = value(x), vy = value(y);
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, vx);
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY, vy);
    Wake();
    std::unique_lock<std::mutex> hold(seen.Lock);
    return seen.Changed.wait_for(hold, 5s, [&] {
      return seen.Axes[SDL_CONTROLLER_AXIS_LEFTX] == vx &&
             seen.Axes[SDL_CONTROLLER_AXIS_LEFTY] == vy;
    });
  }

  // Waits up to `limit` for the game to take a turn after `draws` of its reals.
  bool TurnAfter(int draws, std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(2ms))
      if (dice_->Reals.load() > draws) return true;
    return false;
  }

  std::string PlayClimb() {
    if (!dice_ || climb_.Steps.empty()) return "no climb on this stage";
    if (!SetButtons({SDL_CONTROLLER_BUTTON_START}, true) ||
        !SetButtons({SDL_CONTROLLER_BUTTON_START}, false))
      return "the game did not see Start";
    for (int n = 0; dice_->Integers.load() == 0; ++n) {
      if (n == 500) return "Start made no map";
      std::this_thread::sleep_for(10ms);
    }
    // The countdown's 70 ticks, 2.3 s, take no steps; a step still refused then is tried again.
    std::this_thread::sleep_for(2400ms);
    int tries = 0;
    for (size_t n = 0; n < climb_.Steps.size(); ++n) {
      std::vector<int> buttons;
      const int32_t c = climb_.Steps[n];
      if (c == Commands::Rest) buttons.push_back(SDL_CONTROLLER_BUTTON_A);
      if (c >= 7) buttons.push_back(SDL_CONTROLLER_BUTTON_DPAD_UP);
      if (c <= 3) buttons.push_back(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
      if (c % 3 == 1) buttons.push_back(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
      if (c % 3 == 0) buttons.push_back(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
      const int draws = dice_->Reals.load();
      if (!SetButtons(buttons, true) || !SetButtons(buttons, false))
        return "the game did not see step " + std::to_string(n + 1);
      if (TurnAfter(draws, 2s)) continue;
      if (n > 0 || ++tries == 5) return "no turn at step " + std::to_string(n + 1);
      --n;
    }
    return "goal after " + std::to_string(climb_.Steps.size()) + " steps, level " +
           std::to_string(climb_.Level);
  }

  const Climb& climb_;
  CountingDice* dice_;
  int32_t startX_, startY_;
  SDL_Joystick* pad_ = nullptr;
};

}  // namespace

int main() {
  const char* stageName = std::getenv("KYU_PAD_STAGE");
  const std::string stage = stageName ? stageName : "title";
  const Climb climb = stage == "title" ? PlanClimb() : Climb{};
  if (stage == "title" && climb.Steps.empty()) {
    std::fprintf(stderr, "no seed up to 20 gives the climbing player a goal\n");
    return 1;
  }
  if (stage == "goal-box")
    RecordsSystem.Write = [](int, const void*, size_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    };
  std::unique_ptr<CountingDice> dice;
  std::unique_ptr<Driver> driver;
  const int status = RunDesktop([&](Host& host) {
    Game& g = host.State();
    if (stage != "title") {
      NewGame(g);
      for (auto& column : g.Map)
        for (int y = 0; y < kMapRows; ++y) column[y] = y < 6 || y > 256 ? 0 : 2;
      std::memset(g.Enemies, 0, sizeof g.Enemies);
      g.BaseChance = 0;
      g.PlayerY = stage == "open" ? 100 : 8;
      g.Phase = Phases::Timed;
      g.TickCount = 0;
      g.StartMs = g.Clock->NowMs();
      PaintPlayScreen(g);
    }
    dice = std::make_unique<CountingDice>(climb.Seed, g);
    g.Rng->SetScript(dice.get());
    SDL_AddEventWatch(WatchPad, nullptr);
    driver = std::make_unique<Driver>(climb, dice.get(), g.PlayerX, g.PlayerY);
    // Started here, after the game blocked the quit signals, so that this thread blocks them too.
    std::thread([d = driver.get()] { d->Run(); }).detach();
  });
  std::fflush(stdout);
  // The driver may still wait for its input: the process ends without waiting for it.
  std::_Exit(status);
}
