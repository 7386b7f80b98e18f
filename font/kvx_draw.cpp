// Drawing with a Lettra font: one glyph (Putch), the reach of a glyph's ink
// (get_width) and a string on one row (Putstr), straight into the 320x200
// target: each pixel written at most once and the target never read.
// Opaque rows go eight pixels to a store; a transparent glyph stores only
// its ink. Branches on single pixels are kept out of the inner loops, where
// the processor could not foretell them: a transparent glyph of the common
// shapes finds its ink 64 pixels at a time, so that its loops leave once
// per 64 pixels.
//
// The target index of pixel (col, row) of a box at (x, y) is
// (y + row) * 320 + x + col: nothing is clipped at the left or right edge,
// so a box that crosses x = 319 goes on at x = 0 one row lower. Pixels whose
// index falls outside 0..63999 are skipped. A box wholly inside takes the
// fast path with no test per pixel; a row of a box that sticks out is tested
// whole, and only a row that crosses the start or the end of the buffer is
// tested pixel by pixel.
#include "KVX_USE.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr int64_t FRAME_BYTES = 64000;
constexpr int64_t ROW_BYTES = 320;

// Where glyph c starts in its block: a running byte and, for 1-bit fonts, a
// bit mask (80h is the first pixel of a byte).
struct glyph_start {
    const uint8_t* byte;
    uint8_t mask;
};

// Whether glyph c of the font can be walked: a block, a code that has a
// glyph, a depth that is drawn.
bool walkable(const KVX_Font& f, int c) {
    return f.character != nullptr && c >= 0 && c < f.h.character_num &&
           (f.h.bits_per_pixel == 1 || f.h.bits_per_pixel == 8);
}

glyph_start start_of(const KVX_Font& f, int c) {
    // Inside the block for every code below character_num (the size rule).
    const int64_t bit = int64_t{c} * f.h.height * f.h.width * f.h.bits_per_pixel;
    const uint32_t c_offset = static_cast<uint32_t>(bit / 8);
    return {f.character + c_offset, static_cast<uint8_t>(0x80 >> (bit % 8))};
}

// A row of w pixels from index `start` lies wholly inside the target.
bool row_inside(int64_t start, int w) { return start >= 0 && start + w <= FRAME_BYTES; }

// A 1-bit glyph is walked eight pixels at a time: a running bit position
// picks the next n (1-8) pixels out of the block as the top n bits of a
// byte (the first pixel under 80h, the bits below the n pixels 0). The byte
// after is read only when one of the n pixels lies in it.
uint8_t next_bits(const uint8_t* block, uint64_t at, int n) {
    const uint8_t* p = block + (at >> 3);
    const unsigned shift = static_cast<unsigned>(at & 7);
    unsigned v = unsigned{p[0]} << 8;
    if (shift + unsigned(n) > 8) v |= p[1];
    return static_cast<uint8_t>(((v << shift) >> 8) & (0xFF00u >> n));
}

// Eight pixels' bits spread to eight bytes, the first pixel in the lowest
// byte (the first in memory): FFh where the bit is set, 00h where it is clear.
constexpr auto SPREAD = [] {
    struct table {
        uint64_t ink[256];
    } t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned k = 0; k < 8; ++k)
            if (b & (0x80u >> k)) t.ink[b] |= uint64_t{0xFF} << (8 * k);
    return t;
}();

// The bit of the block at bit position `at` (80h the first pixel of a byte).
bool bit_set(const uint8_t* block, uint64_t at) { return (block[at >> 3] & (0x80u >> (at & 7))) != 0; }

// The ink of eight pixels of an 8-bit glyph (a byte, pixel k under
// 01h << k): how many, and their columns from the left. Storing only the ink
// then takes one jump on the count and a store for each column, with no test
// per pixel.
constexpr auto INK = [] {
    struct table {
        uint8_t count[256];
        uint8_t column[256][8];
    } t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned k = 0; k < 8; ++k)
            if (b & (0x01u << k)) t.column[b][t.count[b]++] = static_cast<uint8_t>(k);
    return t;
}();

// dst[k] = src[k] for the columns k of the set bits of `ink` (column k under
// 01h << k). The stores fall through from the last column down; eight set
// bits are one copy.
inline void put_ink(uint8_t* dst, const uint8_t* src, unsigned ink) {
    const uint8_t* at = INK.column[ink];
    switch (INK.count[ink]) {
        case 8:
            std::memcpy(dst, src, 8);
            return;
        case 7: dst[at[6]] = src[at[6]]; [[fallthrough]];
        case 6: dst[at[5]] = src[at[5]]; [[fallthrough]];
        case 5: dst[at[4]] = src[at[4]]; [[fallthrough]];
        case 4: dst[at[3]] = src[at[3]]; [[fallthrough]];
        case 3: dst[at[2]] = src[at[2]]; [[fallthrough]];
        case 2: dst[at[1]] = src[at[1]]; [[fallthrough]];
        case 1: dst[at[0]] = src[at[0]]; [[fallthrough]];
        default: return;
    }
}

