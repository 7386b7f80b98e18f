// The glyph cache of the drawing code (font/kvx_draw.cpp, its only user):
// for a glyph drawn again with the same bytes, the stores that draw it,
// worked out once. It owns one cache a thread, its entries and its arena.
//
// What an entry holds, by form:
//   ink fills   (1 bit, transparent): every run of ink of every row as
//               stores of 1, 2, 4 or 8 bytes of the ink colour, one list a
//               size, each in row order with the index of each row's first;
//   ink copies  (8 bits, transparent): the same, each store a copy of the
//               glyph's pixels, held beside its place;
//   masks       (1 bit, opaque): each row as w bytes, FFh ink and 00h ground.
// A store's place is row * 320 + col from the glyph's top-left pixel.
//
// Never stale, by construction. Callers write the public font record's
// blocks whenever they like, so nothing is trusted that a write could
// change without the cache seeing it. An entry keeps a copy of every byte
// that holds a bit of its glyph (the first and the last may hold bits of
// the glyphs beside it too: a change there costs a remake, never a wrong
// pixel) and the fields that say how those bits are
// laid out and drawn (block, code, height, width, depth, clear pixel, form).
// What a glyph draws depends on nothing else: its pixels are those bytes
// read at the bit c * height * width * depth, and the form fixes which
// pixels are ink. Each lookup compares the fields and then the bytes with
// the copy; only when all are equal are the stores used, so they are the
// stores the glyph's present bytes make. On a difference the copy is
// updated and the caller draws with the direct loops; the stores are made
// the next time the glyph is drawn with the same bytes. The block pointer
// is only the key that picks an entry: a font freed and another allocated at
// the same place is caught by the bytes like any other change.
//
// Bounded memory, whatever a font claims: a fixed table of 2048 entries
// (1024 sets of two ways, so two fonts drawn in turn keep their glyphs), a
// fixed arena of 1 MiB for the copies and lists and a scratch mask of 64 KiB
// for making them, about 1.3 MiB in all, allocated on the first lookup of
// the thread. A glyph whose entry would take more than a sixteenth of the
// arena is never cached (the direct loops draw it); a full arena empties the
// whole cache, which then fills again.
#pragma once
#include <cstdint>

#include "KVX_USE.h"

enum class kvx_glyph_form : uint8_t { ink_fills, ink_copies, masks };

// An entry's stores, valid until the next lookup. For the ink forms,
// store i of size 1 << k: fills at[k][i] (the place), copies at[k][3i] (the
// place) and at[k][3i + 1 .. 3i + 2] (the 1 << k bytes it stores, taken from
// the entry's copy of the glyph, then zeros: a copy is one load and one
// store); row r's stores of size k are rows[k][r] .. rows[k][r + 1] - 1, and
// count[k] is the glyph's number of them. For masks, row r is
// pixels[r * w .. r * w + w - 1].
// Every form keeps the glyph's ink width, which Putstr's spacing options
// 2 and 3 take from the entry of the glyph they have just drawn.
struct kvx_glyph_stores {
    const uint8_t* pixels;
    const uint32_t* at[4];
    const uint32_t* end;  // ink forms: one past the last store; at[k + 1] is where at[k] ends
    const uint16_t* rows[4];
    uint32_t count[4];
    int16_t width;  // what get_width gives for the glyph: one past its rightmost ink, w / 2 + 1 if blank
};

// The part of a lookup that is the same for every glyph of one font and
// form: worked out once per Putch or per string.
struct kvx_glyph_font_key {
    const uint8_t* block;
    uint64_t shape;  // height, width, depth, clear pixel, form: a byte each
    uint64_t hash;
};

inline kvx_glyph_font_key kvx_glyph_key(const KVX_Font& f, kvx_glyph_form form) {
    const uint64_t shape = uint64_t{f.h.height} | uint64_t{f.h.width} << 8 | uint64_t{f.h.bits_per_pixel} << 16 |
                           uint64_t{f.h.clear_pixel} << 24 | uint64_t(form) << 32;
    return {f.character, shape, (reinterpret_cast<uintptr_t>(f.character) ^ shape << 20) * 0xC2B2AE3D27D4EB4Full};
}

class kvx_glyph_cache {
public:
    static constexpr int set_bits = 10;  // 1024 sets of two ways
    static constexpr int sets = 1 << set_bits;

