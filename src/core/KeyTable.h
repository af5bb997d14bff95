#pragma once
#include <cstdint>

#include "platform/VirtualKeys.h"

// The keys that move, rest and strike: three blocks, each in keypad layout, indexed by the
// command they give (1..9, 5 the rest; 0 stands for none): the cursor and navigation keys, the
// keypad with Num Lock on, and the letter square of a Japanese keyboard by its places.
constexpr int kKeyBlocks = 3;
constexpr uint16_t kCommandKeys[kKeyBlocks][10] = {
    {0, VK::End, VK::Down, VK::Next, VK::Left, VK::Clear, VK::Right, VK::Home, VK::Up, VK::Prior},
    {0, VK::Numpad0 + 1, VK::Numpad0 + 2, VK::Numpad0 + 3, VK::Numpad0 + 4, VK::Numpad0 + 5,
     VK::Numpad0 + 6, VK::Numpad0 + 7, VK::Numpad0 + 8, VK::Numpad0 + 9},
    {0, VK::OemPeriod, VK::Oem2, VK::Oem102, 'L', VK::OemPlus, VK::Oem1, 'O', 'P', VK::Oem3},
};

// The key of `block` (0..2) that gives `command` (1..9).
constexpr uint16_t CommandKey(int block, int32_t command) { return kCommandKeys[block][command]; }

// The Commands value of a key: a keypad-layout direction or Rest, Nothing for every other key.
int32_t DecodeKey(uint16_t key);