// Eight pixels of a 1-bit glyph (`bits`, the first under 80h) into dst[0 ..
// n - 1]: opaque, all n in one spread; transparent, only the ink, one store
// for each set bit, lowest first.
template <bool Opaque>
void put_bits(uint8_t* dst, uint8_t bits, int n, uint64_t fg8, uint64_t bg8) {
    if (Opaque) {
        const uint64_t ink = SPREAD.ink[bits];
        const uint64_t pixels = (ink & fg8) | (~ink & bg8);
        if (n == 8) {
            std::memcpy(dst, &pixels, 8);
        } else {
            for (int k = 0; k < n; ++k) dst[k] = static_cast<uint8_t>(pixels >> (8 * k));
        }
    } else {
        const uint8_t fg = static_cast<uint8_t>(fg8);
        for (unsigned b = bits; b != 0; b &= b - 1) dst[7 - std::countr_zero(b)] = fg;
    }
}

template <bool Opaque>
void draw_1bit(uint8_t* target, int64_t base, int h, int w, glyph_start g, uint8_t fg, uint8_t bg,
               bool box_inside) {
    const uint8_t* block = g.byte;
    uint64_t at = static_cast<uint64_t>(std::countl_zero(g.mask));  // 80h: 0
    const uint64_t fg8 = fg * 0x0101010101010101ull, bg8 = bg * 0x0101010101010101ull;
    // A glyph that starts on a byte and whose rows are whole bytes (8, 16,
    // 24 ... wide) has every eight pixels in one byte of the block.
    const bool whole_bytes = at == 0 && w % 8 == 0;
    if (box_inside && whole_bytes) {  // the common case, with nothing to test
        const uint8_t* src = block;
        uint8_t* dst = target + base;
        for (int row = 0; row < h; ++row, dst += ROW_BYTES)
            for (int col = 0; col < w; col += 8) put_bits<Opaque>(dst + col, *src++, 8, fg8, bg8);
        return;
    }
    for (int row = 0; row < h; ++row) {
        const int64_t start = base + int64_t{row} * ROW_BYTES;
        if (box_inside || row_inside(start, w)) {
            uint8_t* dst = target + start;
            if (whole_bytes) {
                const uint8_t* src = block + (at >> 3);
                for (int col = 0; col < w; col += 8) put_bits<Opaque>(dst + col, *src++, 8, fg8, bg8);
                at += static_cast<uint64_t>(w);
                continue;
            }
            for (int col = 0; col < w; col += 8) {
                const int n = w - col < 8 ? w - col : 8;
                put_bits<Opaque>(dst + col, next_bits(block, at, n), n, fg8, bg8);
                at += static_cast<uint64_t>(n);
            }
        } else {
            for (int col = 0; col < w; ++col, ++at) {
                const int64_t to = start + col;
                if (to >= 0 && to < FRAME_BYTES) {
                    if (bit_set(block, at)) {
                        target[to] = fg;
                    } else if (Opaque) {
                        target[to] = bg;
                    }
                }
            }
        }
    }
}

// Which of eight bytes of an 8-bit glyph are ink (differ from clear_pixel,
// whose copy is in every byte of clear8), byte k (the k-th in memory) under
// 01h << k. Bit 7 of each byte of `high` says whether the byte is non-zero
// (the low seven bits plus 7Fh carry into it, and nothing carries further);
// the product moves byte k's bit 7 to bit 56 + k, and as no two partial
// products share a bit, nothing carries into the top byte.
inline unsigned ink_of(uint64_t v, uint64_t clear8) {
    constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full, HIGH = 0x8080808080808080ull;
    const uint64_t x = v ^ clear8;  // 0 in the clear bytes
    const uint64_t high = (((x & LOW7) + LOW7) | x) & HIGH;
    return static_cast<unsigned>((high * 0x0002040810204081ull) >> 56);
}

