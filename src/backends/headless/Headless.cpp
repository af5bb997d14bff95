#include "backends/headless/Headless.h"

#include "platform/FileError.h"

HeadlessGame::HeadlessGame(GlyphSource& glyphs)
    : Window(576, 416, Color::ButtonFace, &glyphs),
      Form(Window, Window.Glyphs(), Rng, Clock, *this),
      G(Form.G) {}

HeadlessGame::~HeadlessGame() = default;

template <class Handler>
bool HeadlessGame::Run(Handler handler) {
  try {
    handler();
    return true;
  } catch (const FileError& e) {
    ShowError(e.what());
    return false;
  }
}

void HeadlessGame::ShowError(const std::string& message) {
  Errors.push_back(message);
  const uint32_t* p = Window.Pixels();
  ErrorFrames.emplace_back(p, p + static_cast<size_t>(Window.Width()) * Window.Height());
}

bool HeadlessGame::Create() {
  return Run([&] { Form.FormCreate(); });
}

bool HeadlessGame::Create(uint64_t seed) {
  const bool ok = Create();
  Rng.Seed(seed);
  return ok;
}

void HeadlessGame::Key(uint16_t key) {
  Run([&] { Form.FormKeyDown(key); });
}

void HeadlessGame::Tick(int count) {
  for (int n = 0; n < count; ++n) Run([&] { Form.Timer1Timer(); });
}

void HeadlessGame::Paint() {
  Run([&] { Form.FormPaint(); });
}
