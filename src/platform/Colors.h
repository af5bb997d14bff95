#pragma once
#include <cstdint>

// A colour as 0x00RRGGBB; the canvas combines these values bitwise in its copy modes.
using TColor = uint32_t;

namespace Color {
constexpr TColor Black = 0x000000;
constexpr TColor White = 0xFFFFFF;
constexpr TColor Red = 0xFF0000;
constexpr TColor Green = 0x008000;
constexpr TColor Gray = 0x808080;
constexpr TColor Silver = 0xC0C0C0;
constexpr TColor Aqua = 0x00FFFF;
constexpr TColor Blue = 0x0000FF;
constexpr TColor Olive = 0x808000;
constexpr TColor Navy = 0x000080;
constexpr TColor LightGray = 0xDFDFDF;
// The window's background before anything is drawn (the desktop's button face).
constexpr TColor ButtonFace = 0xF0F0F0;
}  // namespace Color
