/*
 * Builds fonts in plain vectors and compares them with what a Lettra object holds. A test makes a
 * kvx_test_font from a picture or a byte pattern, then hands it to the font object through
 * record() or writes it to disk as file_bytes(). Afterwards kvx_state_of takes a deep copy of the
 * object's font and settings, on which both comparisons work. kvx_holds_font checks contents
 * against a test font, while kvx_same_state also demands the same block addresses and settings.
 * The header must be filled before the glyph block, because the block's size is worked out from
 * it.
 */
#include "font_fixture.h"
#include "kvx_record.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

// An empty vector is lent as a null pointer, so a missing table or palette is null in the record.
// Changing the size of a vector afterwards can move its data and leave the record pointing at
// freed memory.
KVX_Font kvx_test_font::record() {
    KVX_Font f{};
    f.h = h;
    f.k.kern = kern;
    f.k.kern_string = table.empty() ? nullptr : table.data();
    f.character = block.empty() ? nullptr : block.data();
    f.palette.color_num = static_cast<uint8_t>(palette.size());
    f.palette.color_offset = color_offset;
    f.palette.color = palette.empty() ? nullptr : palette.data();
    return f;
}

std::vector<uint8_t> kvx_test_font::file_bytes() const {
    // Fields are written one at a time, with the count split low byte first, so neither struct
    // padding nor the machine's byte order affects the result.
    std::vector<uint8_t> out = {h.version,
                                h.height,
                                h.width,
                                h.bits_per_pixel,
                                static_cast<uint8_t>(uint16_t(h.character_num) & 0xFF),
                                static_cast<uint8_t>(uint16_t(h.character_num) >> 8),
                                h.clear_pixel,
                                kern};
    if (kern == 4) out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), block.begin(), block.end());
    out.push_back(static_cast<uint8_t>(palette.size()));
    out.push_back(color_offset);
    for (const RGB_color_typ& c : palette) {
        out.push_back(c.red);
        out.push_back(c.green);
        out.push_back(c.blue);
    }
    return out;
}

uint8_t kvx_picture_value(char ch, uint8_t clear_pixel) {
    if (ch == '.') return clear_pixel;
    uint8_t v = static_cast<uint8_t>(ch - '0' + 16);
    // Adding 100 keeps ink apart from background: '1' is 49 - 48 + 16 = 17, and with a clear_pixel
    // of 17 it becomes 117.
    return v == clear_pixel ? static_cast<uint8_t>(v + 100) : v;
}

kvx_test_font kvx_pictured_font(int height, int width, int bits, const std::vector<std::vector<std::string>>& glyphs,
                                uint8_t kern, uint8_t clear_pixel) {
    kvx_test_font f;
    f.h.height = static_cast<uint8_t>(height);
    f.h.width = static_cast<uint8_t>(width);
    f.h.bits_per_pixel = static_cast<uint8_t>(bits);
    f.h.character_num = static_cast<int16_t>(glyphs.size());
    f.h.clear_pixel = clear_pixel;
    f.kern = kern;
    // In a 1-bit font zero is background, so the loop below has to set bits for '#' alone.
    f.block.assign(size_t(kvx_glyph_block_bytes(f.h)), 0);
    // Pixel p of the sequence (glyph, row, col) starts at bit p * bits.
    for (size_t c = 0; c < glyphs.size(); ++c) {
        EXPECT_EQ(glyphs[c].size(), size_t(height)) << "glyph " << c;
        for (int row = 0; row < height; ++row) {
            EXPECT_EQ(glyphs[c][size_t(row)].size(), size_t(width)) << "glyph " << c << " row " << row;
            for (int col = 0; col < width; ++col) {
                const char ch = glyphs[c][size_t(row)][size_t(col)];
                // Pixels run on without padding between rows or glyphs, so a row can start in the
                // middle of a byte.
                const size_t p = (c * size_t(height) + size_t(row)) * size_t(width) + size_t(col);
                if (bits == 1) {
                    // The leftmost pixel is the highest bit. The 2 x 2 glyphs "#." ".#" and "##"
                    // "#." give the bits 1001 1110, so the first byte is 0x9E and the extra byte
                    // stays 0.
                    if (ch == '#') f.block[p / 8] |= static_cast<uint8_t>(0x80 >> (p % 8));
                } else {
                    // Here p is a byte index, which fits the block size only at 8 bits per pixel.
                    f.block[p] = kvx_picture_value(ch, clear_pixel);
                }
            }
        }
    }
    // One zero advance per glyph, so that the table has the length kern 4 calls for.
    if (kern == 4) f.table.assign(glyphs.size(), 0);
    return f;
}

