/*
 * Drives a Host without a window: the caller's keys, clicks and ticks go straight to it, and what
 * it presents is copied from the canvas into Screen. Create has to succeed before the game is fed
 * input. Error boxes are recorded with a copy of the canvas instead of stopping the game.
 */
#include "backends/headless/Headless.h"

#include <algorithm>

#include "state/Game.h"

HeadlessGame::HeadlessGame(GlyphSource& glyphs)
    : HeadlessGame(glyphs, std::make_unique<SystemFiles>(), nullptr, false) {}

HeadlessGame::HeadlessGame(GlyphSource& glyphs, GameFiles& files, bool blind)
    : HeadlessGame(glyphs, nullptr, &files, blind) {}

// Files is declared before host_, so it is already built when host_ takes a reference to it.
HeadlessGame::HeadlessGame(GlyphSource& glyphs, std::unique_ptr<SystemFiles> own, GameFiles* files,
                           bool blind)
    : Window(kClientWidth, kClientHeight, Color::ButtonFace, &glyphs),
      Files(std::move(own)),
      host_(Window, Rng, Clock, files ? *files : *Files, *this),
      G(host_.State()),
      Gfx(host_.Pictures()),
      Screen(blind ? 0 : static_cast<size_t>(kClientWidth) * kClientHeight, Color::Black) {
  Window.SetBlind(blind);
  host_.SetWallClock(Wall);
}

HeadlessGame::~HeadlessGame() = default;

void HeadlessGame::Present(const std::vector<TRect>& areas, PresentKind) {
  if (Screen.empty()) return;  // blind: no window to show
  const uint32_t* p = Window.Pixels();
  for (const TRect& a : areas)
    for (int y = a.Top; y < a.Bottom; ++y) {
      // Both buffers are kClientWidth wide, so one offset serves source and target; Right and
      // Bottom are exclusive.
      const size_t row = static_cast<size_t>(y) * kClientWidth;
      std::copy(p + row + a.Left, p + row + a.Right, Screen.begin() + row + a.Left);
    }
}

void HeadlessGame::ShowErrorBox(const std::string& message) {
  Errors.push_back(message);
  const uint32_t* p = Window.Pixels();
  ErrorFrames.emplace_back(p, p + static_cast<size_t>(Window.Width()) * Window.Height());
}

bool HeadlessGame::Create() {
  if (!host_.Create()) return false;
  host_.Shown(true);
  return true;
}

bool HeadlessGame::Create(uint64_t seed) {
  const bool ok = Create();
  // Seeded after Create, since the seeding at start-up would otherwise overwrite it.
  Rng.Seed(seed);
  return ok;
}

void HeadlessGame::Key(uint16_t key) { host_.Key(key); }

uint16_t HeadlessGame::Point(int x, int y) { return host_.Point(x, y); }

void HeadlessGame::Tick(int count) {
  for (int n = 0; n < count; ++n) host_.Tick();
}

void HeadlessGame::Paint() { host_.Paint(); }
