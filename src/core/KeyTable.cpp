#include "core/KeyTable.h"

#include "platform/VirtualKeys.h"

int32_t DecodeKey(uint16_t key) {
  // The three blocks, each in keypad layout: cursor keys, the keypad, the JIS letter square.
  switch (key) {
    case VK::End: case VK::Numpad0 + 1: case VK::OemPeriod: return 1;
    case VK::Down: case VK::Numpad0 + 2: case VK::Oem2: return 2;
    case VK::Next: case VK::Numpad0 + 3: case VK::Oem102: return 3;
    case VK::Left: case VK::Numpad0 + 4: case 'L': return 4;
    case VK::Clear: case VK::Numpad0 + 5: case VK::OemPlus: return 5;
    case VK::Right: case VK::Numpad0 + 6: case VK::Oem1: return 6;
    case VK::Home: case VK::Numpad0 + 7: case 'O': return 7;
    case VK::Up: case VK::Numpad0 + 8: case 'P': return 8;
    case VK::Prior: case VK::Numpad0 + 9: case VK::Oem3: return 9;
    default: return 0;
  }
}
