#include "backends/Host.h"

#include <vector>

#include "core/EndOfRun.h"
#include "platform/FileError.h"
#include "state/Game.h"

Host::Host(TCanvas& window, GlyphSource* glyphs, RandomGenerator& rng, MsClock& clock,
           GameFiles& files, HostBackEnd& backEnd, HostScreen screen)
    : Form(window, glyphs, rng, clock, *this, files),
      window_(window),
      backEnd_(backEnd),
      presents_(screen == HostScreen::Presented) {}

bool Host::Create() {
  try {
    Form.FormCreate();
  } catch (const FileError& e) {
    ShowError(e.what());
    return false;
  }
  return true;
}

void Host::Shown(bool presentAll) {
  shown_ = true;
  if (presents_) PresentChanges(presentAll);
}

void Host::PresentChanges(bool all) {
  window_.TakeDrawn();
  std::vector<TRect> areas = window_.TakeDirty();
  if (all) areas.assign(1, TRect{0, 0, window_.Width(), window_.Height()});
  if (!areas.empty()) backEnd_.Present(areas);
}

// Timer1Timer acts only in the waits, the scenes drawn on a tick and a run; on the title and
// the ranking it does nothing.
bool Host::TicksMatter() const {
  return Form.G.Scene != Scenes::Title && Form.G.Scene != Scenes::Ranking;
}

template <class Handler>
void Host::Run(Handler handler, bool presentAll) {
  try {
    handler();
  } catch (const FileError& e) {
    ShowError(e.what());
  }
  if (presents_ && shown_) PresentChanges(presentAll);
  backEnd_.HandlerDone();
}

void Host::Key(uint16_t key) {
  Run([&] { Form.FormKeyDown(key); }, false);
}

void Host::Tick() {
  Run([&] { Form.Timer1Timer(); }, false);
}

void Host::Paint(const TRect& area) {
  const int w = window_.Width(), h = window_.Height();
  const bool whole = area.Right <= area.Left || area.Bottom <= area.Top ||
                     (area.Left <= 0 && area.Top <= 0 && area.Right >= w && area.Bottom >= h);
  if (whole) {
    Run([&] { Form.FormPaint(); }, true);
    return;
  }
  const std::vector<uint32_t> before(window_.Pixels(), window_.Pixels() + size_t(w) * h);
  Run(
      [&] {
        Form.FormPaint();
        uint32_t* p = window_.Pixels();
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (x < area.Left || x >= area.Right || y < area.Top || y >= area.Bottom)
              p[size_t(y) * w + x] = before[size_t(y) * w + x];
      },
      true);
}

bool Host::End() {
  try {
    SaveUnsavedRuns(Form.G);
  } catch (const FileError&) {
    return false;
  }
  return true;
}

void Host::Terminate() { backEnd_.Terminate(); }

void Host::ShowError(const std::string& message) {
  // The box stands over the frame the handler has drawn so far, not the one before it.
  if (presents_ && shown_) PresentChanges(false);
  backEnd_.ShowErrorBox(message);
}
