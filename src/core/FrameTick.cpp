#include "core/FrameTick.h"

#include <algorithm>

#include "platform/Clock.h"
#include "presentation/Graphics.h"
#include "presentation/PlayScreen.h"
#include "presentation/Techniques.h"

namespace {

// The countdown's banners, together so its words read in one place.
constexpr const char* kThree = "３";
constexpr const char* kTwo = "２";
constexpr const char* kOne = "１";
constexpr const char* kGo = "Ｇｏ!";

void ShowDigit(Game& g, const char* digit) {
  ShowBanner(*g.Canvas, g.Gfx->CountBanner, digit, 120, Color::White, 165, 54);
}

// The nine tiles under the digits, before the next banner.
void RestoreDigitArea(Game& g) { DrawTerrainBlock(g, 5, 7, 2, 4); }

}  // namespace

void ClockStep(Game& g) {
  const int32_t e = MsBetween(g.Clock->NowMs(), g.StartMs) / 10;
  g.ElapsedCs = e;
  if (e == g.ShownCs) return;
  g.ShownCs = e;
  DrawClock(g, e);
}

void CountdownStep(Game& g) {
  g.TickCount += 1;
  switch (g.TickCount) {
    case 1:
      DrawView(g);
      DrawStatus(g);
      DrawClock(g, 0);
      break;
    case 10: ShowDigit(g, kThree); break;
    case 30:
      RestoreDigitArea(g);
      ShowDigit(g, kTwo);
      break;
    case 50:
      RestoreDigitArea(g);
      ShowDigit(g, kOne);
      break;
    case 70:
      RestoreDigitArea(g);
      ShowBanner(*g.Canvas, g.Gfx->GoBanner, kGo, 120, Color::White, 102, 54);
      g.TickCount = 0;
      g.Phase = Phases::Timed;
      g.StartMs = g.Clock->NowMs();
      break;
    default: break;
  }
}

TickOutlook LookAhead(const Game& g) {
  TickOutlook o;
  switch (g.Scene) {
    case Scenes::Title:
    case Scenes::Ranking: o.Matter = false; break;
    case Scenes::GameOverWait: o.Silent = std::max(0, 99 - g.TickCount); break;
    case Scenes::GoalWait: o.Silent = std::max(0, 149 - g.TickCount); break;
    case Scenes::Run:
      if (g.Phase == Phases::Countdown) {
        // The countdown draws at the ticks it counts to 1, 10, 30, 50 and 70.
        int32_t shows = 1;
        for (const int32_t at : {1, 10, 30, 50, 70})
          if (at > g.TickCount) {
            shows = at;
            break;
          }
        o.Silent = std::max(0, shows - g.TickCount - 1);
      } else if (g.Phase == Phases::Timed) {
        // The clock shows whole seconds: a tick draws anew only once the next second has come.
        const int32_t elapsed = MsBetween(g.Clock->NowMs(), g.StartMs);
        const int32_t shown = g.ShownCs / 100;
        if (elapsed >= 0 && elapsed / 1000 == shown) o.QuietMs = (shown + 1) * 1000 - elapsed;
      }
      break;
    default: break;
  }
  return o;
}
