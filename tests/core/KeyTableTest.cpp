/*
 * Checks DecodeKey from both sides: nine commands each answer to three keys, and a sweep of every
 * 16-bit code finds no further key that gives one.
 */
#include <gtest/gtest.h>

#include "core/KeyTable.h"
#include "platform/VirtualKeys.h"
#include "state/Game.h"

TEST(KeyTable, ThreeBlocksInKeypadLayout) {
  struct Row {
    int32_t command;
    uint16_t cursor, keypad, letter;
  };
  using namespace Commands;
  // Rows climb the keypad from its bottom line, so codes 97 to 105 are digits 1 to 9.
  const Row rows[] = {
      {DownLeft, VK::End, 97, 190}, {Down, VK::Down, 98, 191},   {DownRight, VK::Next, 99, 226},
      {Left, VK::Left, 100, 76},    {Rest, VK::Clear, 101, 187}, {Right, VK::Right, 102, 186},
      {UpLeft, VK::Home, 103, 79},  {Up, VK::Up, 104, 80},       {UpRight, VK::Prior, 105, 192},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DecodeKey(r.cursor), r.command) << r.cursor;
    EXPECT_EQ(DecodeKey(r.keypad), r.command) << r.keypad;
    EXPECT_EQ(DecodeKey(r.letter), r.command) << r.letter;
  }
}

TEST(KeyTable, EveryOtherKeyIsNoCommand) {
  int mapped = 0;
  // An int counter, since a uint16_t would wrap at 0xFFFF and never end the loop.
  for (int key = 0; key <= 0xFFFF; ++key)
    if (DecodeKey(static_cast<uint16_t>(key)) != Commands::Nothing) ++mapped;
  // 9 commands times 3 keys; an extra mapping anywhere raises the count.
  EXPECT_EQ(mapped, 27);
  for (uint16_t key : {VK::F1, VK::F2, VK::Escape, VK::Shift, VK::Numpad0, VK::Return,
                       uint16_t{'K'}, uint16_t{'Q'}, VK::Insert})
    EXPECT_EQ(DecodeKey(key), Commands::Nothing) << key;
}