kvx_test_font kvx_pattern_font(int height, int width, int bits, int count, uint8_t kern, int colors) {
    kvx_test_font f;
    f.h = {7, static_cast<uint8_t>(height), static_cast<uint8_t>(width), static_cast<uint8_t>(bits),
           static_cast<int16_t>(count), 3};
    f.kern = kern;
    f.block.resize(size_t(kvx_glyph_block_bytes(f.h)));
    // Because 37 is odd, 256 bytes in a row are all different, so a block read from a shifted
    // offset doesn't match.
    for (size_t i = 0; i < f.block.size(); ++i) f.block[i] = static_cast<uint8_t>(i * 37 + 11);
    if (kern == 4) {
        // The value wraps at a byte, so glyph 255 gets 0 and glyph 256 gets 1.
        for (int i = 0; i < count; ++i) f.table.push_back(static_cast<uint8_t>(i + 1));
    }
    f.color_offset = 40;
    for (int i = 0; i < colors; ++i) {
        // The components stay within 0 to 63 and follow different rules, so swapped colors show:
        // entry 1 is 1, 5, 62.
        f.palette.push_back({static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * 5) % 64),
                             static_cast<uint8_t>(63 - i % 64)});
    }
    return f;
}

kvx_font_state kvx_state_of(const Lettra& font) {
    const KVX_Font& f = font.font;
    // The values are listed in the order of the struct's fields, with the three vectors left empty
    // until their pointers are checked.
    kvx_font_state s{f.h, f.k.kern, f.palette.color_num, f.palette.color_offset, f.k.kern_string, f.character,
                     f.palette.color, {}, {}, {}, font.transparent, font.video_buffer};
    // The pointer decides, not the count: after Delete the header still gives a glyph count while
    // the blocks are gone.
    if (f.k.kern_string != nullptr) s.table.assign(f.k.kern_string, f.k.kern_string + f.h.character_num);
    if (f.character != nullptr) s.block.assign(f.character, f.character + kvx_glyph_block_bytes(f.h));
    if (f.palette.color != nullptr) {
        const auto* p = reinterpret_cast<const uint8_t*>(f.palette.color);
        // Reads the entries as raw bytes, three for each. kvx_holds_font builds its expected bytes
        // in the order red, green, blue, so this relies on that layout.
        s.palette.assign(p, p + 3 * f.palette.color_num);
    }
    return s;
}

::testing::AssertionResult kvx_same_state(const kvx_font_state& a, const kvx_font_state& b) {
    if (a.h.version != b.h.version || a.h.height != b.h.height || a.h.width != b.h.width ||
        a.h.bits_per_pixel != b.h.bits_per_pixel || a.h.character_num != b.h.character_num ||
        a.h.clear_pixel != b.h.clear_pixel) {
        return ::testing::AssertionFailure() << "header changed";
    }
    if (a.kern != b.kern || a.color_num != b.color_num || a.color_offset != b.color_offset) {
        return ::testing::AssertionFailure() << "kern or palette fields changed";
    }
    // Catches an object whose blocks were replaced by others at new addresses, even if the bytes
    // are equal.
    if (a.kern_string != b.kern_string || a.character != b.character || a.color != b.color) {
        return ::testing::AssertionFailure() << "a block pointer changed";
    }
    if (a.table != b.table || a.block != b.block || a.palette != b.palette) {
        return ::testing::AssertionFailure() << "block contents changed";
    }
    if (a.transparent != b.transparent || a.video_buffer != b.video_buffer) {
        return ::testing::AssertionFailure() << "settings changed";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult kvx_holds_font(const Lettra& font, const kvx_test_font& f) {
    const kvx_font_state s = kvx_state_of(font);
    const KVX_Font_Header& h = s.h;
    if (h.version != f.h.version || h.height != f.h.height || h.width != f.h.width ||
        h.bits_per_pixel != f.h.bits_per_pixel || h.character_num != f.h.character_num ||
        h.clear_pixel != f.h.clear_pixel) {
        return ::testing::AssertionFailure() << "header differs";
    }
    if (s.kern != f.kern) return ::testing::AssertionFailure() << "kern " << int(s.kern) << " not " << int(f.kern);
    // The table counts only with kern 4; for other values the object must hold none, and its
    // pointer must be null as well.
    const std::vector<uint8_t> table = f.kern == 4 ? f.table : std::vector<uint8_t>{};
    if (s.table != table) return ::testing::AssertionFailure() << "advance table differs";
    if (f.kern != 4 && s.kern_string != nullptr) return ::testing::AssertionFailure() << "kern_string without kern 4";
    if (s.block != f.block) return ::testing::AssertionFailure() << "glyph block differs";
    if (s.color_num != f.palette.size() || s.color_offset != f.color_offset) {
        return ::testing::AssertionFailure() << "palette fields differ";
    }
    std::vector<uint8_t> pal;
    for (const RGB_color_typ& c : f.palette) pal.insert(pal.end(), {c.red, c.green, c.blue});
    if (s.palette != pal) return ::testing::AssertionFailure() << "palette differs";
    return ::testing::AssertionSuccess();
}
