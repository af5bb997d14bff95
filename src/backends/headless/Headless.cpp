#include "backends/headless/Headless.h"

#include "state/Game.h"

HeadlessGame::HeadlessGame(GlyphSource& glyphs)
    : Window(kClientWidth, kClientHeight, Color::ButtonFace, &glyphs),
      host_(Window, Window.Glyphs(), Rng, Clock, Files, *this, HostScreen::Canvas),
      Form(host_.Form),
      G(host_.Form.G) {}

HeadlessGame::~HeadlessGame() = default;

void HeadlessGame::ShowErrorBox(const std::string& message) {
  Errors.push_back(message);
  const uint32_t* p = Window.Pixels();
  ErrorFrames.emplace_back(p, p + static_cast<size_t>(Window.Width()) * Window.Height());
}

bool HeadlessGame::Create() { return host_.Create(); }

bool HeadlessGame::Create(uint64_t seed) {
  const bool ok = Create();
  Rng.Seed(seed);
  return ok;
}

void HeadlessGame::Key(uint16_t key) { host_.Key(key); }

void HeadlessGame::Tick(int count) {
  for (int n = 0; n < count; ++n) host_.Tick();
}

void HeadlessGame::Paint() { host_.Paint(); }
