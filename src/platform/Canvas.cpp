#include "platform/Canvas.h"

TCanvas::TCanvas(int width, int height, TColor fill, GlyphSource* glyphs)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill),
      glyphs_(glyphs) {}

TColor TCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
  drawn_ = true;
}

bool TCanvas::TakeDrawn() {
  const bool was = drawn_;
  drawn_ = false;
  return was;
}

// Placeholders until the drawing operations are written.
void TCanvas::Rectangle(int, int, int, int) {}
void TCanvas::FrameRect(const TRect&) {}
void TCanvas::MoveTo(int x, int y) { penX_ = x; penY_ = y; }
void TCanvas::LineTo(int x, int y) { penX_ = x; penY_ = y; }
void TCanvas::TextOut(int, int, std::string_view) {}
int TCanvas::TextWidth(std::string_view) { return 0; }
void TCanvas::Draw(int, int, const TBitmap&) {}
void TCanvas::FillSpan(int, int, int, TColor) {}
