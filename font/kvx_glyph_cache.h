// The glyph cache of the drawing code (font/kvx_draw.cpp, its only user;
// the line cache, kvx_line_cache.h, makes its entries from its stores):
// for a glyph drawn again with the same bytes, the stores that draw it,
// worked out once. It owns one cache a thread, its font tables and its arena.
//
// What an entry holds, by form:
//   ink fills   (1 bit, transparent): every run of ink of every row as
//               stores of 1, 2, 4, 8 or 16 bytes of the ink colour, one list a
//               size, each in row order with the index of each row's first;
//   ink copies  (8 bits, transparent): the same, each store a copy of the
//               glyph's pixels, held beside its place;
//   masks       (1 bit, opaque): each row as w bytes, FFh ink and 00h ground.
// An ink glyph drawn across the top or bottom edge twice in a row with the
// same rows inside also keeps the stores of those rows alone (clipped),
// laid out as a whole glyph's, so that a clipped glyph replays as a whole
// one; a glyph drawn across an edge at a new clip each time (scrolled) only
// notes its rows, and replays them from its own lists.
// A store's place is row * 320 + col from the glyph's top-left pixel.
//
// Never stale, by construction. Callers write the public font record's
// blocks whenever they like, so nothing is trusted that a write could
// change without the cache seeing it. An entry keeps a copy of every byte
// that holds a bit of its glyph (the first and the last may hold bits of
// the glyphs beside it too: a change there costs a remake, never a wrong
// pixel) and sits in the table of the fields that say how those bits are
// laid out and drawn (block, height, width, depth, clear pixel, form) at
// its code. What a glyph draws depends on nothing else: its pixels are
// those bytes read at the bit c * height * width * depth, and the form
// fixes which pixels are ink. A table is taken for a font by comparing the
// fields (by the drawer, or by Putch's check of the decisions it kept), and
// each lookup compares the bytes with the copy; only when all are equal are
// the stores used, so they are the stores the glyph's present bytes make.
// On a difference the copy is updated and the caller draws with the direct
// loops; the stores are made the next time the glyph is drawn with the same
// bytes. The block pointer is only part of the key that picks a table: a
// font freed and another allocated at the same place is caught by the bytes
// like any other change.
//
// No cliff when the glyphs drawn are more than the cache holds. More fonts
// drawn in turn than there are tables: a table is handed to another font
// only when it has not been taken in the last 64 takings, and a font that
// finds none is drawn by the direct loops. More glyphs than the arena holds:
// when the arena fills with stores made again (made, thrown away when it
// was last emptied, made again), no stores are made for the next 4096
// misses, twice as many each time in a row (at most about a million), so
// those glyphs cost the direct loops and a look-up, not the making.
//
// Bounded memory, whatever a font claims: 16 font tables (the font drawn
// least recently gives up its table), each with a slot for codes 0-255
// (higher codes are drawn by the direct loops), a fixed arena of 1 MiB for
// the entries and a scratch mask of 64 KiB for making them, about 1.3 MiB in
// all (the tables about 225 KiB), allocated on the first lookup of the
// thread. A slot holds what a hit needs to find the rest (the stores'
// counts, where the copy and the lists are); an entry is the copy of the
// glyph's bytes and then its lists, so that a hit reads one slot, and then
// at once one stretch of the arena. A glyph whose entry would take more than
// a sixteenth of the arena is never cached (the direct loops draw it), nor
// is a glyph of the ink forms whose box reaches further than 65536 bytes
// from its first (the places of its stores are 16 bits); a full arena
// empties every table, which then fill again.
#pragma once
#include <cstddef>
#include <cstdint>

#include "KVX_USE.h"

enum class kvx_glyph_form : uint8_t { ink_fills, ink_copies, masks };

// A glyph's stores, kept in its slot, valid until the next lookup. For the
// ink forms, `data` holds the lists of stores of 1, 2, 4, 8 and 16 bytes
// (copies none of 16), one after another, count[k] stores of 1 << k bytes
// each, in uint16s: a fill
// is its place (one), a copy its place and the 1 << k bytes it stores
// (taken from the glyph's pixels, then zeros: five, so that a copy is one
// load and one store); after them each row's first stores, row r's stores
// of size k being rows(k)[r] .. rows(k)[r + 1] - 1 of that list. For masks,
// row r is data[r * w .. r * w + w - 1]. A place fits 16 bits because
// glyphs whose box reaches further than 65536 bytes are not cached. Each
// list of fills is padded to a multiple of four with repeats of its last,
// which the rows' first stores do not count.
// Every form keeps the glyph's ink width, which Putstr's spacing options
// 2 and 3 take from the entry of the glyph they have just drawn.
// The sizes of store: 1, 2, 4, 8 and 16 bytes (16: fills only).
constexpr int kvx_glyph_sizes = 5;
struct kvx_glyph_stores {
    const uint8_t* data;
    uint16_t count[kvx_glyph_sizes];
    int16_t width;  // what get_width gives for the glyph: one past its rightmost ink, w / 2 + 1 if blank

