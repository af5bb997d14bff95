#pragma once
#include <cstdint>

// The Commands value of a key: a keypad-layout direction or Rest, Nothing for every other key.
int32_t DecodeKey(uint16_t key);
