// Writes the 8-bit font the C source test compiles in: naples' glyphs in
// a ramp of palette colours (each row its own index, 0 clear), an advance
// table of ink width + 1 and a palette of 14 entries at 32.
#include <cstdio>
#include <vector>

#include "KVX_USE.h"
#include "kvx_record.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: csource_font_maker naples.kvx out.kvx\n");
        return 2;
    }
    Lettra naples(argv[1]);
    if (naples.font.character == nullptr || naples.font.h.bits_per_pixel != 1) return 1;
    const KVX_Font_Header& n = naples.font.h;
    KVX_Font f{};
    f.h = n;
    f.h.bits_per_pixel = 8;
    f.h.clear_pixel = 0;
    std::vector<uint8_t> block(size_t(kvx_glyph_block_bytes(f.h)), 0), table(size_t(n.character_num));
    for (int c = 0; c < n.character_num; ++c) {
        for (int row = 0; row < n.height; ++row) {
            for (int col = 0; col < n.width; ++col) {
                const size_t p = (size_t(c) * n.height + size_t(row)) * n.width + size_t(col);
                if (naples.font.character[p / 8] & (0x80 >> (p % 8))) block[p] = uint8_t(32 + row);
            }
        }
        table[size_t(c)] = uint8_t(naples.get_width(int16_t(c)) + 1);
    }
    std::vector<RGB_color_typ> palette;
    for (int i = 0; i < 14; ++i) palette.push_back({uint8_t(63 - 4 * i), uint8_t(4 * i), 40});
    f.k.kern = Font_Defined_Space;
    f.k.kern_string = table.data();
    f.character = block.data();
    f.palette = {uint8_t(palette.size()), 32, palette.data()};
    Lettra out(nullptr);
    out.Create(&f);
    return out.Save(argv[2]) == 1 ? 0 : 1;
}
