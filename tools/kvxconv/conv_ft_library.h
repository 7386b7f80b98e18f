// FreeType as the converter's readers use it (PCF input, scalable fonts):
// a library whose every block is bounded, so that no font file makes
// FreeType take more memory than a font the converter could write needs,
// whatever sizes its tables claim. Holds the library and one face and
// releases both on every way out.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

// The most FreeType may take in one block (a glyph of 255 x 255 at 8 bits
// is 64 KiB; a table of Unifont's 57,000 glyphs a few MiB).
inline constexpr long conv_ft_block_limit = 64l << 20;

struct conv_ft {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    conv_ft() = default;
    conv_ft(const conv_ft&) = delete;
    conv_ft& operator=(const conv_ft&) = delete;
    ~conv_ft();
};

// Starts the library with the bounded allocator and FreeType's own modules;
// false when it cannot.
bool conv_ft_start(conv_ft* ft);
