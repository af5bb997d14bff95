// The title picture: sky, ridges, the logo, the key diagrams and the ground's legend.
#pragma once
#include <array>

#include "Figures.h"
#include "Paint.h"
#include "Type.h"

namespace MakeSheet {

constexpr int kTitleWidth = 576;
constexpr int kTitleHeight = 416;

// The tiles and figures that the title shows.
struct Art {
  std::array<Image, 4> Terrain{Image(0, 0, {}), Image(0, 0, {}), Image(0, 0, {}), Image(0, 0, {})};
  std::array<Sprite, 2> Player{};
  std::array<Sprite, 2> Enemy{};
};

void DrawTitle(Image& im, const Art& art, Typesetter& ts);

}  // namespace MakeSheet
