// Fonts for the font core's tests, built from pictures of their glyphs, and
// helpers to compare a font object with what it held.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "test_paths.h"

// A font in plain vectors; record() lends it out as a KVX_Font whose
// pointers point into them (valid while this object lives unchanged).
struct kvx_test_font {
    KVX_Font_Header h{1, 0, 0, 1, 0, 0};
    uint8_t kern = Mono_Script;
    std::vector<uint8_t> table;   // the advance table (kern 4)
    std::vector<uint8_t> block;   // the glyph block, sized by the size rule
    uint8_t color_offset = 0;
    std::vector<RGB_color_typ> palette;

    KVX_Font record();
    // The font as a .kvx file: header, kern, table when kern is 4, block,
    // color_num, color_offset, palette, in that order.
    std::vector<uint8_t> file_bytes() const;
};

// A font whose glyphs are drawn as rows: glyphs[c] holds `height` strings of
// `width` characters. 1 bit: '#' ink, '.' background. 8 bits: '.' is the
// font's clear_pixel and any other character c the pixel value c - '0' + 16
// ('1' = 17, 'A' = 33 ...), so every value differs from the clear one.
kvx_test_font kvx_pictured_font(int height, int width, int bits, const std::vector<std::vector<std::string>>& glyphs,
                                uint8_t kern = Mono_Script, uint8_t clear_pixel = 0);
// The pixel value a picture character stands for in an 8-bit font.
uint8_t kvx_picture_value(char ch, uint8_t clear_pixel);

// A font of `count` glyphs of `height` x `width` x `bits`, every block byte
// a different-looking value (i * 37 + 11), a table of i + 1 with kern 4, and
// `colors` palette entries.
kvx_test_font kvx_pattern_font(int height, int width, int bits, int count, uint8_t kern, int colors);

// What a Lettra object holds, deep: fields, block pointers and contents.
struct kvx_font_state {
    KVX_Font_Header h;
    uint8_t kern, color_num, color_offset;
    const void *kern_string, *character, *color;
    std::vector<uint8_t> table, block, palette;
    int16_t transparent;
    uint8_t* video_buffer;
};
kvx_font_state kvx_state_of(const Lettra& font);
// Equal in every field, the same blocks at the same addresses with the same bytes.
::testing::AssertionResult kvx_same_state(const kvx_font_state& before, const kvx_font_state& after);
// The object holds exactly the font `f` (header, kern, table, block, palette).
::testing::AssertionResult kvx_holds_font(const Lettra& font, const kvx_test_font& f);
