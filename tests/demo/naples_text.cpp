/*
 * Builds the expected picture of a text line from the yaff source: the overload that returns a
 * frame passes a new one to the drawing overload, which reads the font file on each call, looks up
 * every byte's glyph and sets only its ink pixels.
 */
#include "naples_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "test_paths.h"
#include "yaff_format.h"

void kvx_naples_text(kvx_frame* f, int x, int y, const std::string& text, uint8_t color) {
    conv_yaff_font source;
    std::string error;
    EXPECT_TRUE(conv_yaff_read_file(kvx_source_path("data/fonts/naples.yaff"), &source, &error)) << error;
    int width = 0;
    for (const conv_yaff_glyph& g : source.glyphs) width = std::max(width, g.width);
    for (unsigned char ch : text) {
        const conv_yaff_glyph* glyph = nullptr;
        for (const conv_yaff_glyph& g : source.glyphs) {
            for (int code : g.codes) {
                if (code == ch) glyph = &g;
            }
        }
        EXPECT_NE(glyph, nullptr) << "no glyph for " << ch;
        if (glyph == nullptr) continue;
        int widest = -1;
        for (int row = 0; row < glyph->height; ++row) {
            for (int col = 0; col < glyph->width; ++col) {
                if (!glyph->ink(col, row)) continue;
                f->at(x + col, y + row) = color;
                widest = std::max(widest, col);
            }
        }
        // Ink width counts from column 0, blank columns on the left included: ink reaching column
        // 4 is 5 wide and advances 6.
        x += (widest >= 0 ? widest + 1 : width / 2 + 1) + 1;
    }
}

kvx_frame kvx_naples_text(const std::string& text, uint8_t color) {
    kvx_frame f;
    kvx_naples_text(&f, 0, 0, text, color);
    return f;
}
