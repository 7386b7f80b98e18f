// kvxicon: draws the editor's icon, the letter K of naples.kvx as the
// editor shows a glyph: its pixels magnified on a grid, ink in yellow on
// the editor's blue. The glyph is drawn by the font core into a frame and
// read back from there, so the icon is the shipped font's own letter.
//
// Usage: kvxicon NAPLES.kvx OUTPUT.png
#include <cstdint>
#include <cstdio>
#include <vector>

#include "KVX_USE.h"
#include "pc_png.h"

namespace {

constexpr int size = 48;   // the icon, square
constexpr int pitch = 4;   // a glyph pixel: 3x3 and a gap of 1
constexpr uint8_t ink = 15;

struct rgb {
    uint8_t r, g, b;
};
constexpr rgb backdrop{0, 0, 170}, cell{24, 24, 96}, lit{252, 252, 84};

void fill(pc_rgb_image* image, int x, int y, int w, int h, rgb c) {
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            uint8_t* p = &image->rgb[(size_t(row) * size + size_t(col)) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvxicon NAPLES.kvx OUTPUT.png\n");
        return 2;
    }
    Lettra font(argv[1]);
    if (font.font.character == nullptr) {
        std::fprintf(stderr, "kvxicon: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> frame(64000, 0);
    font.Redirect_Output(frame.data());
    font.Putch(0, 0, 'K', ink);

    // The cells the glyph's ink spans, with one cell around them.
    int left = 320, right = -1, top = 200, bottom = -1;
    for (int y = 0; y < font.font.h.height; ++y) {
        for (int x = 0; x < font.font.h.width; ++x) {
            if (frame[size_t(y) * 320 + size_t(x)] != ink) continue;
            left = x < left ? x : left;
            right = x > right ? x : right;
            top = y < top ? y : top;
            bottom = y > bottom ? y : bottom;
        }
    }
    if (right < 0) {
        std::fprintf(stderr, "kvxicon: the font's K has no ink\n");
        return 1;
    }
    --left, --top, ++right, ++bottom;
    const int cols = right - left + 1, rows = bottom - top + 1;
    if (cols * pitch > size || rows * pitch > size) {
        std::fprintf(stderr, "kvxicon: the font's K is too large for the icon\n");
        return 1;
    }
    pc_rgb_image image;
    image.width = size;
    image.height = size;
    image.rgb.assign(size_t(size) * size * 3, 0);
    fill(&image, 0, 0, size, size, backdrop);
    const int x0 = (size - cols * pitch + 1) / 2, y0 = (size - rows * pitch + 1) / 2;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int x = left + c, y = top + r;
            const bool on = x >= 0 && y >= 0 && frame[size_t(y) * 320 + size_t(x)] == ink;
            fill(&image, x0 + c * pitch, y0 + r * pitch, pitch - 1, pitch - 1, on ? lit : cell);
        }
    }
    if (!pc_png_write_rgb(argv[2], image)) {
        std::fprintf(stderr, "kvxicon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
