#include <gtest/gtest.h>

#include "core/KeyTable.h"
#include "platform/VirtualKeys.h"

TEST(KeyTable, ThreeBlocksInKeypadLayout) {
  struct Row {
    int32_t command;
    uint16_t cursor, keypad, letter;
  };
  const Row rows[] = {
      {1, VK::End, 97, 190},  {2, VK::Down, 98, 191},  {3, VK::Next, 99, 226},
      {4, VK::Left, 100, 76}, {5, VK::Clear, 101, 187}, {6, VK::Right, 102, 186},
      {7, VK::Home, 103, 79}, {8, VK::Up, 104, 80},     {9, VK::Prior, 105, 192},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DecodeKey(r.cursor), r.command) << r.cursor;
    EXPECT_EQ(DecodeKey(r.keypad), r.command) << r.keypad;
    EXPECT_EQ(DecodeKey(r.letter), r.command) << r.letter;
  }
}

TEST(KeyTable, EveryOtherKeyIsNoCommand) {
  int mapped = 0;
  for (int key = 0; key <= 0xFFFF; ++key)
    if (DecodeKey(static_cast<uint16_t>(key)) != 0) ++mapped;
  EXPECT_EQ(mapped, 27);
  for (uint16_t key : {VK::F1, VK::F2, VK::Escape, VK::Shift, VK::Numpad0, VK::Return,
                       uint16_t{'K'}, uint16_t{'Q'}, VK::Insert})
    EXPECT_EQ(DecodeKey(key), 0) << key;
}
