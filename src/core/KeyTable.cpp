#include "core/KeyTable.h"

#include "platform/VirtualKeys.h"
#include "state/Game.h"

int32_t DecodeKey(uint16_t key) {
  // The three blocks, each in keypad layout: cursor keys, the keypad, the JIS letter square.
  // One row a direction, as the keys lie.
  // clang-format off
  switch (key) {
    case VK::End: case VK::Numpad0 + 1: case VK::OemPeriod: return Commands::DownLeft;
    case VK::Down: case VK::Numpad0 + 2: case VK::Oem2: return Commands::Down;
    case VK::Next: case VK::Numpad0 + 3: case VK::Oem102: return Commands::DownRight;
    case VK::Left: case VK::Numpad0 + 4: case 'L': return Commands::Left;
    case VK::Clear: case VK::Numpad0 + 5: case VK::OemPlus: return Commands::Rest;
    case VK::Right: case VK::Numpad0 + 6: case VK::Oem1: return Commands::Right;
    case VK::Home: case VK::Numpad0 + 7: case 'O': return Commands::UpLeft;
    case VK::Up: case VK::Numpad0 + 8: case 'P': return Commands::Up;
    case VK::Prior: case VK::Numpad0 + 9: case VK::Oem3: return Commands::UpRight;
    default: return Commands::Nothing;
  }
  // clang-format on
}
