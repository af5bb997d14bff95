// The player's and the enemy's figures in two frames, and their picture and mask tiles.
#pragma once
#include <array>

#include "Paint.h"

namespace MakeSheet {

struct Sprite {
  std::array<Rgb, kTile * kTile> Picture{};
  std::array<bool, kTile * kTile> On{};
};

// The two figures in frame 0 or 1, each described where it is drawn.
Sprite PlayerFigure(int frame);
Sprite EnemyFigure(int frame);

// The figure's colours on black, and its mask: black on the figure, white around it.
Image PictureTile(const Sprite& s);
Image MaskTile(const Sprite& s);

// A figure drawn over a picture, each pixel enlarged to scale x scale.
void PutSprite(Image& im, const Sprite& s, int x0, int y0, int scale);

}  // namespace MakeSheet
