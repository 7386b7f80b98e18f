// The glyph cache of the drawing code (font/kvx_draw.cpp, its only user):
// for a glyph drawn again with the same bytes, the stores that draw it,
// worked out once. It owns one cache a thread, its entries and its arena.
//
// What an entry holds, by form:
//   ink fills   (1 bit, transparent): every run of ink of every row as
//               stores of 1, 2, 4 or 8 bytes of the ink colour, one list a
//               size, each in row order with the index of each row's first;
//   ink copies  (8 bits, transparent): the same, each store a copy from the
//               entry's copy of the glyph's pixels;
//   masks       (1 bit, opaque): each row as w bytes, FFh ink and 00h ground.
// A store's place is row * 320 + col from the glyph's top-left pixel.
//
// Never stale, by construction. Callers write the public font record's
// blocks whenever they like, so nothing is trusted that a write could
// change without the cache seeing it. An entry keeps a copy of every byte
// that holds a bit of its glyph and the fields that say how those bits are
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
// Bounded memory, whatever a font claims: a fixed table of entries (two ways
// a set, so two fonts drawn in turn keep their glyphs), a fixed arena for the
// copies and lists and a fixed scratch row, allocated on the first lookup. A
// glyph whose entry would take more than a sixteenth of the arena is never
// cached; a full arena empties the whole cache, which then fills again.
#pragma once
#include <cstdint>

#include "KVX_USE.h"

enum class kvx_glyph_form : uint8_t { ink_fills, ink_copies, masks };

// An entry's stores, valid until the next lookup. For the ink forms,
// store k of size 1 << k: fills at[k][i] (the place), copies at[k][2i] (the
// place) and at[k][2i + 1] (the byte of `pixels` it copies from); row r's
// stores of size k are rows[k][r] .. rows[k][r + 1] - 1. For masks, row r is
// pixels[r * w .. r * w + w - 1].
struct kvx_glyph_stores {
    const uint8_t* pixels;
    const uint32_t* at[4];
    const uint16_t* rows[4];
};

// The part of a lookup that is the same for every glyph of one font, one
// form: worked out once per string.
struct kvx_glyph_font_key {
    const uint8_t* block;
    uint64_t shape;  // height, width, depth, clear pixel, form
    uint64_t hash;
    int32_t glyph_bits;  // height * width * depth
    int32_t character_num;
};

class kvx_glyph_cache;

// This thread's cache, made on first use; null when it cannot be allocated
// (the caller then draws with the direct loops).
kvx_glyph_cache* kvx_glyph_cache_here();

kvx_glyph_font_key kvx_glyph_key(const KVX_Font& f, kvx_glyph_form form);

// The stores of glyph c (0 <= c < character_num, the record walkable), or
// null when the direct loops draw it this time: first sight, its bytes
// changed since the last draw, too big for the cache.
const kvx_glyph_stores* kvx_glyph_find(kvx_glyph_cache* cache, const kvx_glyph_font_key& key, int c);

// Benchmarks and tests only: with `off`, this thread's draws take the direct
// loops and leave the cache alone; kvx_glyph_cache_arena_bytes (0: the
// default) shrinks the arena of caches made after it, to make it overflow.
void kvx_glyph_cache_turn_off(bool off);
bool kvx_glyph_cache_off();
void kvx_glyph_cache_arena_bytes(uint32_t bytes);
// Drops this thread's cache (the next lookup makes a new one).
void kvx_glyph_cache_drop();
