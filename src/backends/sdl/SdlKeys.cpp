/*
 * Turns the position of a key into the virtual-key code a Japanese Windows keyboard gives there.
 * Letters, digits and function keys are worked out by their offset in a run of scancodes, the
 * other keys by a switch. Num Lock matters only to the keypad's digits and period, which go to a
 * helper of their own. No state is kept; the event loop asks for each key-down that WindowKey lets
 * through, and drops a 0.
 */
#include "backends/sdl/SdlKeys.h"

#include "platform/VirtualKeys.h"

namespace {

// Expects a code from KP_1 to KP_PERIOD: both final returns take whatever is not a digit to be the
// period.
uint16_t Keypad(SDL_Scancode sc, bool numLock) {
  if (numLock) {
    if (sc == SDL_SCANCODE_KP_0) return VK::Numpad0;
    // SDL numbers KP_1 to KP_9 in a row with KP_0 after them, so 0 is tested apart. KP_7 gives
    // Numpad0 + 1 + 6, the code of Numpad 7.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
      return static_cast<uint16_t>(VK::Numpad0 + 1 + (sc - SDL_SCANCODE_KP_1));
    return VK::Decimal;
  }
  switch (sc) {
    case SDL_SCANCODE_KP_1: return VK::End;
    case SDL_SCANCODE_KP_2: return VK::Down;
    case SDL_SCANCODE_KP_3: return VK::Next;
    case SDL_SCANCODE_KP_4: return VK::Left;
    case SDL_SCANCODE_KP_5: return VK::Clear;
    case SDL_SCANCODE_KP_6: return VK::Right;
    case SDL_SCANCODE_KP_7: return VK::Home;
    case SDL_SCANCODE_KP_8: return VK::Up;
    case SDL_SCANCODE_KP_9: return VK::Prior;
    case SDL_SCANCODE_KP_0: return VK::Insert;
    default: return VK::Delete;
  }
}

}  // namespace

uint16_t VirtualKeyFromScancode(SDL_Scancode sc, bool numLock) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<uint16_t>(VK::KeyA + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<uint16_t>(VK::Key0 + 1 + (sc - SDL_SCANCODE_1));
  // F11 has a code here too, though WindowKey takes its key-down first.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<uint16_t>(VK::F1 + (sc - SDL_SCANCODE_F1));
  // SDL's F13 does not follow its F12, while the virtual keys run on: F13 gives F1 + 12 + 0.
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
    return static_cast<uint16_t>(VK::F1 + 12 + (sc - SDL_SCANCODE_F13));
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_PERIOD) return Keypad(sc, numLock);
  switch (sc) {
    // SDL places 0 after 9, outside the run computed above.
    case SDL_SCANCODE_0: return VK::Key0;
    case SDL_SCANCODE_RETURN: return VK::Return;
    case SDL_SCANCODE_KP_ENTER: return VK::Return;
    case SDL_SCANCODE_ESCAPE: return VK::Escape;
    case SDL_SCANCODE_BACKSPACE: return VK::Back;
    case SDL_SCANCODE_TAB: return VK::Tab;
    case SDL_SCANCODE_SPACE: return VK::Space;

    case SDL_SCANCODE_HOME: return VK::Home;
    case SDL_SCANCODE_UP: return VK::Up;
    case SDL_SCANCODE_PAGEUP: return VK::Prior;
    case SDL_SCANCODE_LEFT: return VK::Left;
    case SDL_SCANCODE_CLEAR: return VK::Clear;
    case SDL_SCANCODE_RIGHT: return VK::Right;
    case SDL_SCANCODE_END: return VK::End;
    case SDL_SCANCODE_DOWN: return VK::Down;
    case SDL_SCANCODE_PAGEDOWN: return VK::Next;
    case SDL_SCANCODE_INSERT: return VK::Insert;
    case SDL_SCANCODE_DELETE: return VK::Delete;

    case SDL_SCANCODE_NUMLOCKCLEAR: return VK::NumLock;
    // The operators and Enter lie before KP_1 in SDL's order, so Num Lock never changes them.
    case SDL_SCANCODE_KP_DIVIDE: return VK::Divide;
    case SDL_SCANCODE_KP_MULTIPLY: return VK::Multiply;
    case SDL_SCANCODE_KP_MINUS: return VK::Subtract;
    case SDL_SCANCODE_KP_PLUS: return VK::Add;

    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK::Shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK::Control;
    // The event loop sends Menu from WindowKey itself, so its Alt presses do not get this far.
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK::Menu;
    case SDL_SCANCODE_LGUI: return VK::LWin;
    case SDL_SCANCODE_RGUI: return VK::RWin;
    case SDL_SCANCODE_APPLICATION: return VK::Apps;
    // The JIS layout gives its Caps Lock key (英数) this code rather than VK_CAPITAL.
    case SDL_SCANCODE_CAPSLOCK: return VK::OemAttn;
    case SDL_SCANCODE_PRINTSCREEN: return VK::Snapshot;
    case SDL_SCANCODE_SCROLLLOCK: return VK::Scroll;
    case SDL_SCANCODE_PAUSE: return VK::Pause;

    // The JIS punctuation, named by the key's US position.
    case SDL_SCANCODE_GRAVE: return VK::OemAuto;
    case SDL_SCANCODE_MINUS: return VK::OemMinus;
    case SDL_SCANCODE_EQUALS: return VK::Oem7;
    case SDL_SCANCODE_INTERNATIONAL3: return VK::Oem5;
    case SDL_SCANCODE_LEFTBRACKET: return VK::Oem3;
    case SDL_SCANCODE_RIGHTBRACKET: return VK::Oem4;
    // One JIS key, which may be reported under either code.
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return VK::Oem6;
    // Unlike a US layout, where this position gives Oem1; here Oem1 belongs to the next key.
    case SDL_SCANCODE_SEMICOLON: return VK::OemPlus;
    case SDL_SCANCODE_APOSTROPHE: return VK::Oem1;
    case SDL_SCANCODE_COMMA: return VK::OemComma;
    case SDL_SCANCODE_PERIOD: return VK::OemPeriod;
    case SDL_SCANCODE_SLASH: return VK::Oem2;
    case SDL_SCANCODE_INTERNATIONAL1:
    case SDL_SCANCODE_NONUSBACKSLASH: return VK::Oem102;
    case SDL_SCANCODE_INTERNATIONAL2: return VK::OemCopy;
    case SDL_SCANCODE_INTERNATIONAL4: return VK::Convert;
    case SDL_SCANCODE_INTERNATIONAL5: return VK::NonConvert;
    default: return 0;
  }
}
