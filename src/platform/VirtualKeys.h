#pragma once
#include <cstdint>

// Windows virtual-key codes, as a Japanese keyboard produces them; the form decodes these.
namespace VK {
constexpr uint16_t Back = 8;
constexpr uint16_t Tab = 9;
constexpr uint16_t Clear = 12;  // keypad 5 with Num Lock off
constexpr uint16_t Return = 13;
constexpr uint16_t Shift = 16;
constexpr uint16_t Control = 17;
constexpr uint16_t Menu = 18;  // Alt
constexpr uint16_t Pause = 19;
constexpr uint16_t Capital = 20;
constexpr uint16_t Kana = 21;
constexpr uint16_t Kanji = 25;
constexpr uint16_t Escape = 27;
constexpr uint16_t Convert = 28;
constexpr uint16_t NonConvert = 29;
constexpr uint16_t Space = 32;
constexpr uint16_t Prior = 33;  // Page Up
constexpr uint16_t Next = 34;   // Page Down
constexpr uint16_t End = 35;
constexpr uint16_t Home = 36;
constexpr uint16_t Left = 37;
constexpr uint16_t Up = 38;
constexpr uint16_t Right = 39;
constexpr uint16_t Down = 40;
constexpr uint16_t Snapshot = 44;
constexpr uint16_t Insert = 45;
constexpr uint16_t Delete = 46;
constexpr uint16_t Key0 = 48;  // '0'..'9' are 48..57
constexpr uint16_t KeyA = 65;  // 'A'..'Z' are 65..90
constexpr uint16_t LWin = 91;
constexpr uint16_t RWin = 92;
constexpr uint16_t Apps = 93;
constexpr uint16_t Numpad0 = 96;  // keypad 0..9 with Num Lock on are 96..105
constexpr uint16_t Multiply = 106;
constexpr uint16_t Add = 107;
constexpr uint16_t Subtract = 109;
constexpr uint16_t Decimal = 110;
constexpr uint16_t Divide = 111;
constexpr uint16_t F1 = 112;  // F1..F24 are 112..135
constexpr uint16_t F2 = 113;
constexpr uint16_t F3 = 114;
constexpr uint16_t F4 = 115;
constexpr uint16_t NumLock = 144;
constexpr uint16_t Scroll = 145;
constexpr uint16_t Oem1 = 186;     // JIS colon
constexpr uint16_t OemPlus = 187;  // JIS semicolon
constexpr uint16_t OemComma = 188;
constexpr uint16_t OemMinus = 189;
constexpr uint16_t OemPeriod = 190;
constexpr uint16_t Oem2 = 191;     // slash
constexpr uint16_t Oem3 = 192;     // JIS at sign
constexpr uint16_t Oem4 = 219;     // JIS [
constexpr uint16_t Oem5 = 220;     // JIS yen
constexpr uint16_t Oem6 = 221;     // JIS ]
constexpr uint16_t Oem7 = 222;     // JIS caret
constexpr uint16_t Oem102 = 226;   // JIS backslash, left of right Shift
constexpr uint16_t OemAttn = 240;  // Caps Lock (英数) on a JIS keyboard
constexpr uint16_t OemCopy = 242;  // katakana/hiragana
constexpr uint16_t OemAuto = 243;  // 半角/全角
}  // namespace VK
