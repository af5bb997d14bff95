#include "backends/web/WebKeys.h"

#include "core/KeyTable.h"
#include "platform/VirtualKeys.h"

namespace {

struct CodeKey {
  std::string_view Code;
  uint16_t Key;
};

// Keys whose code does not depend on Num Lock, named as KeyboardEvent.code names them (by the
// key's place on a US keyboard); the JIS punctuation gets the code of the legend at that place.
constexpr CodeKey kNamedKeys[] = {
    {"Escape", VK::Escape},
    {"Enter", VK::Return},
    {"NumpadEnter", VK::Return},
    {"Backspace", VK::Back},
    {"Tab", VK::Tab},
    {"Space", VK::Space},

    {"Home", VK::Home},
    {"ArrowUp", VK::Up},
    {"PageUp", VK::Prior},
    {"ArrowLeft", VK::Left},
    {"ArrowRight", VK::Right},
    {"End", VK::End},
    {"ArrowDown", VK::Down},
    {"PageDown", VK::Next},
    {"Insert", VK::Insert},
    {"Delete", VK::Delete},

    {"NumLock", VK::NumLock},
    {"NumpadDivide", VK::Divide},
    {"NumpadMultiply", VK::Multiply},
    {"NumpadSubtract", VK::Subtract},
    {"NumpadAdd", VK::Add},

    {"ShiftLeft", VK::Shift},
    {"ShiftRight", VK::Shift},
    {"ControlLeft", VK::Control},
    {"ControlRight", VK::Control},
    {"AltLeft", VK::Menu},
    {"AltRight", VK::Menu},
    {"MetaLeft", VK::LWin},
    {"OSLeft", VK::LWin},
    {"MetaRight", VK::RWin},
    {"OSRight", VK::RWin},
    {"ContextMenu", VK::Apps},
    // The JIS layout gives its Caps Lock key (英数) this code rather than VK_CAPITAL.
    {"CapsLock", VK::OemAttn},
    {"PrintScreen", VK::Snapshot},
    {"ScrollLock", VK::Scroll},
    {"Pause", VK::Pause},

    {"Backquote", VK::OemAuto},
    {"Minus", VK::OemMinus},
    {"Equal", VK::Oem7},
    {"IntlYen", VK::Oem5},
    {"BracketLeft", VK::Oem3},
    {"BracketRight", VK::Oem4},
    {"Backslash", VK::Oem6},
    {"Semicolon", VK::OemPlus},
    {"Quote", VK::Oem1},
    {"Comma", VK::OemComma},
    {"Period", VK::OemPeriod},
    {"Slash", VK::Oem2},
    {"IntlRo", VK::Oem102},
    {"IntlBackslash", VK::Oem102},
    {"KanaMode", VK::OemCopy},
    {"Convert", VK::Convert},
    {"NonConvert", VK::NonConvert},
};

// Numpad0..Numpad9 with Num Lock off: the navigation keys printed under the digits.
constexpr uint16_t kKeypadNavigation[10] = {VK::Insert, VK::End,   VK::Down, VK::Next, VK::Left,
                                            VK::Clear,  VK::Right, VK::Home, VK::Up,   VK::Prior};

// The number after `prefix` in `code` ("F12" -> 12), or -1 when `code` is not of that form.
int NumberAfter(std::string_view code, std::string_view prefix) {
  if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return -1;
  int n = 0;
  for (char c : code.substr(prefix.size())) {
    if (c < '0' || c > '9' || n > 99) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

uint16_t VirtualKeyFromCode(std::string_view code, std::string_view key) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<uint16_t>(VK::KeyA + (code[3] - 'A'));
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return static_cast<uint16_t>(VK::Key0 + (code[5] - '0'));
  if (const int f = NumberAfter(code, "F"); f >= 1 && f <= 24)
    return static_cast<uint16_t>(VK::F1 + f - 1);
  const bool numLock = key.size() == 1;
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9') {
    const int d = code[6] - '0';
    return numLock ? static_cast<uint16_t>(VK::Numpad0 + d) : kKeypadNavigation[d];
  }
  if (code == "NumpadDecimal") return numLock ? VK::Decimal : VK::Delete;
  for (const CodeKey& k : kNamedKeys)
    if (k.Code == code) return k.Key;
  return 0;
}

bool GameTakesKey(uint16_t virtualKey, bool ctrl, bool alt, bool meta) {
  if (ctrl || alt || meta) return false;
  return virtualKey == VK::F1 || virtualKey == VK::F2 || virtualKey == VK::F3 ||
         virtualKey == VK::F4 || virtualKey == VK::Escape || DecodeKey(virtualKey) != 0;
}
