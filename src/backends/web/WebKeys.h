#pragma once
#include <cstdint>
#include <string_view>

// The Windows virtual-key code that the key with the KeyboardEvent `code` gives on a Japanese
// keyboard, chosen by the key's position, not by the symbol the layout prints on it; 0 for a
// key without one. The keypad's `code` is the same with Num Lock on or off, so its `key`
// tells them apart: a single character (a digit, the decimal sign) means Num Lock is on.
uint16_t VirtualKeyFromCode(std::string_view code, std::string_view key);

// True when the browser's own action for the key must give way to the game: F1, F2, F3, F4, Esc
// and the three blocks of the game. With Ctrl, Alt or Meta held the browser keeps its shortcut.
bool GameTakesKey(uint16_t virtualKey, bool ctrl, bool alt, bool meta);