// Eight bytes of an 8-bit glyph at a time: opaque, one 8-byte copy;
// transparent, the bytes that differ from clear_pixel found together, then
// all eight in one copy when none is clear, else one store for each.
template <bool Opaque>
void draw_8bit(uint8_t* target, int64_t base, int h, int w, const uint8_t* src, uint8_t clear,
               bool box_inside) {
    const uint64_t clear8 = clear * 0x0101010101010101ull;
    if (Opaque && box_inside) {  // the common case: rows copied eight bytes a step
        uint8_t* dst = target + base;
        for (int row = 0; row < h; ++row, src += w, dst += ROW_BYTES) {
            int col = 0;
            for (; col + 8 <= w; col += 8) std::memcpy(dst + col, src + col, 8);
            for (; col < w; ++col) dst[col] = src[col];
        }
        return;
    }
    for (int row = 0; row < h; ++row, src += w) {
        const int64_t start = base + int64_t{row} * ROW_BYTES;
        if (box_inside || row_inside(start, w)) {
            uint8_t* dst = target + start;
            int col = 0;
            for (; col + 8 <= w; col += 8) {
                if (Opaque) {
                    std::memcpy(dst + col, src + col, 8);
                    continue;
                }
                uint64_t v;
                std::memcpy(&v, src + col, 8);
                put_ink(dst + col, src + col, ink_of(v, clear8));
            }
            for (; col < w; ++col) {
                const uint8_t v = src[col];
                if (Opaque || v != clear) dst[col] = v;
            }
        } else {
            for (int col = 0; col < w; ++col) {
                const int64_t at = start + col;
                const uint8_t v = src[col];
                if (at >= 0 && at < FRAME_BYTES && (Opaque || v != clear)) target[at] = v;
            }
        }
    }
}

// Bit k of eight 8-pixel rows held in a 64-bit word (row r in its byte r,
// the first pixel under 80h): its place in the target from the first pixel.
constexpr auto ROWS_8 = [] {
    struct table {
        uint16_t offset[64];
    } t{};
    for (unsigned k = 0; k < 64; ++k) t.offset[k] = static_cast<uint16_t>((k / 8) * ROW_BYTES + 7 - k % 8);
    return t;
}();

// Bit k of 64 pixels of one row held the same way: its column.
constexpr auto ROW_64 = [] {
    struct table {
        uint8_t column[64];
    } t{};
    for (unsigned k = 0; k < 64; ++k) t.column[k] = static_cast<uint8_t>(k - k % 8 + 7 - k % 8);
    return t;
}();

