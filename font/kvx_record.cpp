// The font record's helpers: block sizes, wholeness, equality, freeing and
// single pixels by the glyph packing.
#include "kvx_record.h"

#include <cstring>

#include "pc_memory.h"

namespace {

// Compares the scalar fields only; the three block pointers are left out, as two records may hold
// equal contents at different addresses.
bool same_fields(const KVX_Font& a, const KVX_Font& b) {
    return a.h.version == b.h.version && a.h.height == b.h.height && a.h.width == b.h.width &&
           a.h.bits_per_pixel == b.h.bits_per_pixel && a.h.character_num == b.h.character_num &&
           a.h.clear_pixel == b.h.clear_pixel && a.k.kern == b.k.kern &&
           a.palette.color_num == b.palette.color_num && a.palette.color_offset == b.palette.color_offset;
}

// The zero test comes first because a block of no bytes may be a null pointer, which memcmp must
// not be given even for length 0.
bool same_bytes(const void* a, const void* b, int64_t n) {
    return n == 0 || std::memcmp(a, b, static_cast<size_t>(n)) == 0;
}

// The first bit of pixel (col, row) of glyph `code`, or -1 when there is
// no such pixel to read.
int64_t pixel_bit(const KVX_Font& f, int code, int col, int row) {
    if (f.character == nullptr || !kvx_header_storable(f.h)) return -1;
    if (f.h.bits_per_pixel != 1 && f.h.bits_per_pixel != 8) return -1;
    if (code < 0 || code >= f.h.character_num || col < 0 || col >= f.h.width || row < 0 || row >= f.h.height)
        return -1;
    // Rows and glyphs follow one another without padding, so a row may start inside a byte. In an
    // 8x8 1-bit font, code 65, col 3, row 2 gives (65 * 8 + 2) * 8 + 3 = 4179: byte 522, mask 10h.
    const int64_t p = (int64_t{code} * f.h.height + row) * f.h.width + col;
    return p * f.h.bits_per_pixel;
}

}  // namespace

bool kvx_record_whole(const KVX_Font& f) {
    return kvx_header_storable(f.h) && f.character != nullptr &&
           (kvx_kern_block_bytes(f) == 0 || f.k.kern_string != nullptr) &&
           (kvx_palette_block_bytes(f.palette) == 0 || f.palette.color != nullptr);
}

bool kvx_record_equal(const KVX_Font& a, const KVX_Font& b) {
    if (!same_fields(a, b)) return false;
    if (a.character == nullptr && b.character == nullptr) return true;
    // Also settles the case of just one null glyph block, since that record is not whole.
    if (!kvx_record_whole(a) || !kvx_record_whole(b)) return false;
    // Sizes taken from `a` hold for `b` too, their fields being equal by now.
    return same_bytes(a.character, b.character, kvx_glyph_block_bytes(a.h)) &&
           same_bytes(a.k.kern_string, b.k.kern_string, kvx_kern_block_bytes(a)) &&
           same_bytes(a.palette.color, b.palette.color, kvx_palette_block_bytes(a.palette));
}

void kvx_record_free(KVX_Font* f) {
    if (f == nullptr) return;
    farfree(f->k.kern_string);
    farfree(f->character);
    farfree(f->palette.color);
    // Nulled so that a second call does not free the same blocks again.
    f->k.kern_string = nullptr;
    f->character = nullptr;
    f->palette.color = nullptr;
}

uint8_t kvx_pixel_get(const KVX_Font& f, int code, int col, int row) {
    const int64_t bit = pixel_bit(f, code, col, row);
    // Bit 0 is a real pixel, so only a negative result means none.
    if (bit < 0) return 0;
    if (f.h.bits_per_pixel == 8) return f.character[bit / 8];
    return (f.character[bit / 8] & (0x80u >> (bit % 8))) != 0 ? 1 : 0;
}

void kvx_pixel_set(KVX_Font* f, int code, int col, int row, uint8_t value) {
    if (f == nullptr) return;
    const int64_t bit = pixel_bit(*f, code, col, row);
    if (bit < 0) return;
    uint8_t& byte = f->character[bit / 8];
    if (f->h.bits_per_pixel == 8) {
        byte = value;
    } else {
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit % 8));
        // Changes one bit and keeps the other seven, which may belong to the next row or glyph.
        byte = static_cast<uint8_t>(value != 0 ? byte | mask : byte & ~mask);
    }
}
