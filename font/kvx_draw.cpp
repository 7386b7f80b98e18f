// Drawing with a Lettra font: one glyph (Putch), the reach of a glyph's ink
// (get_width) and a string on one row (Putstr), straight into the 320x200
// target, which is never read.
//
// The target index of pixel (col, row) of a box at (x, y) is
// (y + row) * 320 + x + col: nothing is clipped at the left or right edge,
// so a box that crosses x = 319 goes on at x = 0 one row lower. Pixels whose
// index falls outside the frame are skipped: the rows wholly outside are
// cut off by arithmetic, the one row that crosses the frame's first byte and
// the one that crosses its last are drawn pixel by pixel, and every row
// between goes through one of four loops with no test of position.
//
// The loops read a row up to 64 pixels at a time as a mask of its ink, the
// first pixel in the top bit, and write each run of ink with a few stores
// whatever its length. These loops keep their own packing arithmetic (the
// rule is kvx_pixel_get's) for speed; the tests hold them against a plain
// reference drawer.
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "KVX_USE.h"
#include "kvx_record.h"
#include "pc_video.h"

namespace {

constexpr uint64_t ones8 = 0x0101010101010101ull;

// Whether glyph c of the font can be walked: a block, a code that has a
// glyph, a depth that is drawn.
bool walkable(const KVX_Font& f, int c) {
    return f.character != nullptr && c >= 0 && c < f.h.character_num &&
           (f.h.bits_per_pixel == 1 || f.h.bits_per_pixel == 8);
}

// The glyph block as the loops read it: pixel p of the block (glyph c's
// first is c * height * width) is bit p of a 1-bit block, byte p of an
// 8-bit one. `end` is one past the block's last byte: no read goes there.
struct glyph_bits {
    const uint8_t* block;
    const uint8_t* end;
};

// The n (1-64) pixels from pixel p on as the top n bits of a word, the
// first pixel in bit 63, the bits below them 0: a mask of the ink.
uint64_t top_bits(int n) { return ~uint64_t{0} << (64 - n); }

inline uint64_t big_endian_64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// 1 bit: 64 pixels from pixel p on. Aligned: p is a multiple of 8 (rows of
// whole bytes), so no shift. Near the block's end the bytes that are there
// are gathered one by one.
template <bool Aligned>
inline uint64_t ink_1bit(const glyph_bits& g, uint64_t p, int n) {
    const uint8_t* at = g.block + (p >> 3);
    const unsigned shift = static_cast<unsigned>(p & 7);
    uint64_t v;
    if (at + (Aligned ? 8 : 9) <= g.end) {
        v = big_endian_64(at);
        if (!Aligned) v = (v << shift) | (at[8] >> (8 - shift));
    } else {
        v = 0;
        for (int k = 0; k < 8 && at + k < g.end; ++k) v |= uint64_t{at[k]} << (56 - 8 * k);
        v <<= shift;
        if (shift != 0 && at + 8 < g.end) v |= at[8] >> (8 - shift);
    }
    return v & top_bits(n);
}

// Which of eight bytes differ from the clear one (whose copy is in every
// byte of clear8), byte k (the k-th in memory) under 80h >> k. Bit 7 of each
// byte of `high` says whether the byte is non-zero (the low seven bits plus
// 7Fh carry into it, and nothing carries further); the product moves bit 7
// of byte k to bit 63 - k, and as no two partial products share a bit below
// the top byte, nothing carries into it.
inline unsigned ink_of_8(uint64_t v, uint64_t clear8) {
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full, high = 0x8080808080808080ull;
    const uint64_t x = v ^ clear8;
    const uint64_t set = (((x & low7) + low7) | x) & high;
    return static_cast<unsigned>(((set >> 7) * 0x8040201008040201ull) >> 56);
}

// 8 bits: the ink of the n (1-64) pixels from byte p on.
inline uint64_t ink_8bit(const glyph_bits& g, uint64_t p, int n, uint64_t clear8) {
    const uint8_t* src = g.block + p;
    uint64_t mask = 0;
    for (int k = 0; k < n; k += 8) {
        uint64_t v;
        if (src + k + 8 <= g.end) {
            std::memcpy(&v, src + k, 8);
        } else {
            v = clear8;
            std::memcpy(&v, src + k, static_cast<size_t>(g.end - (src + k)));
        }
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        mask |= uint64_t{ink_of_8(v, clear8)} << (56 - k);
    }
    return mask & top_bits(n);
}

// dst[0 .. len - 1] from one value in every byte (Copy false: value8) or
// from src (Copy true), len >= 1, in at most two stores for a run of up
// to 16 and 8 bytes a step beyond, the last step overlapping the one before
// it. Overlapped bytes are written twice with the same value.
template <bool Copy>
inline void put_run(uint8_t* dst, const uint8_t* src, int len, uint64_t value8) {
    const auto put = [&](int at, int size) {
        if (Copy) {
            std::memcpy(dst + at, src + at, static_cast<size_t>(size));
        } else {
            std::memcpy(dst + at, &value8, static_cast<size_t>(size));
        }
    };
    if (len >= 8) {
        for (int at = 0; at + 8 < len; at += 8) put(at, 8);
        put(len - 8, 8);
    } else if (len >= 4) {
        put(0, 4);
        put(len - 4, 4);
    } else if (len >= 2) {
        put(0, 2);
        put(len - 2, 2);
    } else {
        put(0, 1);
    }
}

// Each run of set bits of `mask` (bit 63 column 0): fn(column, length).
template <typename Fn>
inline void for_each_run(uint64_t mask, Fn fn) {
    while (mask != 0) {
        const int start = std::countl_zero(mask);
        const int len = std::countl_one(mask << start);
        fn(start, len);
        const int past = start + len;
        mask = past < 64 ? mask & (~uint64_t{0} >> past) : 0;
    }
}

// Eight pixels' bits spread to eight bytes, the first pixel in the lowest
// byte (the first in memory): FFh where the bit is set, 00h where it is clear.
constexpr auto spread = [] {
    struct table {
        uint64_t ink[256];
    } t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned k = 0; k < 8; ++k)
            if (b & (0x80u >> k)) t.ink[b] |= uint64_t{0xFF} << (8 * k);
    return t;
}();