// Bytes loaded into a 64-bit word in memory order: the first in bits 0-7.
inline uint64_t little_endian(uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Glyphs wholly inside the target whose rows are whole bytes (w a multiple
// of 8, so that every glyph starts on a byte too), walked with no test of
// position. Transparent: one jump on the ink count of each eight pixels.
// Eight rows of an 8-wide glyph as one 64-bit word (row r in its byte r):
// the set bits found lowest first, each one store, so the loop leaves once
// per eight rows rather than once per row.
[[gnu::noinline]] void ink_rows_8wide(uint8_t* dst, const uint8_t* src, int h, uint8_t fg) {
    const uint16_t fg2 = static_cast<uint16_t>(fg * 0x0101u);
    for (; h > 0; h -= 8, src += 8, dst += 8 * ROW_BYTES) {
        uint64_t ink = 0;
        if (h >= 8) {
            std::memcpy(&ink, src, 8);
            ink = little_endian(ink);
        } else {
            for (int r = 0; r < h; ++r) ink |= uint64_t{src[r]} << (8 * r);
        }
        // Columns 2j and 2j + 1 both ink: one 2-byte store (bit 2m marks
        // the pair of bits 2m + 1 and 2m). The rest one byte each.
        uint64_t pairs = ink & (ink >> 1) & 0x5555555555555555ull;
        ink &= ~(pairs | pairs << 1);
        for (; pairs != 0; pairs &= pairs - 1)
            std::memcpy(dst + ROWS_8.offset[std::countr_zero(pairs) + 1], &fg2, 2);
        for (; ink != 0; ink &= ink - 1) dst[ROWS_8.offset[std::countr_zero(ink)]] = fg;
    }
}

// Wider glyphs row by row, up to 64 pixels a step.
[[gnu::noinline]] void ink_rows_1bit(uint8_t* dst, const uint8_t* src, int h, int w, uint8_t fg) {
    for (int row = 0; row < h; ++row, dst += ROW_BYTES) {
        for (int col = 0; col < w; col += 64) {
            const int bytes = w - col < 64 ? (w - col) / 8 : 8;
            uint64_t ink = 0;
            for (int k = 0; k < bytes; ++k) ink |= uint64_t{*src++} << (8 * k);
            for (; ink != 0; ink &= ink - 1) dst[col + ROW_64.column[std::countr_zero(ink)]] = fg;
        }
    }
}

// The eight bytes at src: the ink only; nothing to find when all are clear.
inline void put_ink_8bit(uint8_t* dst, const uint8_t* src, uint64_t clear8) {
    uint64_t v;
    std::memcpy(&v, src, 8);
    if (v != clear8) put_ink(dst, src, ink_of(v, clear8));
}

// 64 pixels of an 8-bit glyph W wide (rows of W from the left, one after
// another) whose ink flags are gathered with bit 8i + j for pixel 8j + i,
// byte i of the j-th eight: for each bit, the pixel's byte in the glyph and
// its place in the target from the first pixel.
template <int W>
constexpr auto CHUNK = [] {
    struct table {
        uint16_t to[64];
        uint8_t from[64];
    } t{};
    for (unsigned b = 0; b < 64; ++b) {
        const unsigned k = 8 * (b % 8) + b / 8;
        t.from[b] = static_cast<uint8_t>(k);
        t.to[b] = static_cast<uint16_t>((k / W) * ROW_BYTES + k % W);
    }
    return t;
}();

// An 8-bit glyph 8, 16, 32 or 64 wide, 64 pixels (8 to 1 rows) a step:
// bit 7 of each byte of the j-th eight says whether it is ink (as in
// ink_of), moved down by 7 - j, so all 64 flags land in one word without a
// collision. The ink is then found lowest bit first, runs that fill four or
// two aligned columns in one copy each, the rest a byte each. A last rows
// short of a step go eight bytes at a time.
template <int W>
[[gnu::noinline]] void ink_chunks_8bit(uint8_t* dst, const uint8_t* src, int h, uint64_t clear8) {
    constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full, HIGH = 0x8080808080808080ull;
    constexpr int ROWS = 64 / W;
    for (; h >= ROWS; h -= ROWS, src += 64, dst += ROWS * ROW_BYTES) {
        uint64_t ink = 0;
        for (int j = 0; j < 8; ++j) {
            uint64_t v;
            std::memcpy(&v, src + 8 * j, 8);
            v ^= clear8;
            ink |= ((((v & LOW7) + LOW7) | v) & HIGH) >> (7 - j);
        }
        // Bytes i and i + 1 of an eight (i even) are bits b and b + 8.
        const uint64_t pairs = ink & (ink >> 8) & 0x00FF00FF00FF00FFull;
        uint64_t quads = pairs & (pairs >> 16) & 0x000000FF000000FFull;
        uint64_t twos = pairs & ~(quads | quads << 16);
        ink &= ~(pairs | pairs << 8);
        for (; quads != 0; quads &= quads - 1) {
            const unsigned b = static_cast<unsigned>(std::countr_zero(quads));
            std::memcpy(dst + CHUNK<W>.to[b], src + CHUNK<W>.from[b], 4);
        }
        for (; twos != 0; twos &= twos - 1) {
            const unsigned b = static_cast<unsigned>(std::countr_zero(twos));
            std::memcpy(dst + CHUNK<W>.to[b], src + CHUNK<W>.from[b], 2);
        }
        for (; ink != 0; ink &= ink - 1) {
            const unsigned b = static_cast<unsigned>(std::countr_zero(ink));
            dst[CHUNK<W>.to[b]] = src[CHUNK<W>.from[b]];
        }
    }
    for (; h > 0; --h, dst += ROW_BYTES)
        for (int col = 0; col < W; col += 8, src += 8) put_ink_8bit(dst + col, src, clear8);
}

[[gnu::noinline]] void ink_rows_8bit(uint8_t* dst, const uint8_t* src, int h, int w, uint64_t clear8) {
    switch (w) {
        case 8: return ink_chunks_8bit<8>(dst, src, h, clear8);
        case 16: return ink_chunks_8bit<16>(dst, src, h, clear8);
        case 32: return ink_chunks_8bit<32>(dst, src, h, clear8);
        case 64: return ink_chunks_8bit<64>(dst, src, h, clear8);
        default: break;
    }
    for (int row = 0; row < h; ++row, dst += ROW_BYTES)
        for (int col = 0; col < w; col += 8, src += 8) put_ink_8bit(dst + col, src, clear8);
}

// Every other case: rows or pixels that may fall outside the target, rows
// that start inside a byte, opaque glyphs.
void draw_walked(const KVX_Font& f, uint8_t* target, int16_t transparent, int64_t base, int c,
                 uint16_t color) {
    const int h = f.h.height, w = f.h.width;
    if (h == 0 || w == 0) return;
    const int64_t last = base + int64_t{h - 1} * ROW_BYTES + (w - 1);
    if (last < 0 || base >= FRAME_BYTES) return;  // nothing of the box lands in the target
    const bool box_inside = base >= 0 && last < FRAME_BYTES;
    const glyph_start g = start_of(f, c);
    if (f.h.bits_per_pixel == 1) {
        const uint8_t fg = static_cast<uint8_t>(color & 0xFF);
        const uint8_t bg = static_cast<uint8_t>(color >> 8);
        if (transparent != 0) {
            draw_1bit<false>(target, base, h, w, g, fg, bg, box_inside);
        } else {
            draw_1bit<true>(target, base, h, w, g, fg, bg, box_inside);
        }
    } else if (transparent != 0) {
        draw_8bit<false>(target, base, h, w, g.byte, f.h.clear_pixel, box_inside);
    } else {
        draw_8bit<true>(target, base, h, w, g.byte, f.h.clear_pixel, box_inside);
    }
}

// Putch with coordinates that may lie beyond 16 bits (Putstr's running x).
// A glyph of whole-byte rows wholly inside the target goes straight to its
// loop; the checks of that test are all it costs.
inline void draw_glyph(const KVX_Font& f, uint8_t* target, int16_t transparent, int64_t x, int64_t y,
                       int c, uint16_t color) {
    if (target == nullptr || !walkable(f, c)) return;
    const int h = f.h.height, w = f.h.width;
    const int64_t base = y * ROW_BYTES + x;
    // base >= 0 and the end of the last row at most 64000 (with h 0 that
    // end lies before base, and no row is drawn).
    if (w % 8 == 0 && base >= 0 && base + int64_t{h - 1} * ROW_BYTES + w <= FRAME_BYTES) {
        // c * h * w < 2^31 for every code below character_num: the first
        // pixel's number, and its byte at either depth.
        if (transparent == 0) {
            if (f.h.bits_per_pixel == 8) {
                draw_8bit<true>(target, base, h, w, f.character + c * h * w, 0, true);
            } else {
                const glyph_start g = {f.character + c * h * (w / 8), 0x80};
                draw_1bit<true>(target, base, h, w, g, static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                                true);
            }
        } else if (f.h.bits_per_pixel == 8) {
            ink_rows_8bit(target + base, f.character + c * h * w, h, w, f.h.clear_pixel * 0x0101010101010101ull);
        } else if (w == 8) {
            ink_rows_8wide(target + base, f.character + c * h, h, static_cast<uint8_t>(color));
        } else {
            ink_rows_1bit(target + base, f.character + c * h * (w / 8), h, w, static_cast<uint8_t>(color));
        }
        return;
    }
    draw_walked(f, target, transparent, base, c, color);
}

}  // namespace

void Lettra::Putch(int16_t x, int16_t y, int16_t c, uint16_t color) {
    draw_glyph(font, video_buffer, transparent, x, y, c, color);
}

int16_t Lettra::get_width(int16_t c) {
    const int h = font.h.height, w = font.h.width;
    int widest = -1;  // no ink seen
    if (walkable(font, c)) {
        const glyph_start g = start_of(font, c);
        const uint8_t* src = g.byte;
        if (font.h.bits_per_pixel == 1 && w == 8) {
            // Every row is one byte of the block (the glyph starts on a
            // byte): their OR has a bit set in each column that holds ink.
            uint64_t any = 0;
            int row = 0;
            for (; row + 8 <= h; row += 8) {
                uint64_t v;
                std::memcpy(&v, src + row, 8);
                any |= v;
            }
            any |= any >> 32;
            any |= any >> 16;
            any |= any >> 8;
            unsigned bits = static_cast<unsigned>(any & 0xFF);
            for (; row < h; ++row) bits |= src[row];
            if (bits != 0) widest = 7 - std::countr_zero(bits);
        } else if (font.h.bits_per_pixel == 1) {
            // Eight pixels at a time: the lowest set bit of a step is its
            // rightmost ink.
            uint64_t at = static_cast<uint64_t>(std::countl_zero(g.mask));
            for (int row = 0; row < h; ++row) {
                for (int col = 0; col < w; col += 8) {
                    const int n = w - col < 8 ? w - col : 8;
                    const uint8_t bits = next_bits(src, at, n);
                    at += static_cast<uint64_t>(n);
                    const int last = bits != 0 ? col + 7 - std::countr_zero(bits) : -1;
                    widest = last > widest ? last : widest;
                }
            }
        } else {
            const uint8_t clear = font.h.clear_pixel;
            for (int row = 0; row < h; ++row) {
                for (int col = 0; col < w; ++col, ++src) {
                    if (*src != clear && col > widest) widest = col;
                }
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