    // The list of stores of 1 << k bytes (k = kvx_glyph_sizes: one past the
    // last list), each Words uint16s: 1 for fills, 5 for copies.
    template <int Words>
    const uint16_t* at(int k) const {
        const auto* p = reinterpret_cast<const uint16_t*>(data);
        for (int i = 0; i < k; ++i) p += uint32_t{count[i]} * Words;
        return p;
    }
    // The index of the first store of size k of each row of an h-row glyph.
    template <int Words>
    const uint16_t* rows(int k, int h) const {
        return at<Words>(kvx_glyph_sizes) + k * (h + 1);
    }
};

// What picks a font's table: the same for every glyph of one font and
// form, worked out once per Putch or per string.
struct kvx_glyph_font_key {
    const uint8_t* block;
    uint64_t shape;  // height, width, depth, clear pixel, form: a byte each
};

inline kvx_glyph_font_key kvx_glyph_key(const KVX_Font& f, kvx_glyph_form form) {
    const uint64_t shape = uint64_t{f.h.height} | uint64_t{f.h.width} << 8 | uint64_t{f.h.bits_per_pixel} << 16 |
                           uint64_t{f.h.clear_pixel} << 24 | uint64_t(form) << 32;
    return {f.character, shape};
}

// The bytes of a block that hold a bit of glyph c of glyph_bits bits (the
// glyph's pixels are its bits from c * glyph_bits): `bytes` of them from
// `first`.
struct kvx_glyph_span {
    uint32_t first, bytes;
};
inline kvx_glyph_span kvx_glyph_span_of(uint64_t glyph_bits, int c) {
    const uint64_t bit = uint64_t(c) * glyph_bits;
    const auto first = static_cast<uint32_t>(bit >> 3);
    return {first, static_cast<uint32_t>(((bit + glyph_bits + 7) >> 3) - first)};
}

class kvx_glyph_cache {
    // built_8, built_16, built_32, built_64: its stores made, its bytes at
    // most 8, 16, 32 or 64 (small_hit's, which the state tells how to
    // compare); built_large: its stores made, more bytes. The built states
    // are consecutive (find takes them as one range).
    enum slot_state : uint8_t { empty, copied, built_8, built_16, built_32, built_64, built_large, too_big };
    // Glyph c's place in its font's table, with its stores, so that a hit
    // reads the slot and then, at once, both the copy and the lists. Its
    // entry in the arena, from `entry`: the copy of the `bytes` bytes from
    // the glyph's `first` byte of the block, then its store lists and each
    // row's first stores (read only for a clipped glyph), or its masks;
    // `room` bytes in all.
    struct slot {
        kvx_glyph_stores stores;  // valid once built; first, so that a hit's stores are the slot's address
        uint8_t* entry;
        uint32_t first, bytes, room;
        slot_state state;
        bool was_built;  // its stores were made before the arena was last emptied (filled)
        // The rows r0 .. r1 - 1 of the glyph's last draw across the top or
        // bottom edge (r1 0: none yet), and their stores alone once made
        // (clipped), in the arena; dropped whenever the stores are made.
        uint8_t clip_r0, clip_r1;
        kvx_glyph_stores* clip;
    };

public:
    static constexpr int fonts = 16;  // font tables
    static constexpr int codes = 256;  // codes a table holds
    // A table taken for a font within the last keep_tables takings (of any
    // table) is not handed to another font (table_for).
    static constexpr uint64_t keep_tables = 4 * fonts;
    // The misses for which no stores are made when the arena has been
    // filled by stores made again (filled): the first time, and at most.
    static constexpr uint32_t first_freeze = 4096, max_freeze = 1u << 20;

    // The glyphs of one font and form, by code.
    struct font_table {
        kvx_glyph_font_key key;
        uint64_t drawn;  // when a drawer last took it
        slot slots[codes];
    };

    explicit kvx_glyph_cache(uint32_t arena_bytes);
    ~kvx_glyph_cache();
    kvx_glyph_cache(const kvx_glyph_cache&) = delete;
    kvx_glyph_cache& operator=(const kvx_glyph_cache&) = delete;
    bool allocated() const { return arena != nullptr; }
    // How often the arena was emptied: a glyph's stores stay valid while
    // this count stands, its table is not given to another font and its
    // glyph is not looked up with other bytes (Putstr's line cache makes a
    // line's entry from the stores its glyphs were drawn from).
    uint64_t emptied() const { return empties; }