// The rows of a glyph that lie wholly inside the target: `rows` rows of w
// pixels, the first from pixel p of the block to dst, the next 320 bytes on.
struct row_band {
    uint8_t* dst;
    glyph_bits g;
    uint64_t p;
    int rows, w;
};

// Opaque 1-bit rows: eight pixels to one store of fg where the bits are set
// and bg where they are clear; a row's last n < 8 in stores of 4, 2 and 1.
template <bool Aligned>
void spread_rows(const row_band& b, uint8_t fg, uint8_t bg) {
    const uint64_t fg8 = fg * ones8, bg8 = bg * ones8;
    uint8_t* dst = b.dst;
    uint64_t p = b.p;
    for (int row = 0; row < b.rows; ++row, dst += PC_SCREEN_W) {
        for (int col = 0; col < b.w; col += 64) {
            const int n = b.w - col < 64 ? b.w - col : 64;
            uint64_t bits = ink_1bit<Aligned>(b.g, p, n);
            p += static_cast<uint64_t>(n);
            uint8_t* to = dst + col;
            int k = 0;
            for (; k + 8 <= n; k += 8, bits <<= 8) {
                const uint64_t ink = spread.ink[bits >> 56];
                const uint64_t pixels = (ink & fg8) | (~ink & bg8);
                std::memcpy(to + k, &pixels, 8);
            }
            if (k < n) {
                uint64_t pixels = (spread.ink[bits >> 56] & fg8) | (~spread.ink[bits >> 56] & bg8);
                if (n - k >= 4) {
                    std::memcpy(to + k, &pixels, 4);
                    k += 4;
                    pixels >>= 32;
                }
                if (n - k >= 2) {
                    std::memcpy(to + k, &pixels, 2);
                    k += 2;
                    pixels >>= 16;
                }
                if (n - k >= 1) to[k] = static_cast<uint8_t>(pixels);
            }
        }
    }
}