    explicit kvx_glyph_cache(uint32_t arena_bytes);
    ~kvx_glyph_cache();
    kvx_glyph_cache(const kvx_glyph_cache&) = delete;
    kvx_glyph_cache& operator=(const kvx_glyph_cache&) = delete;
    bool allocated() const { return arena != nullptr; }

    // The stores of glyph c (0 <= c < character_num of a walkable record
    // whose key this is), or null when the direct loops draw it this time:
    // first sight, its bytes changed since its last draw, too big.
    [[gnu::always_inline]] const kvx_glyph_stores* find(const kvx_glyph_font_key& key, int c) {
        const uint64_t shape_code = key.shape | uint64_t(c) << 40;
        const size_t set = static_cast<size_t>(((key.hash + uint64_t(c)) * 0x9E3779B97F4A7C15ull) >> (64 - set_bits));
        entry* const ways = &entries[2 * set];
        entry* e;
        if (ways[0].block == key.block && ways[0].shape_code == shape_code) {
            e = &ways[0];
            recent[set] = 0;
        } else if (ways[1].block == key.block && ways[1].shape_code == shape_code) {
            e = &ways[1];
            recent[set] = 1;
        } else {
            return first_sight(key, c, set);
        }
        // The hit, inline; every other case out of line.
        if (e->state == built && same_bytes(key.block + e->first, arena + e->at, e->bytes)) return &e->stores;
        return not_built_or_changed(*e, key);
    }

private:
    enum entry_state : uint8_t { empty, copied, built, too_big };
    struct entry {
        const uint8_t* block;
        uint64_t shape_code;  // the key's shape with the code in bits 40 and up
        uint32_t first;       // the glyph's first byte in the block
        uint32_t bytes;       // the bytes that hold its bits, copied at `at`
        uint32_t at, room;    // its place in the arena and the bytes it may use
        entry_state state;
        kvx_glyph_stores stores;
    };

    // Whether n bytes at a and b are equal: 8 bytes a compare (the last
    // eight first, then from the start, the last step overlapping them),
    // and 4, 2, 1 below 8.
    template <unsigned Size>
    [[gnu::always_inline]] static uint64_t load(const uint8_t* p) {
        uint64_t v = 0;
        __builtin_memcpy(&v, p, Size);
        return v;
    }
    [[gnu::always_inline]] static bool same_bytes(const uint8_t* a, const uint8_t* b, uint32_t n) {
        if (n >= 8) {
            if (load<8>(a + n - 8) != load<8>(b + n - 8)) return false;
            for (uint32_t at = 0; at + 8 < n; at += 8)
                if (load<8>(a + at) != load<8>(b + at)) return false;
            return true;
        }
        if (n >= 4) return load<4>(a) == load<4>(b) && load<4>(a + n - 4) == load<4>(b + n - 4);
        if (n >= 2) return load<2>(a) == load<2>(b) && load<2>(a + n - 2) == load<2>(b + n - 2);
        return a[0] == b[0];
    }

    const kvx_glyph_stores* not_built_or_changed(entry& e, const kvx_glyph_font_key& key);
    const kvx_glyph_stores* first_sight(const kvx_glyph_font_key& key, int c, size_t set);
    const kvx_glyph_stores* build(entry& e, const kvx_glyph_font_key& key);
    void reset();
    uint32_t take(uint32_t n);

    entry* entries;
    uint8_t* recent;   // the way used last in each set
    uint8_t* scratch;  // a glyph's mask while its stores are made
    uint8_t* arena;
    uint32_t arena_size, used = 0;
};

// This thread's cache, made on first use; null when it cannot be allocated
// (the caller then draws with the direct loops).
kvx_glyph_cache* kvx_glyph_cache_make();
inline thread_local kvx_glyph_cache* kvx_glyph_cache_current = nullptr;
inline thread_local bool kvx_glyph_cache_off = false;
inline kvx_glyph_cache* kvx_glyph_cache_here() {
    if (kvx_glyph_cache_off) return nullptr;
    return kvx_glyph_cache_current != nullptr ? kvx_glyph_cache_current : kvx_glyph_cache_make();
}

// Benchmarks and tests only: with `off`, this thread's draws take the direct
// loops and leave the cache alone; kvx_glyph_cache_arena_bytes (0: the
// default) sets the arena of caches made after it, to make it overflow.
inline void kvx_glyph_cache_turn_off(bool off) { kvx_glyph_cache_off = off; }
void kvx_glyph_cache_arena_bytes(uint32_t bytes);
// Drops this thread's cache (the next lookup makes a new one).
void kvx_glyph_cache_drop();