    // The table of the font with this key (made for it when it has none,
    // in place of the table drawn least recently), or null when every table
    // was taken within the last keep_tables takings (more fonts drawn in
    // turn than tables: this font is drawn without the cache this time).
    // Valid while the cache lives; its key is another font's only after a
    // later table_for.
    font_table* table_for(const kvx_glyph_font_key& key);

    // The stores of glyph c (0 <= c < character_num of the walkable record
    // whose table this is, its block at `block`), or null when the direct
    // loops draw it this time: first sight, its bytes changed since its
    // last draw, too big, a code past the table.
    [[gnu::always_inline]] const kvx_glyph_stores* find(font_table& t, const uint8_t* block, int c) {
        if (static_cast<unsigned>(c) >= static_cast<unsigned>(codes)) return nullptr;
        slot& e = t.slots[c];
        // The hit, inline; every other case out of line.
        if (e.state >= built_8 && e.state <= built_large && same_bytes(block + e.first, e.entry, e.bytes))
            return &e.stores;
        return miss(t, e, c);
    }
    // The same stores on a hit of a glyph of at most 64 bytes (the 1-bit
    // fonts of 8x8, 11x22, 16x16 and 16x32) of code c, 0 <= c < codes; null
    // on every other case, which find then takes. It calls no function and
    // needs few registers, so that a caller with nothing else to do on a hit
    // keeps few.
    [[gnu::always_inline]] static const kvx_glyph_stores* small_hit(const font_table& t, const uint8_t* block, int c) {
        const slot* const e = t.slots + c;
        const kvx_glyph_stores* const hit = &e->stores;
        const uint8_t *const a = block + e->first, *const b = e->entry;
        const uint32_t n = e->bytes;
        bool same;
        if (e->state == built_32) {
            same = same_32(a, b, n);
        } else if (e->state == built_8) {
            same = same_8(a, b, n);
        } else if (e->state == built_16) {
            same = same_16(a, b, n);
        } else if (e->state == built_64) {
            same = same_64(a, b, n);
        } else {
            return nullptr;
        }
        return same ? hit : nullptr;
    }

    // For a glyph across the top or bottom edge whose stores a lookup has
    // just given (hit, from find or small_hit), of an ink form (copies:
    // ink_copies) and h rows: the stores of its rows r0 .. r1 - 1 alone
    // (0 <= r0 < r1 <= h), laid out as a whole glyph's (each size's list
    // padded as a whole glyph's are, no rows' first stores), their places
    // from the first pixel of row r0, so that they replay as a whole
    // glyph's. Kept for the glyph's last clip, made on its second draw in a
    // row across an edge with the same rows inside; null otherwise (the
    // first draw with those rows, or the arena full), when the caller
    // replays the rows from hit's own lists. Valid until the next lookup.
    const kvx_glyph_stores* clipped(const kvx_glyph_stores* hit, int h, bool copies, int r0, int r1) {
        static_assert(offsetof(slot, stores) == 0);
        slot& e = *reinterpret_cast<slot*>(const_cast<kvx_glyph_stores*>(hit));
        if (e.clip_r0 == r0 && e.clip_r1 == r1) return e.clip != nullptr ? e.clip : make_clip(e, h, copies);
        e.clip_r0 = static_cast<uint8_t>(r0);
        e.clip_r1 = static_cast<uint8_t>(r1);
        e.clip = nullptr;
        return nullptr;
    }

