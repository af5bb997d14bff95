// Hashes, seeded generators and tile-periodic noise that the textures are made of.
#pragma once
#include <array>
#include <cstdint>

#include "Paint.h"

namespace MakeSheet {

inline uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed) {
  uint32_t h = seed ^ (a * 0x9E3779B1u) ^ (b * 0x85EBCA77u);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

inline float Unit(uint32_t h) { return static_cast<float>(h >> 8) / 16777216.0f; }

inline int Wrap(int v, int n) { return ((v % n) + n) % n; }

// A xorshift generator for placing details; each use starts from its own seed.
class Xorshift {
 public:
  explicit Xorshift(uint32_t seed) : s_(seed ? seed : 1u) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float Float() { return Unit(Next()); }
  float Range(float lo, float hi) { return lo + (hi - lo) * Float(); }

 private:
  uint32_t s_;
};

// Value noise on a lattice of `cell` pixels that wraps every tile, so tiles meet seamlessly.
float ValueNoise(float x, float y, int cell, uint32_t seed);

// Octaves of value noise in 0..1, repeating every tile.
float Fbm(float x, float y, uint32_t seed);

// Bends straight borders into natural ones: the point moved by up to `amount` pixels along a
// tile-periodic noise.
std::array<float, 2> Warp(float x, float y, float amount, uint32_t seed);

// The nearest stone of a jittered grid that wraps every tile: Edge is the distance to the
// border with the next stone, Dx/Dy the offset from the stone's centre.
struct Stone {
  float Edge = 0;
  float Dx = 0;
  float Dy = 0;
  uint32_t Id = 0;
};

Stone NearestStone(float x, float y, int cell, uint32_t seed);

}  // namespace MakeSheet
