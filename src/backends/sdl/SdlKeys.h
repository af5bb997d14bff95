#pragma once
#include <SDL_scancode.h>

#include <cstdint>

// The Windows virtual-key code that the key at `sc` gives on a Japanese keyboard, chosen by
// the key's position, not by the symbol the layout prints on it; 0 for a key without one.
// `numLock` picks the keypad's digits (on) or its navigation keys (off).
uint16_t VirtualKeyFromScancode(SDL_Scancode sc, bool numLock);