// Opaque 8-bit rows: each row one copy.
void copy_rows(const row_band& b) {
    const uint8_t* src = b.g.block + b.p;
    uint8_t* dst = b.dst;
    for (int row = 0; row < b.rows; ++row, dst += PC_SCREEN_W, src += b.w) put_run<true>(dst, src, b.w, 0);
}

// Transparent rows: each run of ink one fill of fg (1 bit) or one copy of
// the glyph's bytes (8 bits).
template <int Bits, bool Aligned>
void ink_runs(const row_band& b, uint8_t fg, uint8_t clear) {
    const uint64_t fg8 = fg * ones8, clear8 = clear * ones8;
    uint8_t* dst = b.dst;
    uint64_t p = b.p;
    for (int row = 0; row < b.rows; ++row, dst += PC_SCREEN_W) {
        for (int col = 0; col < b.w; col += 64) {
            const int n = b.w - col < 64 ? b.w - col : 64;
            const uint64_t ink = Bits == 1 ? ink_1bit<Aligned>(b.g, p, n) : ink_8bit(b.g, p, n, clear8);
            uint8_t* to = dst + col;
            const uint8_t* src = Bits == 8 ? b.g.block + p : nullptr;
            for_each_run(ink, [&](int start, int len) { put_run<Bits == 8>(to + start, src + start, len, fg8); });
            p += static_cast<uint64_t>(n);
        }
    }
}

// A row that crosses the frame's first or last byte, pixel by pixel.
void edge_row(const KVX_Font& f, uint8_t* target, bool transparent, int64_t start, int c, int row, uint8_t fg,
              uint8_t bg) {
    for (int col = 0; col < f.h.width; ++col) {
        const int64_t at = start + col;
        if (at < 0 || at >= PC_FRAME_BYTES) continue;
        const uint8_t v = kvx_pixel_get(f, c, col, row);
        const bool ink = f.h.bits_per_pixel == 1 ? v != 0 : v != f.h.clear_pixel;
        if (ink || !transparent) target[at] = f.h.bits_per_pixel == 8 ? v : ink ? fg : bg;
    }
}