    // The stores on a hit of a glyph of more than 64 bytes of code c, 0 <=
    // c < codes (the library's compare, which takes wide steps); null on
    // every other case, which find then takes.
    static const kvx_glyph_stores* large_hit(const font_table& t, const uint8_t* block, int c) {
        const slot* const e = t.slots + c;
        if (e->state != built_large) return nullptr;
        return __builtin_memcmp(block + e->first, e->entry, e->bytes) == 0 ? &e->stores : nullptr;
    }

private:
    kvx_glyph_stores* make_clip(slot& e, int h, bool copies);
    // Whether n bytes at a and b are equal. Up to 64 bytes, a fixed set of
    // loads for each of 8, (8, 16], (16, 32] and (32, 64] (8, 8, 16 and 16
    // bytes each), the first half from the start and the second from the
    // end (they overlap), their differences gathered and tested once; 4, 2,
    // 1 bytes below 8. Past 64 bytes the library's compare, which takes
    // wider steps. small_hit takes only the sizes up to 64, whose loads need
    // few registers.
    template <unsigned Size>
    [[gnu::always_inline]] static uint64_t load(const uint8_t* p) {
        uint64_t v = 0;
        __builtin_memcpy(&v, p, Size);
        return v;
    }
    [[gnu::always_inline]] static uint64_t differ8(const uint8_t* a, const uint8_t* b, uint32_t at) {
        return load<8>(a + at) ^ load<8>(b + at);
    }
    using v16 = uint64_t __attribute__((vector_size(16)));
    [[gnu::always_inline]] static v16 differ16(const uint8_t* a, const uint8_t* b, uint32_t at) {
        v16 x, y;
        __builtin_memcpy(&x, a + at, 16);
        __builtin_memcpy(&y, b + at, 16);
        return x ^ y;
    }
    [[gnu::always_inline]] static bool same_bytes(const uint8_t* a, const uint8_t* b, uint32_t n) {
        if (n > 64) return __builtin_memcmp(a, b, n) == 0;
        if (n > 32) return same_64(a, b, n);
        if (n > 16) return same_32(a, b, n);
        if (n > 8) return same_16(a, b, n);
        return same_8(a, b, n);
    }
    // n <= 8 bytes.
    [[gnu::always_inline]] static bool same_8(const uint8_t* a, const uint8_t* b, uint32_t n) {
        if (n == 8) return differ8(a, b, 0) == 0;
        if (n >= 4) return load<4>(a) == load<4>(b) && load<4>(a + n - 4) == load<4>(b + n - 4);
        if (n >= 2) return load<2>(a) == load<2>(b) && load<2>(a + n - 2) == load<2>(b + n - 2);
        return a[0] == b[0];
    }
    // 8 < n <= 16 bytes.
    [[gnu::always_inline]] static bool same_16(const uint8_t* a, const uint8_t* b, uint32_t n) {
        return (differ8(a, b, 0) | differ8(a, b, n - 8)) == 0;
    }
    // 32 < n <= 64 bytes.
    [[gnu::always_inline]] static bool same_64(const uint8_t* a, const uint8_t* b, uint32_t n) {
        const v16 d = differ16(a, b, 0) | differ16(a, b, 16) | differ16(a, b, n - 32) | differ16(a, b, n - 16);
        return (d[0] | d[1]) == 0;
    }
    // 16 < n <= 32 bytes.
    [[gnu::always_inline]] static bool same_32(const uint8_t* a, const uint8_t* b, uint32_t n) {
        const v16 d = differ16(a, b, 0) | differ16(a, b, n - 16);
        return (d[0] | d[1]) == 0;
    }

    const kvx_glyph_stores* miss(font_table& t, slot& e, int c);
    const kvx_glyph_stores* build(font_table& t, slot& e, int c);
    void reset();
    void filled();
    uint8_t* take(uint32_t n);

    // table_for's memory of a font's last taking, by a hash of its key: its
    // table, or none (-1) until the clock reaches none_until. Only a
    // shortcut: a table it names is compared with the font's key first.
    struct table_hint {
        kvx_glyph_font_key key{};
        uint64_t none_until = 0;
        int table = -1;
    };
    table_hint hints[256];

    font_table* tables;
    uint64_t draws = 0;  // table_for's clock
    uint64_t empties = 0;
    uint32_t builds = 0, rebuilds = 0;  // stores made since the arena was last emptied; of them, made before
    uint32_t frozen = 0;                // misses still to come without stores made (filled)
    uint32_t freeze_length = first_freeze;
    uint8_t* scratch;  // a glyph's mask while its stores are made
    uint8_t* arena;
    uint32_t arena_size, used = 0;
};

// This thread's cache, made on first use; null when it cannot be allocated
// (the caller then draws with the direct loops).
kvx_glyph_cache* kvx_glyph_cache_make();
inline thread_local kvx_glyph_cache* kvx_glyph_cache_current = nullptr;
inline thread_local bool kvx_glyph_cache_off = false;
// Counts the changes of this thread's cache: made, dropped, turned off or
// on. A drawer's decisions are kept with the count they were made under and
// taken only while it stands.
inline thread_local uint64_t kvx_glyph_cache_changes = 0;
inline kvx_glyph_cache* kvx_glyph_cache_here() {
    if (kvx_glyph_cache_off) return nullptr;
    return kvx_glyph_cache_current != nullptr ? kvx_glyph_cache_current : kvx_glyph_cache_make();
}

// Benchmarks and tests only: with `off`, this thread's draws take the direct
// loops and leave the cache alone; kvx_glyph_cache_arena_bytes (0: the
// default) sets the arena of caches made after it, to make it overflow.
inline void kvx_glyph_cache_turn_off(bool off) {
    kvx_glyph_cache_off = off;
    ++kvx_glyph_cache_changes;
}
void kvx_glyph_cache_arena_bytes(uint32_t bytes);
// Drops this thread's cache (the next lookup makes a new one).
void kvx_glyph_cache_drop();
