/*
 * Checks the scancode to key code mapping against fixed tables, then with sweeps over whole
 * scancode ranges. The tables go through one helper that takes the Num Lock state, so a table is
 * run in both states where Num Lock must not matter and in one where it decides the code. The
 * sweeps compute the expected code from the scancode's offset, or assert only which codes must not
 * appear.
 */
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "backends/sdl/SdlKeys.h"

namespace {

struct KeyCase {
  SDL_Scancode Scancode;
  // The expected code; 0 stands for a key that has none, as in the rows for Mute and Lang1.
  uint16_t Code;
};

// Compares row by row with EXPECT, not ASSERT, so one run reports each wrong row, named by its
// scancode and the Num Lock state.
void ExpectTable(const KeyCase* cases, size_t n, bool numLock) {
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(VirtualKeyFromScancode(cases[i].Scancode, numLock), cases[i].Code)
        << SDL_GetScancodeName(cases[i].Scancode) << " (scancode " << cases[i].Scancode
        << ") with Num Lock " << (numLock ? "on" : "off");
}

// The three 3 x 3 blocks of the game, in keypad order 7 8 9 / 4 5 6 / 1 2 3.
constexpr KeyCase kCursorBlock[] = {
    {SDL_SCANCODE_HOME, 36}, {SDL_SCANCODE_UP, 38},    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_LEFT, 37}, {SDL_SCANCODE_CLEAR, 12}, {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_END, 35},  {SDL_SCANCODE_DOWN, 40},  {SDL_SCANCODE_PAGEDOWN, 34},
};

// By position: the key right of P is the JIS at sign, whatever a US or German layout prints.
constexpr KeyCase kLetterBlock[] = {
    {SDL_SCANCODE_O, 79},
    {SDL_SCANCODE_P, 80},
    {SDL_SCANCODE_LEFTBRACKET, 192},
    {SDL_SCANCODE_L, 76},
    {SDL_SCANCODE_SEMICOLON, 187},
    {SDL_SCANCODE_APOSTROPHE, 186},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_INTERNATIONAL1, 226},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// The digits are 96 plus the digit, so keypad 7 gives 96 + 7 = 103.
constexpr KeyCase kKeypadNumLockOn[] = {
    {SDL_SCANCODE_KP_7, 103}, {SDL_SCANCODE_KP_8, 104},      {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_4, 100}, {SDL_SCANCODE_KP_5, 101},      {SDL_SCANCODE_KP_6, 102},
    {SDL_SCANCODE_KP_1, 97},  {SDL_SCANCODE_KP_2, 98},       {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_0, 96},  {SDL_SCANCODE_KP_PERIOD, 110},
};

// The digits 1 to 9 give the codes of the cursor block in the same places, so keypad 7 gives 36 as
// Home does; 0 and the period give those of Insert and Delete.
constexpr KeyCase kKeypadNumLockOff[] = {
    {SDL_SCANCODE_KP_7, 36}, {SDL_SCANCODE_KP_8, 38},      {SDL_SCANCODE_KP_9, 33},
    {SDL_SCANCODE_KP_4, 37}, {SDL_SCANCODE_KP_5, 12},      {SDL_SCANCODE_KP_6, 39},
    {SDL_SCANCODE_KP_1, 35}, {SDL_SCANCODE_KP_2, 40},      {SDL_SCANCODE_KP_3, 34},
    {SDL_SCANCODE_KP_0, 45}, {SDL_SCANCODE_KP_PERIOD, 46},
};

// Keys whose code does not depend on Num Lock.
constexpr KeyCase kOtherKeys[] = {
    {SDL_SCANCODE_F1, 112},
    {SDL_SCANCODE_F2, 113},
    {SDL_SCANCODE_F12, 123},
    {SDL_SCANCODE_F13, 124},
    {SDL_SCANCODE_F24, 135},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_LSHIFT, 16},
    {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_LCTRL, 17},
    {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_LALT, 18},
    {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_CAPSLOCK, 240},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 222},
    {SDL_SCANCODE_INTERNATIONAL3, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 221},
    {SDL_SCANCODE_NONUSHASH, 221},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_GRAVE, 243},
    {SDL_SCANCODE_INTERNATIONAL4, 28},
    {SDL_SCANCODE_INTERNATIONAL5, 29},
    {SDL_SCANCODE_INTERNATIONAL2, 242},
    {SDL_SCANCODE_UNKNOWN, 0},
    {SDL_SCANCODE_MUTE, 0},
    {SDL_SCANCODE_LANG1, 0},
};

TEST(VirtualKeyFromScancode, KeysOutsideTheKeypadIgnoreNumLock) {
  // Both states are tried because a row that followed Num Lock would still pass in one of them.
  for (bool numLock : {false, true}) {
    ExpectTable(kCursorBlock, std::size(kCursorBlock), numLock);
    ExpectTable(kLetterBlock, std::size(kLetterBlock), numLock);
    ExpectTable(kOtherKeys, std::size(kOtherKeys), numLock);
  }
}

TEST(VirtualKeyFromScancode, KeypadFollowsNumLock) {
  ExpectTable(kKeypadNumLockOn, std::size(kKeypadNumLockOn), true);
  ExpectTable(kKeypadNumLockOff, std::size(kKeypadNumLockOff), false);
}

TEST(VirtualKeyFromScancode, LettersAndDigitsByPosition) {
  // SDL numbers the letters without a gap, so one offset serves both sides: O is 14 after A and
  // gives 65 + 14 = 79, as in the letter block's table.
  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(VirtualKeyFromScancode(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), false), 65 + i)
        << static_cast<char>('A' + i);
  // SDL places 0 after 9, not before 1, so the loop below would expect 49 + 9 = 58 for it; it is
  // checked by itself.
  EXPECT_EQ(VirtualKeyFromScancode(SDL_SCANCODE_0, false), 48);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(VirtualKeyFromScancode(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), false), 49 + i)
        << (i + 1);
}

// Only the keypad gives the keypad digits' codes, which move the player during a run.
TEST(VirtualKeyFromScancode, OnlyTheKeypadGivesKeypadDigits) {
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    // SDL's keypad digits run from 1 to 9 and then 0, so this range holds all ten. The keypad's
    // period lies outside it and is checked too: its 110 is above the forbidden 96 to 105.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) continue;
    const uint16_t code = VirtualKeyFromScancode(static_cast<SDL_Scancode>(sc), true);
    EXPECT_FALSE(code >= 96 && code <= 105) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
  }
}

}  // namespace
