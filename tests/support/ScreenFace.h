#pragma once

class GlyphSource;

// The machine's Japanese face, for the tests of the screens: one for the program.
GlyphSource& ScreenFace();
