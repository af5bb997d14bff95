#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "backends/web/WebKeys.h"

namespace {

struct KeyCase {
  const char* Code;
  const char* Key;  // what a US layout reports as KeyboardEvent.key
  uint16_t Expected;
};

void ExpectTable(std::initializer_list<KeyCase> cases) {
  for (const KeyCase& c : cases)
    EXPECT_EQ(VirtualKeyFromCode(c.Code, c.Key), c.Expected)
        << "code " << c.Code << ", key " << c.Key;
}

TEST(VirtualKeyFromCode, GameBlocksByPosition) {
  // Cursor keys, keypad order 7 8 9 / 4 5 6 / 1 2 3; the keypad's 5 with Num Lock off is Clear.
  ExpectTable({{"Home", "Home", 36},
               {"ArrowUp", "ArrowUp", 38},
               {"PageUp", "PageUp", 33},
               {"ArrowLeft", "ArrowLeft", 37},
               {"Numpad5", "Clear", 12},
               {"ArrowRight", "ArrowRight", 39},
               {"End", "End", 35},
               {"ArrowDown", "ArrowDown", 40},
               {"PageDown", "PageDown", 34}});
  // The JIS letter square O P @ / L ; : / . / \, whatever the layout prints on those keys.
  ExpectTable({{"KeyO", "o", 79},
               {"KeyP", "p", 80},
               {"BracketLeft", "[", 192},
               {"KeyL", "l", 76},
               {"Semicolon", ";", 187},
               {"Quote", "'", 186},
               {"Period", ".", 190},
               {"Slash", "/", 191},
               {"IntlRo", "\\", 226},
               {"IntlBackslash", "<", 226},
               {"KeyO", "ö", 79},
               {"Semicolon", "m", 187}});
}

TEST(VirtualKeyFromCode, KeypadFollowsNumLockThroughItsKey) {
  ExpectTable({{"Numpad7", "7", 103},
               {"Numpad8", "8", 104},
               {"Numpad9", "9", 105},
               {"Numpad4", "4", 100},
               {"Numpad5", "5", 101},
               {"Numpad6", "6", 102},
               {"Numpad1", "1", 97},
               {"Numpad2", "2", 98},
               {"Numpad3", "3", 99},
               {"Numpad0", "0", 96},
               {"NumpadDecimal", ".", 110},
               {"NumpadDecimal", ",", 110}});
  ExpectTable({{"Numpad7", "Home", 36},
               {"Numpad8", "ArrowUp", 38},
               {"Numpad9", "PageUp", 33},
               {"Numpad4", "ArrowLeft", 37},
               {"Numpad5", "Clear", 12},
               {"Numpad6", "ArrowRight", 39},
               {"Numpad1", "End", 35},
               {"Numpad2", "ArrowDown", 40},
               {"Numpad3", "PageDown", 34},
               {"Numpad0", "Insert", 45},
               {"NumpadDecimal", "Delete", 46},
               {"Numpad5", "Unidentified", 12}});
}

TEST(VirtualKeyFromCode, OtherKeys) {
  ExpectTable({{"F1", "F1", 112},
               {"F2", "F2", 113},
               {"F12", "F12", 123},
               {"F24", "F24", 135},
               {"Escape", "Escape", 27},
               {"Enter", "Enter", 13},
               {"NumpadEnter", "Enter", 13},
               {"Tab", "Tab", 9},
               {"Space", " ", 32},
               {"Backspace", "Backspace", 8},
               {"Insert", "Insert", 45},
               {"Delete", "Delete", 46},
               {"ShiftLeft", "Shift", 16},
               {"ShiftRight", "Shift", 16},
               {"ControlLeft", "Control", 17},
               {"AltRight", "Alt", 18},
               {"MetaLeft", "Meta", 91},
               {"OSRight", "OS", 92},
               {"CapsLock", "CapsLock", 240},
               {"NumLock", "NumLock", 144},
               {"NumpadDivide", "/", 111},
               {"NumpadMultiply", "*", 106},
               {"NumpadSubtract", "-", 109},
               {"NumpadAdd", "+", 107},
               {"Minus", "-", 189},
               {"Equal", "=", 222},
               {"IntlYen", "\\", 220},
               {"BracketRight", "]", 219},
               {"Backslash", "\\", 221},
               {"Comma", ",", 188},
               {"Backquote", "`", 243},
               {"Convert", "Convert", 28},
               {"NonConvert", "NonConvert", 29},
               {"KanaMode", "KanaMode", 242}});
  // Codes without a key of their own, and malformed names, give nothing.
  ExpectTable({{"", "", 0},
               {"F0", "F0", 0},
               {"F25", "F25", 0},
               {"F123", "F123", 0},
               {"Key", "", 0},
               {"Keya", "a", 0},
               {"KeyAB", "", 0},
               {"Digit", "", 0},
               {"Numpad", "", 0},
               {"NumpadEqual", "=", 0},
               {"AudioVolumeMute", "", 0},
               {"Lang1", "HangulMode", 0},
               {"Unidentified", "Unidentified", 0}});
}

TEST(VirtualKeyFromCode, LettersAndDigitsByPosition) {
  for (char c = 'A'; c <= 'Z'; ++c)
    EXPECT_EQ(VirtualKeyFromCode(std::string("Key") + c, "x"), c) << c;
  for (char c = '0'; c <= '9'; ++c)
    EXPECT_EQ(VirtualKeyFromCode(std::string("Digit") + c, "!"), c) << c;
}

// A key that is not on the keypad must never give a keypad digit, or it would move the player.
TEST(VirtualKeyFromCode, OnlyTheKeypadGivesKeypadDigits) {
  for (const char* code :
       {"Digit1", "Digit9", "KeyA", "KeyZ", "F9", "F10", "ArrowUp", "Home", "Space", "Enter",
        "Backquote", "IntlRo", "IntlYen", "NumpadAdd", "NumpadDivide", "NumpadEnter"}) {
    for (const char* key : {"1", "a", "Unidentified"}) {
      const uint16_t vk = VirtualKeyFromCode(code, key);
      EXPECT_FALSE(vk >= 96 && vk <= 105) << code << " gave " << vk;
    }
  }
}

TEST(GameTakesKey, TheGameKeysOnlyAndNotBrowserShortcuts) {
  struct Case {
    uint16_t Vk;
    bool Ctrl, Alt, Meta, Taken;
  };
  const Case cases[] = {
      {112, false, false, false, true},   // F1: the browser's help
      {113, false, false, false, true},   // F2
      {114, false, false, false, true},   // F3: today's strip, not the browser's find again
      {115, false, false, false, true},   // F4: the replays
      {27, false, false, false, true},    // Esc
      {38, false, false, false, true},    // Up: the page would scroll
      {34, false, false, false, true},    // Page Down
      {12, false, false, false, true},    // Clear
      {104, false, false, false, true},   // keypad 8
      {191, false, false, false, true},   // slash: quick find in some browsers
      {192, false, false, false, true},   // JIS at sign
      {226, false, false, false, true},   // JIS backslash
      {79, false, false, false, true},    // O
      {32, false, false, false, false},   // Space: not a game key
      {116, false, false, false, false},  // F5 reloads
      {9, false, false, false, false},    // Tab moves the focus
      {65, false, false, false, false},   // A
      {76, true, false, false, false},    // Ctrl+L: the address bar
      {80, true, false, false, false},    // Ctrl+P: print
      {37, false, true, false, false},    // Alt+Left: back
      {79, false, false, true, false},    // Meta+O
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameTakesKey(c.Vk, c.Ctrl, c.Alt, c.Meta), c.Taken)
        << "key " << c.Vk << " ctrl " << c.Ctrl << " alt " << c.Alt << " meta " << c.Meta;
}

}  // namespace
