// Antialiased shapes and strokes drawn through signed distances.
#include "Paint.h"

namespace MakeSheet {

// Measures against the box shrunk by r on each side, then takes r off again, which rounds the
// corners. For a box from 0 to 10 with r 2, the centre gives -3 - 2 = -5 and the corner (0, 0)
// gives about 0.83, just outside. The radius should not exceed half the shorter side.
float RoundBoxDistance(float px, float py, float x1, float y1, float x2, float y2, float r) {
  const float cx = (x1 + x2) / 2;
  const float cy = (y1 + y2) / 2;
  const float qx = std::fabs(px - cx) - ((x2 - x1) / 2 - r);
  const float qy = std::fabs(py - cy) - ((y2 - y1) / 2 - r);
  const float ox = std::max(qx, 0.0f);
  const float oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

void FillRoundBox(Image& im, float x1, float y1, float x2, float y2, float r, Rgb c, float alpha) {
  // The upper bounds are exclusive. Pixels left out have centres at least half a pixel outside the
  // box, where coverage is 0.
  FillShape(im, static_cast<int>(x1) - 1, static_cast<int>(y1) - 1, static_cast<int>(x2) + 1,
            static_cast<int>(y2) + 1, c, alpha,
            [&](float px, float py) { return RoundBoxDistance(px, py, x1, y1, x2, y2, r); });
}

float SegmentDistance(float px, float py, float x1, float y1, float x2, float y2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  const float len2 = dx * dx + dy * dy;
  // Clamping t makes points beyond an end measure to that end, which gives strokes round caps. A
  // segment of no length becomes a single point.
  const float t = len2 > 0 ? Clamp01(((px - x1) * dx + (py - y1) * dy) / len2) : 0;
  const float ex = px - (x1 + t * dx);
  const float ey = py - (y1 + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

void StrokeLine(Image& im, float x1, float y1, float x2, float y2, float width, Rgb c,
                float alpha) {
  // The margin is the full width although the stroke reaches only half of it to each side; the
  // extra pixels get no coverage.
  const int left = static_cast<int>(std::min(x1, x2) - width) - 1;
  const int top = static_cast<int>(std::min(y1, y2) - width) - 1;
  const int right = static_cast<int>(std::max(x1, x2) + width) + 2;
  const int bottom = static_cast<int>(std::max(y1, y2) + width) + 2;
  FillShape(im, left, top, right, bottom, c, alpha, [&](float px, float py) {
    return SegmentDistance(px, py, x1, y1, x2, y2) - width / 2;
  });
}

void FillConvex(Image& im, const std::vector<std::array<float, 2>>& pts, Rgb c, float alpha) {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  float area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& a = pts[i];
    const auto& b = pts[(i + 1) % pts.size()];
    area += a[0] * b[1] - b[0] * a[1];
  }
  // The sign of the summed cross products tells which way the corners run. Multiplying by it keeps
  // the inside negative for either order.
  const float turn = area < 0 ? -1.0f : 1.0f;
  for (const auto& p : pts) {
    minX = std::min(minX, p[0]);
    minY = std::min(minY, p[1]);
    maxX = std::max(maxX, p[0]);
    maxY = std::max(maxY, p[1]);
  }
  // With no points the bounds stay inverted, so the loops do not run and nothing is drawn.
  FillShape(im, static_cast<int>(minX) - 1, static_cast<int>(minY) - 1, static_cast<int>(maxX) + 2,
            static_cast<int>(maxY) + 2, c, alpha, [&](float px, float py) {
              float d = -1e9f;
              for (size_t i = 0; i < pts.size(); ++i) {
                const auto& a = pts[i];
                const auto& b = pts[(i + 1) % pts.size()];
                const float ex = b[0] - a[0];
                const float ey = b[1] - a[1];
                const float len = std::sqrt(ex * ex + ey * ey);
                // This is the signed distance to the line through one edge. The largest one
                // decides, because a point is inside only if it is behind all the edges; this
                // holds for convex outlines only.
                d = std::max(d, turn * ((px - a[0]) * ey - (py - a[1]) * ex) / len);
              }
              return d;
            });
}

}  // namespace MakeSheet