int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Putch with coordinates that may lie beyond 16 bits (Putstr's running x).
// This is the one place that chooses how a glyph is drawn:
//
//   rows wholly outside the frame          not walked (cut off by arithmetic)
//   the row across index 0 or 63999        edge_row: pixel by pixel
//   every other row, by depth and setting:
//     1 bit, opaque                        spread_rows: 8 pixels a store
//     1 bit, transparent                   ink_runs<1>: a fill of fg per run of ink
//     8 bits, opaque                       copy_rows: a copy per row
//     8 bits, transparent                  ink_runs<8>: a copy per run of ink
//
// 1-bit rows of whole bytes (width a multiple of 8) are read without shifts.
void draw_glyph(const KVX_Font& f, uint8_t* target, int16_t transparent, int64_t x, int64_t y, int c,
                uint16_t color) {
    if (target == nullptr || !walkable(f, c)) return;
    const int h = f.h.height, w = f.h.width;
    if (h == 0 || w == 0) return;
    const int64_t base = y * PC_SCREEN_W + x;
    // Rows first..end-1 lie wholly inside: start >= 0, start + w <= 64000.
    int64_t first = 0, end = h;
    if (base < 0 || base + int64_t{h - 1} * PC_SCREEN_W + w > PC_FRAME_BYTES) {
        if (base + int64_t{h - 1} * PC_SCREEN_W + w <= 0 || base >= PC_FRAME_BYTES) return;  // nothing lands
        first = base >= 0 ? 0 : -floor_div(base, PC_SCREEN_W);
        end = floor_div(PC_FRAME_BYTES - w - base, PC_SCREEN_W) + 1;
        first = first < h ? first : h;
        end = end < first ? first : end < h ? end : h;
    }
    const uint8_t fg = static_cast<uint8_t>(color & 0xFF), bg = static_cast<uint8_t>(color >> 8);
    for (int64_t row : {first - 1, end}) {
        if (row >= 0 && row < h)
            edge_row(f, target, transparent != 0, base + row * PC_SCREEN_W, c, static_cast<int>(row), fg, bg);
    }
    if (first == end) return;
    // c * h * w < 2^31 for every code below character_num (the size rule).
    const row_band b = {target + base + first * PC_SCREEN_W,
                        {f.character, f.character + kvx_glyph_block_bytes(f.h)},
                        (uint64_t(c) * h + uint64_t(first)) * uint64_t(w), static_cast<int>(end - first), w};
    const bool aligned = w % 8 == 0;
    if (f.h.bits_per_pixel == 1) {
        if (transparent == 0) {
            aligned ? spread_rows<true>(b, fg, bg) : spread_rows<false>(b, fg, bg);
        } else {
            aligned ? ink_runs<1, true>(b, fg, 0) : ink_runs<1, false>(b, fg, 0);
        }
    } else if (transparent == 0) {
        copy_rows(b);
    } else {
        ink_runs<8, false>(b, 0, f.h.clear_pixel);
    }
}

}  // namespace

void Lettra::Putch(int16_t x, int16_t y, int16_t c, uint16_t color) {
    draw_glyph(font, video_buffer, transparent, x, y, c, color);
}

int16_t Lettra::get_width(int16_t c) {
    const int h = font.h.height, w = font.h.width;
    int widest = -1;  // no ink seen
    if (walkable(font, c) && w > 0) {
        // Each row up to 64 pixels at a time: the lowest set bit of a step's
        // mask is its rightmost ink.
        const glyph_bits g = {font.character, font.character + kvx_glyph_block_bytes(font.h)};
        const uint64_t clear8 = font.h.clear_pixel * ones8;
        uint64_t p = uint64_t(c) * h * w;
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; col += 64) {
                const int n = w - col < 64 ? w - col : 64;
                const uint64_t ink = font.h.bits_per_pixel == 1 ? ink_1bit<false>(g, p, n) : ink_8bit(g, p, n, clear8);
                p += static_cast<uint64_t>(n);
                if (ink != 0 && col + 63 - std::countr_zero(ink) > widest) widest = col + 63 - std::countr_zero(ink);
            }
        }
    }
    // A blank glyph, a code without a glyph or a depth that is not drawn.
    return static_cast<int16_t>(widest >= 0 ? widest + 1 : w / 2 + 1);
}

void Lettra::Putstr(int16_t x, int16_t y, const uint8_t* str, uint16_t color) {
    if (str == nullptr || font.character == nullptr) return;  // no font: nothing drawn
    const uint8_t kern = font.k.kern;
    int64_t advance = kern == Monospaced ? font.h.width + 1 : kern == Mono_Script ? font.h.width : 0;
    int64_t total_offset = 0;
    for (const uint8_t* p = str; *p != 0; ++p) {
        const int code = *p;
        switch (kern) {
            case Script:
                advance = get_width(static_cast<int16_t>(code));
                break;
            case Normal_Space:
                advance = get_width(static_cast<int16_t>(code)) + 1;
                break;
            case Font_Defined_Space:
                // A code past the table has no entry: it does not move the pen.
                advance = code < font.h.character_num && font.k.kern_string != nullptr
                              ? font.k.kern_string[code]
                              : 0;
                break;
            default:
                break;
        }
        draw_glyph(font, video_buffer, transparent, x + total_offset, y, code, color);
        total_offset += advance;
    }
}
