// Drawing with a Lettra font: one glyph (Putch), the reach of a glyph's ink
// (get_width) and a string on one row (Putstr), straight into the 320x200
// target, which is never read.
//
// The target index of pixel (col, row) of a box at (x, y) is
// (y + row) * 320 + x + col: nothing is clipped at the left or right edge,
// so a box that crosses x = 319 goes on at x = 0 one row lower. Pixels whose
// index falls outside the frame are skipped: the rows wholly outside are
// cut off by arithmetic, the one row that crosses the frame's first byte and
// the one that crosses its last are trimmed to the frame, and every row
// between goes through a loop with no test of position, chosen in
// glyph_drawer::clipped by the cache, depth, setting and width (the table
// there).
//
// A glyph drawn again with the bytes it had at its last draw replays the
// stores worked out for it then (kvx_glyph_cache.h): transparent ones as
// fills of 1, 2, 4, 8 and 16 bytes or copies of 1, 2, 4 and 8, opaque 1-bit
// rows that are not whole bytes (or are 16 wide) as masks. Every other glyph goes through the direct loops,
// which read the glyph eight pixels or more at a time: a 1-bit row of any
// width as masks of up to 56 pixels, the first pixel in the top bit; rows
// of whole bytes byte by byte; 8-bit rows eight bytes at a time. Opaque
// rows go eight or sixteen pixels to a store; transparent ones store only
// their ink, several pixels at once where the ink runs on. These loops keep
// their own packing arithmetic (the rule is kvx_pixel_get's) for speed; the
// tests hold them and the replays against a plain reference drawer.
//
// A whole line that Putstr draws again in a transparent 1-bit font, with
// the same glyphs and spacing, replays the fills worked out for the line
// from its glyphs' stores (kvx_line_cache.h): each size in one list, with
// no look-up a glyph.
//
// kvx_drawing_use (KVX_USE.h) picks, for a thread, all of this (cached),
// the direct loops alone (direct), or the plain rule of kvx_plain.cpp
// (plain), which the tests hold everything here against.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "KVX_USE.h"
#include "kvx_fills.h"
#include "kvx_glyph_cache.h"
#include "kvx_line_cache.h"
#include "kvx_plain.h"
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

// A step of a 1-bit row: up to 56 pixels as a mask of their ink, the first
// pixel in bit 63, the low 8 bits clear, so that a step is one 8-byte load
// whatever bit it starts at.
constexpr int step = 56;

uint64_t top_bits(int n) { return ~uint64_t{0} << (64 - n); }

inline uint64_t big_endian_64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

