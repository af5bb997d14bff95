#pragma once
#include <cstdint>

// The command of a key: 1..9 a direction in keypad layout (5 a rest), 0 for every other key.
int32_t DecodeKey(uint16_t key);
