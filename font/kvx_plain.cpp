// The plain drawing rule: Putch, get_width and Putstr as the font's packing
// reads, one pixel a step, nothing kept between calls. The glyph is walked
// with a running byte position and bit mask (a 1-bit font) or byte position
// (an 8-bit font), each pixel one store into the target, which is never
// read. Drawing takes this way when kvx_drawing_use(kvx_drawing::plain)
// asks for it, and the tests hold every fast loop and both caches
// (kvx_draw.cpp) against it.
//
// The choices this code shares with the fast loops: a pixel whose index
// falls outside the 64000-byte target is skipped (nothing is clipped at the
// left and right edges: the index runs on linearly), a code without a
// glyph, a depth other than 1 and 8 or a font without a block draws
// nothing, and Putstr's pen runs on in 64 bits.
#include "kvx_plain.h"

#include "pc_video.h"

namespace {

// Whether glyph c of the font can be walked: a block, a code that has a
// glyph, a depth that is drawn.
bool plain_walkable(const KVX_Font& f, int c) {
    return f.character != nullptr && c >= 0 && c < f.h.character_num &&
           (f.h.bits_per_pixel == 1 || f.h.bits_per_pixel == 8);
}

// Every pixel of glyph c in the order of the rule: fn(col, row, ink, value)
// with the 8-bit value (8 bits) or 1 (1 bit, ink) / 0.
template <typename Fn>
void walk(const KVX_Font& f, int c, Fn fn) {
    const int h = f.h.height, w = f.h.width;
    // The glyph's first bit: c * h * w * b, less than 2^31 for every code
    // below character_num (the size rule).
    const uint64_t first = uint64_t(c) * uint64_t(h) * uint64_t(w) * f.h.bits_per_pixel;
    const uint64_t c_offset = first >> 3;  // the first byte read
    const uint8_t* at = f.character + c_offset;
    if (f.h.bits_per_pixel == 8) {
        const uint8_t clear = f.h.clear_pixel;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col, ++at) fn(col, row, *at != clear, *at);
        return;
    }
    unsigned bit_mask = 0x80u >> (first & 7);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const bool ink = (*at & bit_mask) != 0;
            fn(col, row, ink, uint8_t{ink});
            // The bits run on from row to row; after the mask 01h the next byte.
            bit_mask >>= 1;
            if (bit_mask == 0) {
                bit_mask = 0x80;
                ++at;
            }
        }
    }
}

}  // namespace

void kvx_plain_putch(const KVX_Font& f, uint8_t* target, bool transparent, int64_t x, int64_t y, int c,
                     uint16_t color) {
    if (target == nullptr || !plain_walkable(f, c)) return;
    const uint8_t fg = static_cast<uint8_t>(color & 0xFF), bg = static_cast<uint8_t>(color >> 8);
    const bool eight = f.h.bits_per_pixel == 8;
    const int64_t origin = y * pc_screen_w + x;
    walk(f, c, [&](int col, int row, bool ink, uint8_t value) {
        if (!ink && transparent) return;
        const int64_t at = origin + int64_t{row} * pc_screen_w + col;
        if (at < 0 || at >= pc_frame_bytes) return;
        target[at] = eight ? value : ink ? fg : bg;
    });
}

int kvx_plain_width(const KVX_Font& f, int c) {
    int widest = -1;  // no ink seen
    if (plain_walkable(f, c)) {
        walk(f, c, [&](int col, int, bool ink, uint8_t) {
            if (ink && col > widest) widest = col;
        });
    }
    // A blank glyph, a code without a glyph or a depth that is not drawn.
    return widest >= 0 ? widest + 1 : f.h.width / 2 + 1;
}

void kvx_plain_putstr(const KVX_Font& f, uint8_t* target, bool transparent, int64_t x, int64_t y,
                      const uint8_t* str, uint16_t color) {
    if (str == nullptr || f.character == nullptr) return;
    const uint8_t kern = f.k.kern;
    int64_t advance = kern == Monospaced ? f.h.width + 1 : kern == Mono_Script ? f.h.width : 0;
    int64_t total_offset = 0;
    for (const uint8_t* p = str; *p != 0; ++p) {
        const int code = *p;
        switch (kern) {
            case Script:
                advance = kvx_plain_width(f, code);
                break;
            case Normal_Space:
                advance = kvx_plain_width(f, code) + 1;
                break;
            case Font_Defined_Space:
                // A code past the table has no entry: it does not move the pen.
                advance = code < f.h.character_num && f.k.kern_string != nullptr ? f.k.kern_string[code] : 0;
                break;
            default:
                break;
        }
        kvx_plain_putch(f, target, transparent, x + total_offset, y, code, color);
        total_offset += advance;
    }
}