inline uint64_t little_endian_64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Which of the eight bytes at `from` differ from the clear one (whose copy
// is in every byte of clear8): bit 7 of byte k (the k-th in memory) set for
// each. The low seven bits plus 7Fh carry into bit 7 exactly when they are
// not all 0, and nothing carries further.
constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full, high7 = 0x8080808080808080ull;
inline uint64_t ink_bytes(const uint8_t* from, uint64_t clear8) {
    const uint64_t x = little_endian_64(from) ^ clear8;
    return (((x & low7) + low7) | x) & high7;
}

// 1 bit: the ink of the step of n pixels from bit q of src, under `mask`
// (the top n bits): one 8-byte load from q's byte.
inline uint64_t ink_of_step(const uint8_t* src, uint64_t q, uint64_t mask) {
    return (big_endian_64(src + (q >> 3)) << (q & 7)) & mask;
}

// dst[0 .. len - 1] from src, len >= 1, in at most two copies for up to 32
// bytes and 16 bytes a step beyond (one store where the machine has 16-byte
// registers), the last step overlapping the one before it (overlapped
// bytes are written twice with the same value).
inline void copy_run(uint8_t* dst, const uint8_t* src, int len) {
    const auto put = [&](int at, int size) { std::memcpy(dst + at, src + at, static_cast<size_t>(size)); };
    if (len >= 16) {
        for (int at = 0; at + 16 < len; at += 16) put(at, 16);
        put(len - 16, 16);
    } else if (len >= 8) {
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

// Eight opaque pixels from a byte of the glyph (its first pixel in the top
// bit): fg where a bit is set, bg where it is clear (bg8 and mix8 are bg and
// fg ^ bg in every byte).
inline uint64_t opaque_8(unsigned bits, uint64_t bg8, uint64_t mix8) { return bg8 ^ (spread.ink[bits] & mix8); }

// Rows of a glyph that lie wholly inside the target: `rows` rows of w
// pixels, the first from pixel q of src to dst, the next 320 bytes on.
struct row_band {
    uint8_t* dst;
    const uint8_t* src;
    uint64_t q;
    int rows, w;
};

// Every step of every 1-bit row of the band: fn(row, col, ink, n) with the
// step's row in the band, its first column, its ink mask and its n pixels.
template <typename Fn>
inline void each_step(const row_band& b, Fn fn) {
    // Locals, not b's fields: a store into the target may alias anything.
    const int rows = b.rows, w = b.w;
    const uint8_t* const src = b.src;
    const int last = (w - 1) / step * step;  // the column of a row's last step
    const uint64_t whole = top_bits(step), rest = top_bits(w - last);
    uint64_t q = b.q;
    for (int row = 0; row < rows; ++row, q += static_cast<uint64_t>(w)) {
        for (int col = 0; col < last; col += step) fn(row, col, ink_of_step(src, q + col, whole), step);
        fn(row, last, ink_of_step(src, q + last, rest), w - last);
    }
}

// Runs `walk` on the band of glyph c, whose src is the font's block; the
// last rows, whose steps would read past the block's end, are walked over a
// copy of their bytes with room after it. A row reads at most 8 bytes past
// the glyph's last byte, so a glyph with 64 bits of the block after it needs
// no copy; else those rows start at most 256 bytes before the end (a row
// reads at most that far past its first byte) and read at most 8 bytes past it.
template <int Bits, typename Walk>
inline void with_room(const row_band& b, const KVX_Font_Header& h, int c, Walk walk) {
    if ((int64_t{h.character_num} - c - 1) * h.height * h.width * Bits >= 64) return walk(b);
    const uint8_t* const end = b.src + kvx_glyph_block_bytes(h);
    const int last = (b.w - 1) / step * step;
    const auto reach = [&](uint64_t q) {  // one past the last byte a row from pixel q reads
        return Bits == 1 ? b.src + ((q + last) >> 3) + 8 : b.src + q + last + ((b.w - last + 7) & ~7);
    };
    const auto row_q = [&](int row) { return b.q + uint64_t(row) * uint64_t(b.w); };
    if (reach(row_q(b.rows - 1)) <= end) return walk(b);
    int inside = b.rows - 1;
    while (inside > 0 && reach(row_q(inside - 1)) > end) --inside;
    row_band head = b, tail = b;
    head.rows = inside;
    if (inside > 0) walk(head);
    const uint64_t first = Bits == 1 ? row_q(inside) >> 3 : row_q(inside);  // the tail's first byte
    alignas(8) uint8_t copy[256 + 2 * 8] = {};
    const size_t left = static_cast<size_t>(end - (b.src + first));
    std::memcpy(copy, b.src + first, left < 256 + 8 ? left : 256 + 8);
    if (b.dst != nullptr) tail.dst = b.dst + int64_t{inside} * pc_screen_w;
    tail.src = copy;
    tail.q = row_q(inside) - first * (Bits == 1 ? 8 : 1);
    tail.rows = b.rows - inside;
    walk(tail);
}

// Opaque 1-bit rows: eight pixels to one store of fg where the bits are set
// and bg where they are clear; a step's last n < 8 in stores of 4, 2 and 1.
void spread_rows(const row_band& b, uint8_t fg, uint8_t bg) {
    const uint64_t bg8 = bg * ones8, mix8 = (fg ^ bg) * ones8;
    uint8_t* const dst = b.dst;
    each_step(b, [dst, bg8, mix8](int row, int col, uint64_t bits, int n) {
        uint8_t* to = dst + row * pc_screen_w + col;
        int k = 0;
        for (; k + 8 <= n; k += 8, bits <<= 8) {
            const uint64_t pixels = opaque_8(bits >> 56, bg8, mix8);
            std::memcpy(to + k, &pixels, 8);
        }
        if (k == n) return;
        uint64_t pixels = opaque_8(bits >> 56, bg8, mix8);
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
    });
}

// Eight pixels of a 1-bit glyph (`bits`, the first under 80h), transparent:
// all ink one 8-byte store of fg, else a store for each set bit.
inline void put_ink_8(uint8_t* to, unsigned bits, uint8_t fg) {
    if (bits == 0xFF) {
        const uint64_t fg8 = fg * ones8;
        std::memcpy(to, &fg8, 8);
        return;
    }
    for (; bits != 0; bits &= bits - 1) to[7 - __builtin_ctz(bits)] = fg;
}

// Opaque rows 8 wide (the built-in font): a row is one byte of the glyph,
// one store of eight pixels.
inline void byte_rows(uint8_t* dst, const uint8_t* src, int rows, uint8_t fg, uint8_t bg) {
    const uint64_t bg8 = bg * ones8, mix8 = (fg ^ bg) * ones8;
    for (int row = 0; row < rows; ++row, dst += pc_screen_w) {
        const uint64_t pixels = opaque_8(src[row], bg8, mix8);
        std::memcpy(dst, &pixels, 8);
    }
}

// Rows of whole bytes (1 bit, w a multiple of 8, so that every row starts
// on a byte): byte by byte, with no mask to build. Opaque: each two bytes
// one store of sixteen pixels (byte_rows when 8 wide). Transparent:
// put_ink_8.
template <bool Opaque>
inline void whole_bytes(const row_band& b, uint8_t fg, uint8_t bg) {
    const uint64_t bg8 = bg * ones8, mix8 = (fg ^ bg) * ones8;
    const int bytes = b.w / 8, rows = b.rows;
    const uint8_t* src = b.src + (b.q >> 3);
    uint8_t* dst = b.dst;
    if (Opaque && bytes == 1) return byte_rows(dst, src, rows, fg, bg);
    if constexpr (Opaque) {
        // Sixteen pixels a store, the odd byte of a row (w 8, 24, 40 ...)
        // one store of eight.
        for (int row = 0; row < rows; ++row, dst += pc_screen_w) {
            int k = 0;
            for (; k + 2 <= bytes; k += 2, src += 2) {
                const uint64_t pixels[2] = {opaque_8(src[0], bg8, mix8), opaque_8(src[1], bg8, mix8)};
                std::memcpy(dst + 8 * k, pixels, 16);
            }
            if (k < bytes) {
                const uint64_t pixels = opaque_8(*src++, bg8, mix8);
                std::memcpy(dst + 8 * k, &pixels, 8);
            }
        }
        return;
    }
    for (int row = 0; row < rows; ++row, dst += pc_screen_w)
        for (int k = 0; k < bytes; ++k, ++src) put_ink_8(dst + 8 * k, *src, fg);
}

// Narrow 1-bit rows lie next to each other in the block, so one step holds
// several: 56 / w rows of w pixels, or 64 / w when w is a multiple of 8
// (every row then starts on a byte, and the step's 8-byte load needs no
// shift). For each width up to 28, the place in the target of bit i of such
// a step, pixel k = 63 - i from its first: row k / w, column k % w.
constexpr int narrow = 28;
constexpr auto rows_in_step = [] {
    struct table {
        uint16_t at[narrow + 1][64];
        uint64_t ends[narrow + 1];    // the bits of the rows' last pixels
        uint8_t rows[2][narrow + 1];  // rows a step: [whole bytes][w]
    } t{};
    for (int w = 1; w <= narrow; ++w) {
        for (int i = 0; i < 64; ++i) {
            t.at[w][i] = static_cast<uint16_t>(((63 - i) / w) * pc_screen_w + (63 - i) % w);
            if ((63 - i) % w == w - 1) t.ends[w] |= uint64_t{1} << i;
        }
        t.rows[0][w] = static_cast<uint8_t>(step / w);
        t.rows[1][w] = static_cast<uint8_t>(64 / w);
    }
    return t;
}();

// Transparent 1-bit rows up to 28 wide: several rows a step, a store of fg
// for each set bit at its place from the table, so the loop leaves once per
// step rather than once per row.
template <bool WholeBytes>
void rows_per_step(const row_band& b, uint8_t fg) {
    const int w = b.w, per_step = rows_in_step.rows[WholeBytes][w];
    const uint16_t* at = rows_in_step.at[w];
    const uint64_t ends = rows_in_step.ends[w];
    const uint16_t fg2 = static_cast<uint16_t>(fg * 0x0101u);
    const uint8_t* const src = b.src;
    uint8_t* dst = b.dst;
    uint64_t q = b.q;
    for (int left = b.rows; left > 0; left -= per_step) {
        const int rows = left < per_step ? left : per_step;
        const uint64_t mask = top_bits(rows * w);
        uint64_t ink = (WholeBytes ? big_endian_64(src + (q >> 3)) : ink_of_step(src, q, mask)) & mask;
        if constexpr (WholeBytes) {
            // Bit i of pairs: pixel i and the next in its row are ink. The
            // first and the last pair of each run are a 2-byte store each,
            // which draws a run of up to four pixels; the rest is a store
            // per pixel.
            const uint64_t pairs = ink & (ink << 1) & ~ends;
            const uint64_t two = (pairs & ~(pairs >> 1)) | (pairs & ~(pairs << 1));
            for (uint64_t p = two; p != 0; p &= p - 1) std::memcpy(dst + at[__builtin_ctzll(p)], &fg2, 2);
            ink &= ~(two | (two >> 1));
        }
        for (; ink != 0; ink &= ink - 1) dst[at[__builtin_ctzll(ink)]] = fg;
        q += static_cast<uint64_t>(rows * w);
        dst += rows * pc_screen_w;
    }
}

// Opaque 8-bit rows: each row one copy.
void copy_rows(const row_band& b) {
    const int rows = b.rows, w = b.w;
    const uint8_t* src = b.src + b.q;
    uint8_t* dst = b.dst;
    for (int row = 0; row < rows; ++row, dst += pc_screen_w, src += w) copy_run(dst, src, w);
}

// Transparent 1-bit rows of any other width: a store of fg for each set bit
// of a step.
void ink_pixels_1bit(const row_band& b, uint8_t fg) {
    uint8_t* const dst = b.dst;
    each_step(b, [dst, fg](int row, int col, uint64_t ink, int) {
        uint8_t* to = dst + row * pc_screen_w + col;
        for (; ink != 0; ink &= ink - 1) to[63 - __builtin_ctzll(ink)] = fg;
    });
}

// Transparent 8-bit rows, eight pixels at a time: eight of ink one 8-byte
// copy, else a store for each ink pixel.
void ink_groups_8bit(const row_band& b, uint8_t clear) {
    const uint64_t clear8 = clear * ones8;
    // The bytes of a row's last eight that belong to it (bit 7 of each).
    const int rows = b.rows, w = b.w;
    const uint64_t last = w % 8 == 0 ? high7 : high7 >> (8 * (8 - w % 8));
    const uint8_t* row_src = b.src + b.q;
    uint8_t* dst = b.dst;
    for (int row = 0; row < rows; ++row, dst += pc_screen_w, row_src += w) {
        for (int col = 0; col < w; col += 8) {
            const uint8_t* from = row_src + col;
            uint64_t set = ink_bytes(from, clear8) & (col + 8 <= w ? high7 : last);
            if (set == high7) {
                std::memcpy(dst + col, from, 8);
            } else {
                for (; set != 0; set &= set - 1) {
                    const int k = __builtin_ctzll(set) >> 3;
                    dst[col + k] = from[k];
                }
            }
        }
    }
}

// A row that crosses the frame's first or last byte, pixel by pixel.
void edge_row(const KVX_Font& f, uint8_t* target, bool transparent, int64_t start, int c, int row, uint8_t fg,
              uint8_t bg) {
    for (int col = 0; col < f.h.width; ++col) {
        const int64_t at = start + col;
        if (at < 0 || at >= pc_frame_bytes) continue;
        const uint8_t v = kvx_pixel_get(f, c, col, row);
        const bool ink = f.h.bits_per_pixel == 1 ? v != 0 : v != f.h.clear_pixel;
        if (ink || !transparent) target[at] = f.h.bits_per_pixel == 8 ? v : ink ? fg : bg;
    }
}

// ---- replaying a cached glyph's stores (kvx_glyph_cache.h) ------------------

// uint16s a store takes in its list: a fill its place, a copy also the
// bytes it stores.
template <bool Copy>
constexpr int words = Copy ? 5 : 1;

// The stores of 1 << K bytes of rows r0 .. r1 - 1 of an h-row glyph, its
// top-left pixel at target index `base`: fills of fg8, or copies from the
// glyph's pixels. Each store lies wholly inside the frame.
template <int K, bool Copy>
inline void replay_size(uint8_t* target, int64_t base, const kvx_glyph_stores& s, int h, int r0, int r1,
                        uint64_t fg8) {
    const uint16_t* const at = s.at<words<Copy>>(K);
    const uint16_t* const rows = s.rows<words<Copy>>(K, h);
    uint32_t i = rows[r0];
    const uint32_t n = rows[r1];
    if constexpr (!Copy && K != 2) return kvx_fill_places<size_t{1} << K>(target, base, at + i, at + n, fg8);
    for (; i < n; ++i) {
        if constexpr (Copy) {
            std::memcpy(target + (base + at[5 * i]), at + 5 * i + 1, size_t{1} << K);
        } else {
            std::memcpy(target + (base + at[i]), &fg8, size_t{1} << K);
        }
    }
}

template <bool Copy>
void replay_stores(uint8_t* target, int64_t base, const kvx_glyph_stores& s, int h, int r0, int r1, uint8_t fg) {
    const uint64_t fg8 = fg * ones8;
    replay_size<0, Copy>(target, base, s, h, r0, r1, fg8);
    replay_size<1, Copy>(target, base, s, h, r0, r1, fg8);
    replay_size<2, Copy>(target, base, s, h, r0, r1, fg8);
    replay_size<3, Copy>(target, base, s, h, r0, r1, fg8);
    if constexpr (!Copy) replay_size<4, Copy>(target, base, s, h, r0, r1, fg8);
}

// All the stores of a glyph wholly inside the frame, its top-left pixel at
// `origin`. The lists lie one after another, so one pointer walks them all,
// each list ending where the next begins.
template <bool Copy>
inline void replay_glyph(uint8_t* origin, const kvx_glyph_stores& s, uint8_t fg) {
    const uint16_t* at = s.at<words<Copy>>(0);
    const uint16_t* const end[kvx_glyph_sizes] = {
        at + s.count[0] * words<Copy>, end[0] + s.count[1] * words<Copy>, end[1] + s.count[2] * words<Copy>,
        end[2] + s.count[3] * words<Copy>, end[3] + s.count[4] * words<Copy>};
    if constexpr (Copy) {
        const auto copies = [&](int k, size_t size) {
            for (; at != end[k]; at += 5) std::memcpy(origin + at[0], at + 1, size);
        };
        // A copy of up to 4 bytes: its place and its bytes in one load (the
        // place the load's low 16 bits, on a little-endian machine).
        const auto short_copies = [&](int k, size_t size) {
            if constexpr (std::endian::native != std::endian::little) {
                copies(k, size);
            } else {
                for (; at != end[k]; at += 5) {
                    uint64_t q;
                    std::memcpy(&q, at, 8);
                    const uint64_t bytes = q >> 16;
                    std::memcpy(origin + (q & 0xFFFF), &bytes, size);
                }
            }
        };
        short_copies(0, 1);
        short_copies(1, 2);
        short_copies(2, 4);
        copies(3, 8);
    } else {
        // Every size four a step, their places read by one load (each list
        // is padded to a multiple of four with repeats of its last).
        const uint64_t fg8 = fg * ones8;
        kvx_fill_fours<1>(origin, 0, at, end[0], fg8);
        kvx_fill_fours<2>(origin, 0, end[0], end[1], fg8);
        kvx_fill_fours<4>(origin, 0, end[1], end[2], fg8);
        kvx_fill_fours<8>(origin, 0, end[2], end[3], fg8);
        kvx_fill_fours<16>(origin, 0, end[3], end[4], fg8);
    }
}

// The stores of rows r0 .. r1 - 1 of an h-row glyph, each wholly inside
// the frame, its top-left pixel at target index `base` (a glyph across the
// top or bottom edge, its columns in one row of the frame): the lists found
// once, then each size's stores of those rows in a loop of its own, as a
// whole glyph's replay takes them.
template <bool Copy>
inline void replay_rows(uint8_t* target, int64_t base, const kvx_glyph_stores& s, int h, int r0, int r1,
                        uint8_t fg) {
    const uint16_t* lists[kvx_glyph_sizes];
    const uint16_t* at = reinterpret_cast<const uint16_t*>(s.data);
    for (int k = 0; k < kvx_glyph_sizes; ++k) {
        lists[k] = at;
        at += uint32_t{s.count[k]} * words<Copy>;
    }
    const uint16_t* const rows = at;
    const uint64_t fg8 = fg * ones8;
    // The stores of 1 << log_bytes bytes.
    const auto size = [&](auto log_size) {
        constexpr int log_bytes = decltype(log_size)::value;
        const uint16_t* const first = rows + log_bytes * (h + 1);
        const uint16_t* from = lists[log_bytes] + first[r0] * words<Copy>;
        const uint16_t* const to = lists[log_bytes] + first[r1] * words<Copy>;
        if constexpr (Copy) {
            if constexpr (log_bytes < 3 && std::endian::native == std::endian::little) {
                // Its place and its bytes in one load, as replay_glyph.
                for (; from != to; from += 5) {
                    uint64_t q;
                    std::memcpy(&q, from, 8);
                    const uint64_t bytes = q >> 16;
                    std::memcpy(target + (base + int64_t(q & 0xFFFF)), &bytes, size_t{1} << log_bytes);
                }
            } else {
                for (; from != to; from += 5)
                    std::memcpy(target + (base + from[0]), from + 1, size_t{1} << log_bytes);
            }
        } else {
            kvx_fill_range<size_t{1} << log_bytes>(target, base, from, to, fg8);
        }
    };
    size(std::integral_constant<int, 0>{});
    size(std::integral_constant<int, 1>{});
    size(std::integral_constant<int, 2>{});
    size(std::integral_constant<int, 3>{});
    if constexpr (!Copy) size(std::integral_constant<int, 4>{});
}

// The stores of row r that crosses the frame's first or last byte, each
// trimmed to the frame.
template <bool Copy>
void replay_trimmed(uint8_t* target, int64_t base, const kvx_glyph_stores& s, int h, int r, uint8_t fg) {
    for (int k = 0; k < kvx_glyph_sizes; ++k) {
        const uint16_t* const at = s.at<words<Copy>>(k);
        const uint16_t* const rows = s.rows<words<Copy>>(k, h);
        for (int i = rows[r]; i < rows[r + 1]; ++i) {
            const int64_t place = base + (Copy ? at[5 * i] : at[i]);
            const auto* const bytes = reinterpret_cast<const uint8_t*>(at + 5 * i + 1);
            const int64_t lo = place < 0 ? 0 : place;
            const int64_t hi = place + (1 << k) > pc_frame_bytes ? pc_frame_bytes : place + (1 << k);
            for (int64_t p = lo; p < hi; ++p) target[p] = Copy ? bytes[p - place] : fg;
        }
    }
}

// Opaque 1-bit rows r0 .. r1 - 1 from their masks: bg8 ^ (mask8 & mix8),
// eight bytes a step with the last step overlapping the one before it, as
// copy_run; rows under 8 wide in steps of 4, 2 or 1. Every row takes the
// same steps, so the loop over the rows is chosen by the width once.
template <int Size>
inline void mask_step(uint8_t* to, const uint8_t* m, uint64_t bg8, uint64_t mix8) {
    uint64_t v = 0;
    std::memcpy(&v, m, Size);
    v = bg8 ^ (v & mix8);
    std::memcpy(to, &v, Size);
}

void mask_rows(uint8_t* target, int64_t base, const uint8_t* masks, int w, int r0, int r1, uint8_t fg, uint8_t bg) {
    const uint64_t bg8 = bg * ones8, mix8 = (fg ^ bg) * ones8;
    uint8_t* to = target + (base + int64_t{r0} * pc_screen_w);
    const uint8_t* m = masks + r0 * w;
    const auto rows = [&](auto row) {
        for (int r = r0; r < r1; ++r, to += pc_screen_w, m += w) row();
    };
    if (w == 16) {
        using v16 = uint64_t __attribute__((vector_size(16)));
        const v16 bg16 = {bg8, bg8}, mix16 = {mix8, mix8};
        rows([&] {
            v16 v;
            std::memcpy(&v, m, 16);
            v = bg16 ^ (v & mix16);
            std::memcpy(to, &v, 16);
        });
    } else if (w > 8 && w < 16) {
        rows([&] {
            mask_step<8>(to, m, bg8, mix8);
            mask_step<8>(to + w - 8, m + w - 8, bg8, mix8);
        });
    } else if (w >= 8) {
        rows([&] {
            for (int at = 0; at + 8 < w; at += 8) mask_step<8>(to + at, m + at, bg8, mix8);
            mask_step<8>(to + w - 8, m + w - 8, bg8, mix8);
        });
    } else if (w >= 4) {
        rows([&] {
            mask_step<4>(to, m, bg8, mix8);
            mask_step<4>(to + w - 4, m + w - 4, bg8, mix8);
        });
    } else if (w >= 2) {
        rows([&] {
            mask_step<2>(to, m, bg8, mix8);
            mask_step<2>(to + w - 2, m + w - 2, bg8, mix8);
        });
    } else {
        rows([&] { mask_step<1>(to, m, bg8, mix8); });
    }
}

// Row r of an opaque 1-bit glyph from its mask, trimmed to the frame.
void mask_trimmed(uint8_t* target, int64_t base, const uint8_t* masks, int w, int r, uint8_t fg, uint8_t bg) {
    const int64_t start = base + int64_t{r} * pc_screen_w;
    const uint8_t* const m = masks + r * w;
    for (int col = 0; col < w; ++col) {
        const int64_t at = start + col;
        if (at >= 0 && at < pc_frame_bytes) target[at] = static_cast<uint8_t>(bg ^ (m[col] & (fg ^ bg)));
    }
}

int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The header's bytes that drawing reads (height, width, depth, glyphs, clear
// pixel) as one word: its first byte (the version) and its last (padding)
// masked out, which are the word's top and bottom byte in either byte order.
static_assert(sizeof(KVX_Font_Header) == 8 && offsetof(KVX_Font_Header, height) == 1 &&
              offsetof(KVX_Font_Header, clear_pixel) == 6);
inline uint64_t drawn_header(const KVX_Font_Header& h) {
    uint64_t v;
    std::memcpy(&v, &h, 8);
    return v & 0x00FFFFFFFFFFFF00ull;
}

// Which direct loop Putch runs itself for a glyph wholly inside, of a form
// the cache does not hold: opaque 1-bit rows of whole bytes (8 wide, one
// byte a row: byte_rows), opaque 8-bit rows.
enum class kept_loop : uint8_t { none, byte_rows, whole_bytes, copy_rows_8, copy_rows_16, copy_rows };

// The direct loop of an opaque glyph whose rows are a store or a copy per
// eight pixels as they stand (opaque 8-bit rows, opaque 1-bit rows of whole
// bytes), which the cache does not hold; none for every form it holds.
// Opaque 1-bit rows of 16 are held as masks: a row's mask is one 16-byte
// load, where the bits take two loads and two table look-ups.
inline kept_loop direct_loop_of(const KVX_Font_Header& h, bool transparent) {
    if (transparent) return kept_loop::none;
    if (h.bits_per_pixel == 8)
        return h.width == 8 ? kept_loop::copy_rows_8 : h.width == 16 ? kept_loop::copy_rows_16 : kept_loop::copy_rows;
    if (h.bits_per_pixel != 1 || h.width % 8 != 0) return kept_loop::none;
    return h.width == 8 ? kept_loop::byte_rows : h.width == 16 ? kept_loop::none : kept_loop::whole_bytes;
}

// An opaque glyph wholly inside by the loop kept for its font's shape
// (direct_loop_of, not none), its pixels from pixel q of the block: the
// rows of 8 pixels (1 bit) and of 8 and 16 (8 bits) each one store of their
// own width, with no loop over a row's steps; every other width by
// whole_bytes or copy_rows.
[[gnu::always_inline]] inline void draw_kept_loop(kept_loop loop, uint8_t* dst, const uint8_t* block, uint64_t q,
                                                  int h, int w, uint8_t fg, uint8_t bg) {
    switch (loop) {
        case kept_loop::byte_rows:
            return byte_rows(dst, block + q / 8, h, fg, bg);
        case kept_loop::copy_rows_8:
        case kept_loop::copy_rows_16: {
            const uint8_t* src = block + q;
            const size_t n = loop == kept_loop::copy_rows_8 ? 8 : 16;
            if (n == 8) {
                for (int row = 0; row < h; ++row, dst += pc_screen_w, src += 8) std::memcpy(dst, src, 8);
            } else {
                for (int row = 0; row < h; ++row, dst += pc_screen_w, src += 16) std::memcpy(dst, src, 16);
            }
            return;
        }
        case kept_loop::copy_rows:
            return copy_rows({dst, block, q, h, w});
        default:
            return whole_bytes<true>({dst, block, q, h, w}, fg, bg);
    }
}

// What `block` holds when nothing is kept: an address no font's block has,
// so that the one compare of the block also says whether anything is kept.
constexpr uint8_t nothing_kept = 0;

// The decisions of this thread's last drawer, with all they were made
// from: the header's drawn bytes, the block, the target, the setting (the
// object's value as it was: another value of the same meaning only costs
// new decisions) and the count of the cache's changes. Putch compares all
// five with its own before it takes the rest (callers change the record's
// fields and blocks at any time); what was decided depends on nothing
// else. Kept only while the cache is on, for a form the cache holds only
// once the cache is made (so that `cached` follows the form alone), and
// only for fonts whose box fits in the frame, so that `room` (the last
// index at which a box starts wholly inside) is never negative.
struct last_drawer {
    uint64_t header = 0;  // drawn_header
    const uint8_t* block = &nothing_kept;  // &nothing_kept: nothing kept
    const uint8_t* target = nullptr;
    uint64_t changes = 0;  // kvx_glyph_cache_changes
    int16_t transparent = 0;
    kvx_glyph_form form{};
    bool cached = false;        // whether its glyphs are looked up in the cache
    kept_loop loop = kept_loop::none;
    int codes = 0;
    int hit_codes = 0;  // the codes Putch looks up itself: below codes and the table's, when cached
    uint64_t room = 0;
    kvx_glyph_cache::font_table* table = nullptr;
};
thread_local last_drawer last;

// Draws glyphs of one font with one setting and colour: what does not
// depend on the glyph is decided once, when it is made (Putch makes one for
// its glyph, Putstr one for its string).
class glyph_drawer {
public:
    glyph_drawer(const KVX_Font& font, uint8_t* target, int16_t transparent, uint16_t color)
        : f(font), target(target), transparent(transparent != 0), fg(static_cast<uint8_t>(color & 0xFF)),
          bg(static_cast<uint8_t>(color >> 8)) {
        const int bits = f.h.bits_per_pixel;
        const bool drawn = target != nullptr && f.character != nullptr && (bits == 1 || bits == 8) &&
                           f.h.height != 0 && f.h.width != 0 && f.h.character_num > 0;
        codes = drawn ? f.h.character_num : 0;
        reach = int64_t{f.h.height - 1} * pc_screen_w + f.h.width;
        form = bits == 8 ? kvx_glyph_form::ink_copies : this->transparent ? kvx_glyph_form::ink_fills : kvx_glyph_form::masks;
        const bool held = direct_loop_of(f.h, this->transparent) == kept_loop::none;
        if (codes > 0 && held) cache = kvx_glyph_cache_here();
        if (cache != nullptr) table = cache->table_for(kvx_glyph_key(f, form));
        if (table == nullptr) cache = nullptr;  // no table for the font this time: the direct loops
        if (codes > 0 && !kvx_glyph_cache_off && (cache != nullptr || !held)) remember(*this, transparent);
    }

    // The same drawer from the decisions kept for the font (`m`, compared
    // with the font by the caller), with this thread's cache.
    glyph_drawer(const KVX_Font& font, uint8_t* target, int16_t transparent, uint16_t color, const last_drawer& m,
                 kvx_glyph_cache* here)
        : f(font), target(target), transparent(transparent != 0), fg(static_cast<uint8_t>(color & 0xFF)),
          bg(static_cast<uint8_t>(color >> 8)), codes(m.codes), reach(pc_frame_bytes - int64_t(m.room)),
          form(m.form), cache(m.cached ? here : nullptr), table(m.table) {}

    // Glyph c (0 <= c < codes) wholly inside the frame at `base`, from the
    // stores s the cache gave for it, or by the direct loops when s is null.
    inline void draw_inside(int64_t base, int c, const kvx_glyph_stores* s) const {
        if (s == nullptr) {
            direct(c, base, 0, f.h.height);
        } else if (form == kvx_glyph_form::ink_fills) {
            replay_glyph<false>(target + base, *s, fg);
        } else if (form == kvx_glyph_form::ink_copies) {
            replay_glyph<true>(target + base, *s, fg);
        } else {
            mask_rows(target, base, s->data, f.h.width, 0, f.h.height, fg, bg);
        }
    }

    // The cache's stores for glyph c (0 <= c < codes), or null when the
    // direct loops draw it.
    const kvx_glyph_stores* look_up(int c) const {
        return cache != nullptr ? cache->find(*table, f.character, c) : nullptr;
    }

    // Glyph c with its box's top-left pixel at target index `base` (y * 320
    // + x, from coordinates beyond 16 bits too: Putstr's running x). The
    // cache's entry it replayed, or null when it drew nothing or drew with
    // the direct loops.
    inline const kvx_glyph_stores* draw(int64_t base, int c) const;

    // Glyph c (0 <= c < codes) at `base` across the top or bottom edge of
    // the frame, its columns in one row of the frame (base - y * 320 + w <=
    // 320, y = base / 320 rounded down): its rows inside, wholly inside
    // each, by the kept stores or the kept loop of a whole glyph.
    void draw_rows(int64_t base, int64_t y, int c) const;
    // Rows r0 .. r1 - 1 of glyph c (0 <= c < codes) at `base`, each wholly
    // inside, without the cache: the kept loop of an opaque font of a form
    // the cache does not hold, else the direct loops.
    void direct_rows(int64_t base, int r0, int r1, int c) const;

private:
    // Whether row `row` of a box at `base` is a row of the glyph that
    // crosses the frame's first or last byte (partly inside, partly out).
    bool across_an_end(int64_t base, int64_t row) const {
        const int64_t start = base + row * pc_screen_w;
        return row >= 0 && row < f.h.height && start < pc_frame_bytes && start + f.h.width > 0 &&
               (start < 0 || start + f.h.width > pc_frame_bytes);
    }
    const kvx_glyph_stores* clipped(int64_t base, int c) const;
    void direct(int c, int64_t base, int64_t first, int64_t end) const;

    friend void remember(const glyph_drawer& d, int16_t transparent);

    const KVX_Font& f;
    uint8_t* const target;
    const bool transparent;
    const uint8_t fg, bg;
    int codes;     // the codes drawn are 0 .. codes - 1: none without a target, a block or a depth drawn
    int64_t reach;  // one past the box's last index, from its first
    kvx_glyph_form form;
    kvx_glyph_cache* cache = nullptr;  // null: the direct loops draw every glyph
    kvx_glyph_cache::font_table* table = nullptr;  // the font's, when cache is not null
};


void remember(const glyph_drawer& d, int16_t transparent) {
    if (d.reach > pc_frame_bytes) {
        last.block = &nothing_kept;
        return;
    }
    const bool cached = d.cache != nullptr;
    const int table_codes = kvx_glyph_cache::codes;
    last = {drawn_header(d.f.h),
            d.f.character,
            d.target,
            kvx_glyph_cache_changes,
            transparent,
            d.form,
            cached,
            direct_loop_of(d.f.h, d.transparent),
            d.codes,
            cached ? (d.codes < table_codes ? d.codes : table_codes) : 0,
            uint64_t(pc_frame_bytes - d.reach),
            d.table};
}

// This is the one place that chooses how a glyph is drawn (with clipped,
// which takes the glyphs not wholly inside the frame through the same
// choice):
//
//   rows wholly outside the frame          not walked (cut off by arithmetic)
//   a glyph found in the cache with the same bytes (drawn before as they are):
//     1 bit, transparent                   replay_glyph (replay_stores when clipped):
//                                            its fills of 1, 2, 4, 8 and 16 bytes
//     8 bits, transparent                  the same, its copies of 1, 2, 4 and 8 bytes
//     1 bit, opaque, w not a multiple of 8 mask_rows: bg ^ (mask & (fg ^ bg)), 8 bytes a step
//       or 16 wide                           (16 wide: 16 bytes, a row a step)
//     the row across index 0 or 63999      the same stores trimmed (replay_trimmed,
//                                            mask_trimmed)
//   every other glyph (opaque 8 bits, opaque 1 bit of whole bytes but 16; first sight
//   or bytes changed since the last draw; too big for the cache; no cache):
//   glyph_drawer::direct, whose table is below (Putch, from the decisions
//   kept for the font, and Putstr, once per string, take an opaque glyph of
//   those two forms wholly inside straight to the loop kept for the font's
//   shape, draw_kept_loop: byte_rows, one copy a row of 8 or 16, or
//   whole_bytes or copy_rows, the loops direct takes)
// Putch's kept decisions also take a glyph across the top or bottom edge
// whose columns lie in one row of the frame (putch_hit_across,
// putch_across; draw_rows) to the rows it has inside, drawn by the same
// stores (replay_rows, mask_rows) or kept loop, or by the stores of those
// rows alone, kept for the glyph's last clip (kvx_glyph_cache::clipped).
inline const kvx_glyph_stores* glyph_drawer::draw(int64_t base, int c) const {
    if (static_cast<unsigned>(c) >= static_cast<unsigned>(codes)) return nullptr;  // codes 0: nothing is drawn
    if (base < 0 || base + reach > pc_frame_bytes) return clipped(base, c);
    const kvx_glyph_stores* s = look_up(c);
    draw_inside(base, c, s);
    return s;
}

// A glyph not wholly inside the frame: its rows inside as in draw, the row
// across the frame's first or last byte trimmed.
const kvx_glyph_stores* glyph_drawer::clipped(int64_t base, int c) const {
    const int h = f.h.height;
    if (base + reach <= 0 || base >= pc_frame_bytes) return nullptr;  // nothing lands
    // Rows first..end-1 lie wholly inside: start >= 0, start + w <= 64000.
    int64_t first = base >= 0 ? 0 : -floor_div(base, pc_screen_w);
    int64_t end = floor_div(pc_frame_bytes - f.h.width - base, pc_screen_w) + 1;
    first = first < h ? first : h;
    end = end < first ? first : end < h ? end : h;
    const kvx_glyph_stores* s = look_up(c);
    if (s == nullptr) {
        direct(c, base, first, end);
        return nullptr;
    }
    const int r0 = static_cast<int>(first), r1 = static_cast<int>(end);
    for (int64_t row : {first - 1, end}) {
        if (!across_an_end(base, row)) continue;
        if (form == kvx_glyph_form::masks) {
            mask_trimmed(target, base, s->data, f.h.width, int(row), fg, bg);
        } else if (form == kvx_glyph_form::ink_copies) {
            replay_trimmed<true>(target, base, *s, h, int(row), fg);
        } else {
            replay_trimmed<false>(target, base, *s, h, int(row), fg);
        }
    }
    if (form == kvx_glyph_form::masks) {
        mask_rows(target, base, s->data, f.h.width, r0, r1, fg, bg);
    } else if (form == kvx_glyph_form::ink_copies) {
        replay_stores<true>(target, base, *s, h, r0, r1, fg);
    } else {
        replay_stores<false>(target, base, *s, h, r0, r1, fg);
    }
    return s;
}

void glyph_drawer::draw_rows(int64_t base, int64_t y, int c) const {
    const int h = f.h.height, w = f.h.width;
    const int64_t top = y < 0 ? -y : 0, bottom = pc_screen_h - y;  // rows top .. bottom - 1 lie inside
    const int r0 = static_cast<int>(top < h ? top : h);
    const int r1 = static_cast<int>(bottom < r0 ? r0 : bottom < h ? bottom : h);
    if (r0 == r1) return;
    const kvx_glyph_stores* const s = look_up(c);
    if (s == nullptr) return direct_rows(base, r0, r1, c);
    if (form == kvx_glyph_form::masks) return mask_rows(target, base, s->data, w, r0, r1, fg, bg);
    if (form == kvx_glyph_form::ink_copies) return replay_rows<true>(target, base, *s, h, r0, r1, fg);
    replay_rows<false>(target, base, *s, h, r0, r1, fg);
}

void glyph_drawer::direct_rows(int64_t base, int r0, int r1, int c) const {
    const int h = f.h.height, w = f.h.width;
    const kept_loop loop = direct_loop_of(f.h, transparent);
    if (loop == kept_loop::none) return direct(c, base, r0, r1);
    // c * h * w < 2^31 for every code below character_num (the size rule).
    draw_kept_loop(loop, target + (base + int64_t{r0} * pc_screen_w), f.character,
                   (uint64_t(c) * uint64_t(h) + uint64_t(r0)) * uint64_t(w), r1 - r0, w, fg, bg);
}

// The direct loops, which read the glyph's bits as they draw (and which the
// cache's stores are held against in the tests):
//
//   the row across index 0 or 63999        edge_row: pixel by pixel
//   every other row, by depth, setting and width:
//     1 bit, transparent, up to 28 wide    rows_per_step: 56 / w rows a step, a store per ink
//                                            pixel; whole bytes: 64 / w rows a step, a 2-byte
//                                            store for each run's first and last pair
//     1 bit, w a multiple of 8             whole_bytes: a byte of the glyph at a time,
//                                            opaque a store per two (8 wide: byte_rows,
//                                            a store a row), transparent put_ink_8
//     1 bit, opaque, any other w           spread_rows: 8 pixels a store
//     1 bit, transparent, any other w      ink_pixels_1bit: a store per ink pixel
//     8 bits, opaque                       copy_rows: a copy per row
//     8 bits, transparent                  ink_groups_8bit: eight of ink one copy,
//                                            else a store per ink pixel
void glyph_drawer::direct(int c, int64_t base, int64_t first, int64_t end) const {
    const int h = f.h.height, w = f.h.width;
    if (first != 0 || end != h) {
        for (int64_t row : {first - 1, end}) {
            if (across_an_end(base, row))
                edge_row(f, target, transparent, base + row * pc_screen_w, c, static_cast<int>(row), fg, bg);
        }
    }
    if (first == end) return;
    // c * h * w < 2^31 for every code below character_num (the size rule).
    const row_band b = {target + base + first * pc_screen_w, f.character,
                        (uint64_t(c) * h + uint64_t(first)) * uint64_t(w), static_cast<int>(end - first), w};
    if (f.h.bits_per_pixel == 1 && w <= narrow && transparent) {
        if (w % 8 == 0) {
            with_room<1>(b, f.h, c, [&](const row_band& r) { rows_per_step<true>(r, fg); });
        } else {
            with_room<1>(b, f.h, c, [&](const row_band& r) { rows_per_step<false>(r, fg); });
        }
    } else if (f.h.bits_per_pixel == 1 && w % 8 == 0) {
        transparent ? whole_bytes<false>(b, fg, bg) : whole_bytes<true>(b, fg, bg);
    } else if (f.h.bits_per_pixel == 1) {
        if (!transparent) {
            with_room<1>(b, f.h, c, [&](const row_band& r) { spread_rows(r, fg, bg); });
        } else {
            with_room<1>(b, f.h, c, [&](const row_band& r) { ink_pixels_1bit(r, fg); });
        }
    } else if (!transparent) {
        copy_rows(b);
    } else {
        with_room<8>(b, f.h, c, [&](const row_band& r) { ink_groups_8bit(r, f.h.clear_pixel); });
    }
}

}  // namespace

namespace {

// Putch's ends. Those that draw from the kept decisions or make new ones
// take the glyph's place as its target index `base` (y * 320 + x), so that
// Putch's checks keep few values.

// How this thread draws (kvx_drawing_use). A change of way counts as a
// change of the glyph cache, so that Putch's kept decisions are dropped and
// every Putch comes to putch_made, which alone looks at the way.
thread_local kvx_drawing drawing_way = kvx_drawing::cached;

// Putch's every other case: another font, target or setting than the last
// drawer's, the cache off, made, dropped or not made yet, or the plain rule.
[[gnu::noinline]] void putch_made(const Lettra& l, int64_t base, int c, uint16_t color) {
    if (drawing_way == kvx_drawing::plain)
        return kvx_plain_putch(l.font, l.video_buffer, l.transparent != 0, base, 0, c, color);
    glyph_drawer(l.font, l.video_buffer, l.transparent, color).draw(base, c);
}

// Putch's ends for a glyph wholly inside, from the kept decisions. They
// take the stores as one pointer: GCC would split a local function's
// record argument into the fields it reads (IPA-SRA), which Putch would
// then load on every hit, and noipa keeps the pointer. Compilers without
// the attribute (clang, the web build's) are only told not to inline.
#if __has_cpp_attribute(gnu::noipa)
#define KVX_REPLAY_END [[gnu::noipa]]
#else
#define KVX_REPLAY_END [[gnu::noinline]]
#endif
KVX_REPLAY_END void putch_fills(uint8_t* origin, const kvx_glyph_stores* s, uint8_t fg) {
    replay_glyph<false>(origin, *s, fg);
}
KVX_REPLAY_END void putch_copies(uint8_t* origin, const kvx_glyph_stores* s) { replay_glyph<true>(origin, *s, 0); }
KVX_REPLAY_END void putch_masks(uint8_t* origin, const kvx_glyph_stores* s, const KVX_Font& f, uint16_t color) {
    mask_rows(origin, 0, s->data, f.h.width, 0, f.h.height, static_cast<uint8_t>(color & 0xFF),
              static_cast<uint8_t>(color >> 8));
}
// An opaque glyph wholly inside of a form the cache does not hold, by its
// direct loop: byte_rows on its own, as the least set-up.
[[gnu::noinline]] void putch_byte_rows(const Lettra& l, int64_t base, int c, uint16_t color) {
    const int h = l.font.h.height;
    byte_rows(l.video_buffer + base, l.font.character + int64_t(c) * h, h, static_cast<uint8_t>(color & 0xFF),
              static_cast<uint8_t>(color >> 8));
}
[[gnu::noinline]] void putch_opaque(const Lettra& l, int64_t base, int c, uint16_t color) {
    // c * h * w < 2^31 for every code below character_num (the size rule).
    const KVX_Font& f = l.font;
    const int h = f.h.height, w = f.h.width;
    draw_kept_loop(last.loop, l.video_buffer + base, f.character, uint64_t(c) * uint64_t(h) * uint64_t(w), h, w,
                   static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>(color >> 8));
}
// A hit's replay by the kept form.
[[gnu::always_inline]] inline void putch_replay(uint8_t* origin, const kvx_glyph_stores* s, const KVX_Font& f,
                                                uint16_t color) {
    if (last.form == kvx_glyph_form::ink_fills) return putch_fills(origin, s, static_cast<uint8_t>(color & 0xFF));
    if (last.form == kvx_glyph_form::ink_copies) return putch_copies(origin, s);
    return putch_masks(origin, s, f, color);
}

// The font's kept decisions, every glyph Putch does not send on itself: a
// code past the table, a glyph not wholly inside, one wholly inside that is
// not a small hit (first sight, bytes changed, too big, more than 64
// bytes), of a form drawn without the cache.
[[gnu::noinline]] void putch_drawn(const Lettra& l, int64_t base, int c, uint16_t color) {
    const glyph_drawer drawer(l.font, l.video_buffer, l.transparent, color, last, kvx_glyph_cache_current);
    if (static_cast<uint64_t>(base) > last.room) {
        // Not wholly inside. Across the top or bottom edge with its columns
        // in one row of the frame, it draws its rows inside by the same
        // kept stores or loop as a whole glyph; else by draw's trimming.
        const int64_t y = floor_div(base, pc_screen_w);
        if (base - y * pc_screen_w + l.font.h.width <= pc_screen_w) return drawer.draw_rows(base, y, c);
        drawer.draw(base, c);
        return;
    }
    drawer.draw_inside(base, c, nullptr);
}
[[gnu::noinline]] void putch_kept(const Lettra& l, int64_t base, int c, uint16_t color) {
    if (static_cast<unsigned>(c) < static_cast<unsigned>(last.hit_codes) && static_cast<uint64_t>(base) <= last.room) {
        // A glyph of more than 64 bytes wholly inside, found: its replay.
        const kvx_glyph_stores* const s = kvx_glyph_cache::large_hit(*last.table, l.font.character, c);
        if (s != nullptr) return putch_replay(l.video_buffer + base, s, l.font, color);
    }
    if (static_cast<unsigned>(c) >= static_cast<unsigned>(last.codes)) return;
    // A hit wholly inside (the glyphs of more than 64 bytes among them)
    // needs no drawer: only the look-up and the replay.
    if (static_cast<uint64_t>(base) <= last.room && last.cached) {
        const kvx_glyph_stores* const s = kvx_glyph_cache_current->find(*last.table, l.font.character, c);
        if (s != nullptr) return putch_replay(l.video_buffer + base, s, l.font, color);
        // A miss wholly inside: the direct loops (the look-up is done).
        return glyph_drawer(l.font, l.video_buffer, l.transparent, color, last, nullptr).draw_inside(base, c, nullptr);
    }
    putch_drawn(l, base, c, color);
}

// A glyph across the top or bottom edge whose columns lie in one row of
// the frame (0 <= x <= 320 - w for the row y its index falls in), from the
// kept decisions: its rows inside, r0 .. r1 - 1, from y alone, then the
// same look-up as a whole glyph and
// the rows' part of its stores or kept loop (each row wholly inside). Every
// other glyph not wholly inside goes on to putch_kept.
[[gnu::noinline]] void putch_rows_direct(const Lettra& l, int64_t base, int r0, int r1, int c, uint16_t color) {
    glyph_drawer(l.font, l.video_buffer, l.transparent, color, last, kvx_glyph_cache_current)
        .direct_rows(base, r0, r1, c);
}
// The rows inside of a glyph across the top or bottom edge from its stores.
[[gnu::always_inline]] inline void replay_rows_kept(const Lettra& l, int64_t base, const kvx_glyph_stores* s,
                                                   int r0, int r1, uint16_t color) {
    const KVX_Font& f = l.font;
    const uint8_t fg = static_cast<uint8_t>(color & 0xFF), bg = static_cast<uint8_t>(color >> 8);
    if (last.form == kvx_glyph_form::masks) return mask_rows(l.video_buffer, base, s->data, f.h.width, r0, r1, fg, bg);
    // The same rows as at the glyph's last draw across an edge: their own
    // stores, replayed as a whole glyph's from row r0.
    const bool copies = last.form == kvx_glyph_form::ink_copies;
    const kvx_glyph_stores* const rows = kvx_glyph_cache_current->clipped(s, f.h.height, copies, r0, r1);
    if (rows != nullptr) {
        uint8_t* const origin = l.video_buffer + (base + int64_t{r0} * pc_screen_w);
        return copies ? replay_glyph<true>(origin, *rows, fg) : replay_glyph<false>(origin, *rows, fg);
    }
    if (copies) return replay_rows<true>(l.video_buffer, base, *s, f.h.height, r0, r1, fg);
    replay_rows<false>(l.video_buffer, base, *s, f.h.height, r0, r1, fg);
}
// A small hit not wholly inside (Putch found its stores s): across the top
// or bottom edge with its columns in one row of the frame, its rows inside
// from those stores; else putch_kept.
KVX_REPLAY_END void putch_hit_across(const Lettra& l, int64_t base, int c, const kvx_glyph_stores* s, uint16_t color) {
    const int h = l.font.h.height, w = l.font.h.width;
    const int64_t y = floor_div(base, pc_screen_w), x = base - y * pc_screen_w;
    if (x + w > pc_screen_w) return putch_kept(l, base, c, color);
    const int r0 = static_cast<int>(y >= 0 ? 0 : -y < h ? -y : h);
    const int r1 = static_cast<int>(pc_screen_h - y < h ? pc_screen_h - y : h);
    if (r1 <= r0) return;  // wholly above or below
    replay_rows_kept(l, base, s, r0, r1, color);
}
[[gnu::noinline]] void putch_across(const Lettra& l, int64_t base, int c, uint16_t color) {
    const KVX_Font& f = l.font;
    const int h = f.h.height, w = f.h.width;
    const int64_t y = floor_div(base, pc_screen_w), x = base - y * pc_screen_w;
    if (x + w > pc_screen_w || static_cast<unsigned>(c) >= static_cast<unsigned>(last.codes))
        return putch_kept(l, base, c, color);
    const int r0 = static_cast<int>(y >= 0 ? 0 : -y < h ? -y : h);
    const int r1 = static_cast<int>(pc_screen_h - y < h ? pc_screen_h - y : h);
    if (r1 <= r0) return;  // wholly above or below
    const uint8_t fg = static_cast<uint8_t>(color & 0xFF), bg = static_cast<uint8_t>(color >> 8);
    if (last.loop != kept_loop::none)  // c * h * w < 2^31 for every code below character_num (the size rule)
        return draw_kept_loop(last.loop, l.video_buffer + (base + int64_t{r0} * pc_screen_w), f.character,
                              (uint64_t(c) * uint64_t(h) + uint64_t(r0)) * uint64_t(w), r1 - r0, w, fg, bg);
    if (!last.cached) return putch_rows_direct(l, base, r0, r1, c, color);
    kvx_glyph_cache::font_table& t = *last.table;
    const kvx_glyph_stores* s = c < last.hit_codes ? kvx_glyph_cache::small_hit(t, f.character, c) : nullptr;
    if (s == nullptr) s = kvx_glyph_cache_current->find(t, f.character, c);
    if (s == nullptr) return putch_rows_direct(l, base, r0, r1, c, color);
    replay_rows_kept(l, base, s, r0, r1, color);
}

}  // namespace

void Lettra::Putch(int16_t x, int16_t y, int16_t c, uint16_t color) {
    // The same font, target, setting and cache as this thread's last
    // drawer: its decisions are taken as they were made. A small hit wholly
    // inside (one compare) goes straight to its replay, and an opaque glyph
    // wholly inside of a form the cache does not hold to its direct loop;
    // every case ends in a call with nothing after it, so that these checks
    // keep few registers.
    const int64_t base = int64_t{y} * pc_screen_w + x;
    const int code = c;
    if (last.changes == kvx_glyph_cache_changes && last.block == font.character && last.target == video_buffer &&
        last.header == drawn_header(font.h) && last.transparent == transparent) {
        const bool inside = static_cast<uint64_t>(base) <= last.room;
        if (static_cast<unsigned>(code) < static_cast<unsigned>(last.hit_codes)) {
            const kvx_glyph_stores* const s = kvx_glyph_cache::small_hit(*last.table, font.character, code);
            if (s != nullptr) {
                if (inside) return putch_replay(video_buffer + base, s, font, color);
                return putch_hit_across(*this, base, code, s, color);
            }
        } else if (last.loop != kept_loop::none && static_cast<unsigned>(code) < static_cast<unsigned>(last.codes) &&
                   inside) {
            if (last.loop == kept_loop::byte_rows) return putch_byte_rows(*this, base, code, color);
            return putch_opaque(*this, base, code, color);
        }
        if (!inside) return putch_across(*this, base, code, color);
        return putch_kept(*this, base, code, color);
    }
    putch_made(*this, base, code, color);
}

void kvx_drawing_use(kvx_drawing way) {
    drawing_way = way;
    kvx_line_cache_turn_off(way != kvx_drawing::cached);
    kvx_glyph_cache_turn_off(way != kvx_drawing::cached);  // Putch's kept decisions dropped
}

kvx_drawing kvx_drawing_in_use() { return drawing_way; }

int16_t Lettra::get_width(int16_t c) {
    if (drawing_way == kvx_drawing::plain) return static_cast<int16_t>(kvx_plain_width(font, c));
    const int h = font.h.height, w = font.h.width;
    int widest = -1;  // no ink seen
    if (walkable(font, c) && h > 0 && w > 0) {
        // Row by row, with the drawing loops' reads: in a 1-bit step the
        // lowest set bit is its rightmost ink, in eight 8-bit pixels the
        // highest set bit.
        const row_band b = {nullptr, font.character, uint64_t(c) * h * w, h, w};
        const auto widen = [&](int col) {
            if (col > widest) widest = col;
        };
        if (font.h.bits_per_pixel == 1) {
            with_room<1>(b, font.h, c, [&](const row_band& r) {
                each_step(r, [&](int, int col, uint64_t ink, int) {
                    if (ink != 0) widen(col + 63 - __builtin_ctzll(ink));
                });
            });
        } else {
            const uint64_t clear8 = font.h.clear_pixel * ones8;
            const uint64_t last = w % 8 == 0 ? high7 : high7 >> (8 * (8 - w % 8));
            with_room<8>(b, font.h, c, [&](const row_band& r) {
                const uint8_t* row_src = r.src + r.q;
                for (int row = 0; row < r.rows; ++row, row_src += w) {
                    for (int col = 0; col < w; col += 8) {
                        const uint64_t set = ink_bytes(row_src + col, clear8) & (col + 8 <= w ? high7 : last);
                        if (set != 0) widen(col + ((63 - __builtin_clzll(set)) >> 3));
                    }
                }
            });
        }
    }
    // A blank glyph, a code without a glyph or a depth that is not drawn.
    return static_cast<int16_t>(widest >= 0 ? widest + 1 : w / 2 + 1);
}

void Lettra::Putstr(int16_t x, int16_t y, const uint8_t* str, uint16_t color) {
    if (str == nullptr || font.character == nullptr) return;  // no font: nothing drawn
    if (drawing_way == kvx_drawing::plain)
        return kvx_plain_putstr(font, video_buffer, transparent != 0, x, y, str, color);
    const uint8_t kern = font.k.kern;
    const int64_t start = int64_t{y} * pc_screen_w + x;
    // A line of a transparent 1-bit font spaced by its width or its glyphs'
    // ink, drawn again with the same glyphs: its fills from the line cache.
    // On its second sight its glyphs are noted as they are drawn, and its
    // entry made from them.
    kvx_line_cache* lines = nullptr;
    kvx_line_glyph* noted = nullptr;
    kvx_line_cache::font_key key{};
    uint32_t len = 0;
    uint64_t hash = 0;
    if (transparent != 0 && font.h.bits_per_pixel == 1 && kern <= Normal_Space && video_buffer != nullptr) {
        const size_t n = std::strlen(reinterpret_cast<const char*>(str));
        if (n >= 1 && n <= kvx_line_cache::max_glyphs && (lines = kvx_line_cache_here()) != nullptr) {
            len = static_cast<uint32_t>(n);
            key = {kvx_glyph_key(font, kvx_glyph_form::ink_fills), kern};
            hash = kvx_line_cache::hash_of(key, str, len);
            const kvx_line_cache::found f =
                lines->draw(font, key, video_buffer, start, str, len, hash, static_cast<uint8_t>(color & 0xFF));
            if (f == kvx_line_cache::found::drawn) return;
            if (f == kvx_line_cache::found::make) noted = lines->glyphs();
        }
    }
    int64_t advance = kern == Monospaced ? font.h.width + 1 : kern == Mono_Script ? font.h.width : 0;
    int64_t total_offset = 0;
    const glyph_drawer drawer(font, video_buffer, transparent, color);
    // An opaque font of a form the glyph cache does not hold draws each
    // glyph wholly inside by its direct loop, chosen here once for the
    // string, as Putch takes it from its kept decisions.
    const int h = font.h.height, w = font.h.width;
    const kept_loop loop = video_buffer != nullptr && h > 0 && w > 0 && font.h.character_num > 0
                               ? direct_loop_of(font.h, transparent != 0)
                               : kept_loop::none;
    const int64_t room = pc_frame_bytes - (int64_t{h - 1} * pc_screen_w + w);  // the last base wholly inside
    const uint8_t fg = static_cast<uint8_t>(color & 0xFF), bg = static_cast<uint8_t>(color >> 8);
    const auto draw = [&](int64_t base, int code) -> const kvx_glyph_stores* {
        if (loop == kept_loop::none || code >= font.h.character_num || base < 0 || base > room)
            return drawer.draw(base, code);
        draw_kept_loop(loop, video_buffer + base, font.character, uint64_t(code) * uint64_t(h) * uint64_t(w), h, w,
                       fg, bg);
        return nullptr;
    };
    // Opaque 1-bit rows of 8 spaced by the width: two glyphs side by side
    // at a time, each row of both one store of sixteen pixels (a pair not
    // wholly inside, or with a code past the table, glyph by glyph).
    if (loop == kept_loop::byte_rows && kern == Mono_Script) {
        const uint64_t bg8 = bg * ones8, mix8 = (fg ^ bg) * ones8;
        const int n = font.h.character_num;
        const uint8_t* p = str;
        int64_t base = start;
        for (; p[0] != 0 && p[1] != 0; p += 2, base += 16) {
            const int a = p[0], b = p[1];
            if (a < n && b < n && base >= 0 && base + 8 <= room) {
                const uint8_t* const rows_a = font.character + int64_t{a} * h;
                const uint8_t* const rows_b = font.character + int64_t{b} * h;
                uint8_t* dst = video_buffer + base;
                for (int row = 0; row < h; ++row, dst += pc_screen_w) {
                    const uint64_t pixels[2] = {opaque_8(rows_a[row], bg8, mix8), opaque_8(rows_b[row], bg8, mix8)};
                    std::memcpy(dst, pixels, 16);
                }
            } else {  // the direct loops, the same stores
                drawer.draw(base, a);
                drawer.draw(base + 8, b);
            }
        }
        if (*p != 0) drawer.draw(base, *p);
        return;
    }
    // Every other opaque font of a kept loop spaced by its width (+ 1): the
    // pen moves the same for every glyph, so each glyph is its kept loop
    // (chosen here, outside the loop over the glyphs) or the drawer.
    if (loop != kept_loop::none && (kern == Mono_Script || kern == Monospaced)) {
        const int n = font.h.character_num;
        const auto line = [&](auto kept) {
            int64_t base = start;
            for (const uint8_t* p = str; *p != 0; ++p, base += advance) {
                const int code = *p;
                if (code < n && base >= 0 && base <= room) {
                    draw_kept_loop(decltype(kept)::value, video_buffer + base, font.character,
                                   uint64_t(code) * uint64_t(h) * uint64_t(w), h, w, fg, bg);
                } else {
                    drawer.draw(base, code);
                }
            }
        };
        switch (loop) {
            case kept_loop::byte_rows:
                return line(std::integral_constant<kept_loop, kept_loop::byte_rows>{});
            case kept_loop::copy_rows_8:
                return line(std::integral_constant<kept_loop, kept_loop::copy_rows_8>{});
            case kept_loop::copy_rows_16:
                return line(std::integral_constant<kept_loop, kept_loop::copy_rows_16>{});
            case kept_loop::copy_rows:
                return line(std::integral_constant<kept_loop, kept_loop::copy_rows>{});
            default:
                return line(std::integral_constant<kept_loop, kept_loop::whole_bytes>{});
        }
    }
    // The noted stores stay valid while the glyph cache's arena is not
    // emptied by a glyph after them.
    const kvx_glyph_cache* const glyphs = kvx_glyph_cache_current;
    const uint64_t emptied = glyphs != nullptr ? glyphs->emptied() : 0;
    for (const uint8_t* p = str; *p != 0; ++p) {
        const int code = *p;
        // The entry the glyph was drawn from, when the cache's, has its ink
        // width (made from the same bytes, compared just now).
        const kvx_glyph_stores* drawn = draw(start + total_offset, code);
        if (noted != nullptr) noted[p - str] = {total_offset, code, drawn};
        const auto ink_width = [&] { return drawn != nullptr ? drawn->width : get_width(static_cast<int16_t>(code)); };
        switch (kern) {
            case Script:
                advance = ink_width();
                break;
            case Normal_Space:
                advance = ink_width() + 1;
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
        total_offset += advance;
    }
    if (noted != nullptr && glyphs != nullptr && glyphs == kvx_glyph_cache_current && glyphs->emptied() == emptied)
        lines->make(font, key, str, len, hash);
}
