#include "pc_rom_font.h"

namespace {

// Each glyph as eight rows of eight pixels, '#' ink and '.' background, the
// leftmost character the leftmost pixel (bit 80h).
struct pc_glyph_rows {
    const char* row[8];
};

constexpr pc_glyph_rows pc_rom_glyphs[pc_rom_font_glyphs] = {
#include "pc_rom_font_glyphs.inc"
};

constexpr uint8_t pack_row(const char* row) {
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
        if (row[x] != '#' && row[x] != '.') throw "glyph rows hold only '#' and '.'";
        if (row[x] == '#') bits |= static_cast<uint8_t>(0x80 >> x);
    }
    if (row[8] != '\0') throw "glyph rows are 8 pixels wide";
    return bits;
}

constexpr pc_rom_font_table pack_glyphs() {
    pc_rom_font_table table{};
    for (int g = 0; g < pc_rom_font_glyphs; ++g) {
        for (int r = 0; r < 8; ++r) table.bytes[g * 8 + r] = pack_row(pc_rom_glyphs[g].row[r]);
    }
    return table;
}

}  // namespace

constinit const pc_rom_font_table pc_rom_font_packed = pack_glyphs();
