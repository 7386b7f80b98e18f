// The ink of a line of text in naples, drawn from the font's yaff source
// without the font core, for tests of the programs that draw with it.
#pragma once
#include <cstdint>
#include <string>

#include "frame_check.h"

// `text` with its first glyph's top-left pixel at (x, y) into `f`: each
// glyph's '@' pixels in colour `color`, each glyph advanced by its ink
// width + 1 (a blank glyph: width / 2 + 2), as naples' spacing option 3.
void kvx_naples_text(kvx_frame* f, int x, int y, const std::string& text, uint8_t color);
// The same on an empty frame at (0, 0).
kvx_frame kvx_naples_text(const std::string& text, uint8_t color);
