// FreeType as the converter's readers use it (PCF and OpenType bitmap
// input, scalable fonts): a library whose every block is bounded, so that
// no font file makes FreeType take more memory than a font the converter
// could write needs, whatever sizes its tables claim. Holds the library and
// one face and releases both on every way out. And the step the bitmap
// readers share: a glyph FreeType has loaded, as a placed glyph.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>

#include "conv_font.h"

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

// A bitmap FreeType converts into (FT_Bitmap_Convert), released on every
// way out.
struct conv_ft_bitmap {
    FT_Library library;
    FT_Bitmap bitmap;
    explicit conv_ft_bitmap(FT_Library l);
    conv_ft_bitmap(const conv_ft_bitmap&) = delete;
    conv_ft_bitmap& operator=(const conv_ft_bitmap&) = delete;
    ~conv_ft_bitmap();
};

// Starts the library with the bounded allocator and FreeType's own modules;
// false when it cannot.
bool conv_ft_start(conv_ft* ft);

// The bitmap glyph FreeType has loaded into `slot` (a PCF glyph, a strike's
// glyph of any depth: ink from half its levels up) as `g`'s raster, its
// place against the pen and the baseline, and its advance in whole pixels;
// `g`'s code and characters are left to the reader. `pixels` counts the
// pixels of every raster taken so far and is held to conv_pixel_limit.
// False with `error` set for a raster of more than 255 a side, an advance
// outside 0-255 (`what` names the glyph: "the glyph of U+0041"), or a
// bitmap FreeType cannot convert.
bool conv_ft_placed_glyph(FT_Library library, FT_GlyphSlot slot, const std::string& what, int64_t* pixels,
                          placed_glyph* g, std::string* error);
