// pcxsheet: draws kvxfont.pcx, the editor's default picture to take glyphs
// from, out of the machine's ROM 8x8 set, and writes it as a 320x200 PCX
// file (8 bits, one plane, run-length encoded, 256-colour palette at the
// end). Every glyph sits in a cell of a grid of dark grey lines, so that the
// editor's capture box, whose outline lies one pixel around the glyph,
// covers the glyph exactly when its outline lies on the lines.
//
//   rows   0- 36  the 128 ROM glyphs, 8x8, white: 32 a row, pitch 9
//   rows  36- 63  codes 32-127 again, 8x8, each glyph row its own colour
//   rows  65-133  A-Z a-z 0-9 at 16x16, grey shaded: 18 a row, pitch 17
//   rows 136-186  24 digits and signs at 24x24, one hue each: 12 a row, pitch 25
//
// A cell of size S at pitch S + 1 whose grid starts at (gx, gy) holds glyph
// k of its section at (gx + (k % per_row) * pitch + 1, gy + (k / per_row) * pitch + 1).
//
// Usage: pcxsheet OUTPUT.pcx
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc_dac.h"
#include "pc_rom_font.h"
#include "pc_video.h"

namespace {

constexpr int w = pc_screen_w, h = pc_screen_h;
constexpr uint8_t grid = 8;  // dark grey

struct picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(w * h, 0);
    void plot(int x, int y, uint8_t c) {
        if (x >= 0 && x < w && y >= 0 && y < h) pixels[size_t(y) * w + x] = c;
    }
};

// The grid lines of a section: cols x rows cells of `size` pixels.
void draw_grid(picture& p, int gx, int gy, int size, int cols, int rows) {
    const int pitch = size + 1;
    for (int r = 0; r <= rows; ++r)
        for (int x = gx; x <= gx + cols * pitch; ++x) p.plot(x, gy + r * pitch, grid);
    for (int c = 0; c <= cols; ++c)
        for (int y = gy; y <= gy + rows * pitch; ++y) p.plot(gx + c * pitch, y, grid);
}

// Glyph `code` scaled by `scale`, its ink in colour_of(glyph row).
template <typename colour_fn>
void draw_glyph(picture& p, int x, int y, int code, int scale, colour_fn colour_of) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if ((pc_rom_font[code * 8 + r] >> (7 - c)) & 1)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        p.plot(x + c * scale + dx, y + r * scale + dy, colour_of(r * scale + dy));
}

// One section: the codes in `codes`, per_row to a row.
template <typename colour_fn>
void draw_section(picture& p, int gx, int gy, int scale, int per_row, const std::vector<int>& codes,
                  colour_fn colour_of) {
    const int size = 8 * scale, pitch = size + 1;
    const int rows = (int(codes.size()) + per_row - 1) / per_row;
    draw_grid(p, gx, gy, size, per_row, rows);
    for (size_t k = 0; k < codes.size(); ++k) {
        const int x = gx + int(k % per_row) * pitch + 1, y = gy + int(k / per_row) * pitch + 1;
        draw_glyph(p, x, y, codes[k], scale, [&](int row) { return colour_of(int(k), row); });
    }
}

picture draw_sheet() {
    picture p;
    std::vector<int> all, printable, letters, signs;
    for (int c = 0; c < 128; ++c) all.push_back(c);
    for (int c = 32; c < 128; ++c) printable.push_back(c);
    for (const char* s = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"; *s; ++s)
        letters.push_back(*s);
    for (const char* s = "0123456789+-*/=<>()?!#$%"; *s; ++s) signs.push_back(*s);

    draw_section(p, 0, 0, 1, 32, all, [](int, int) { return uint8_t(15); });
    // 32-55 is the palette's brightest block of hues: one per glyph row.
    draw_section(p, 0, 36, 1, 32, printable, [](int, int row) { return uint8_t(32 + row * 3); });
    // The grey ramp 16-31, light at the top.
    draw_section(p, 0, 65, 2, 18, letters, [](int, int row) { return uint8_t(31 - row / 2); });
    draw_section(p, 0, 136, 3, 12, signs, [](int k, int) { return uint8_t(32 + (k * 2) % 24); });
    return p;
}

// One row, run-length encoded: a run of 2-63 equal bytes, or any byte of
// C0h or more, is C0h + count and the byte; another byte stands for itself.
void encode_row(const uint8_t* row, std::vector<uint8_t>& out) {
    int x = 0;
    while (x < w) {
        int run = 1;
        while (x + run < w && run < 63 && row[x + run] == row[x]) ++run;
        if (run > 1 || row[x] >= 0xC0) out.push_back(uint8_t(0xC0 | run));
        out.push_back(row[x]);
        x += run;
    }
}

void put16(std::vector<uint8_t>& out, size_t at, int v) {
    out[at] = uint8_t(v & 0xFF);
    out[at + 1] = uint8_t((v >> 8) & 0xFF);
}

std::vector<uint8_t> encode_pcx(const picture& p) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version: with a 256-colour palette
    out[2] = 1;   // run-length encoded
    out[3] = 8;   // bits per pixel
    put16(out, 4, 0);
    put16(out, 6, 0);
    put16(out, 8, w - 1);
    put16(out, 10, h - 1);
    put16(out, 12, w);
    put16(out, 14, h);
    out[65] = 1;  // colour planes
    put16(out, 66, w);
    put16(out, 68, 1);  // palette type: colour
    for (int y = 0; y < h; ++y) encode_row(&p.pixels[size_t(y) * w], out);
    out.push_back(12);  // palette marker
    // 6-bit DAC levels spread over 0-255; a reader's shift right by 2 gives
    // the level back.
    for (int i = 0; i < 256; ++i) {
        const pc_dac_entry c = pc_dac_default(i);
        out.push_back(pc_dac_level_8(c.red));
        out.push_back(pc_dac_level_8(c.green));
        out.push_back(pc_dac_level_8(c.blue));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.pcx\n", argv[0]);
        return 2;
    }
    const std::vector<uint8_t> file = encode_pcx(draw_sheet());
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
