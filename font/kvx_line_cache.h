// The line cache of the drawing code (font/kvx_draw.cpp, Putstr, its only
// user): for a string drawn again in a transparent 1-bit font whose glyphs
// have the same bytes, the fills that draw the whole line, made once from
// the glyph cache's stores of its glyphs. It owns one cache a thread, its
// slots and its arena.
//
// Why a line: drawn glyph by glyph, every glyph pays its look-up and four
// short loops of stores, which cost a small glyph more than its stores. An
// entry holds the line's fills of each size in one list, so a replay is
// four long loops. The fills are all of the one ink colour, so their order
// does not matter, even where the boxes of two glyphs overlap.
//
// Never stale, as the glyph cache (kvx_glyph_cache.h). An entry keeps the
// string, what says how its glyphs are laid out, drawn and spaced (height,
// width, depth, clear pixel, spacing option), the least glyph count that
// gives every code of the string a glyph, and a copy of the block from the
// first byte that holds a bit of one of its glyphs to the last (a change to
// another glyph between them costs a remake, never a wrong pixel). A replay
// compares all of them with the font and the string as they are now (the
// block by its bytes, wherever it lies), and draws from the entry only when
// all are equal. What the line draws depends on nothing else: the
// places of its glyphs follow from the spacing option, the width and the
// glyphs' ink. A place is counted from the top-left pixel of the line's
// first box, so an entry draws its line at any place where the whole line
// lies inside the frame; elsewhere the line is drawn glyph by glyph.
//
// When: a slot remembers the last line seen at it (by a hash of the string
// and the font), and a line's entry is made on its second sight, from the
// stores its glyphs were just drawn from. A line drawn once costs its hash
// and one probe. Lines of more than 255 glyphs, of glyphs of more than 64
// bytes (where the look-up weighs little on the stores), whose glyphs lie
// further apart in the block than 4 KiB, with a code without a glyph or a
// glyph drawn without the cache are not kept.
//
// Bounded memory, whatever a font claims: 256 slots and an arena of
// 256 KiB, allocated on the first line of the thread; an entry of more
// than an eighth of the arena is never made, and a full arena empties
// every slot.
#pragma once
#include <cstdint>

#include "KVX_USE.h"
#include "kvx_glyph_cache.h"

// A glyph of a line drawn glyph by glyph: its box's first index from the
// first box's, and the glyph cache's stores it was drawn from (null when it
// was not drawn from stores).
struct kvx_line_glyph {
    int64_t offset;
    int code;
    const kvx_glyph_stores* stores;
};

class kvx_line_cache {
public:
    static constexpr uint32_t max_glyphs = 255;
    static constexpr uint32_t max_glyph_bytes = 64;
    static constexpr uint32_t max_copy = 4096;  // the block's bytes an entry copies

    // What a line is drawn from besides its string: the glyph cache's key
    // of the font (block and shape) and the spacing option.
    struct font_key {
        kvx_glyph_font_key glyphs;
        uint8_t kern;
    };

    explicit kvx_line_cache(uint32_t arena_bytes);
    ~kvx_line_cache();
    kvx_line_cache(const kvx_line_cache&) = delete;
    kvx_line_cache& operator=(const kvx_line_cache&) = delete;
    bool allocated() const { return arena != nullptr; }

    // The hash a line is kept under: of its len bytes and its font.
    static uint64_t hash_of(const font_key& k, const uint8_t* str, uint32_t len);

    enum class found : uint8_t {
        drawn,  // drawn from its entry
        make,   // to be drawn glyph by glyph, and then its entry made (make)
        none,   // to be drawn glyph by glyph
    };
    // The line `str` (len bytes, 1 <= len <= max_glyphs, its hash) of a
    // transparent 1-bit font `f` (its key k), its first box at target index
    // `base`, ink `fg`.
    found draw(const KVX_Font& f, const font_key& k, uint8_t* target, int64_t base,
               const uint8_t* str, uint32_t len, uint64_t hash, uint8_t fg);

    // Where the caller notes the len glyphs of a line draw found as `make`.
    kvx_line_glyph* glyphs() { return noted; }
    // Makes the entry of the line just drawn glyph by glyph, from glyphs():
    // nothing when a glyph was not drawn from stores, is too big, or the
    // line reaches further than the frame.
    void make(const KVX_Font& f, const font_key& k, const uint8_t* str, uint32_t len,
              uint64_t hash);

    // Every slot emptied and the arena freed.
    void reset();

private:
    struct entry;
    struct slot {
        uint64_t hash = 0;
        entry* line = nullptr;  // null: only seen, or nothing
    };
    static constexpr int slot_count = 256;

    slot slots[slot_count];
    kvx_line_glyph noted[max_glyphs];
    uint8_t* arena;
    uint32_t arena_size, used = 0;
};

// This thread's line cache, made on first use and emptied whenever the
// glyph cache changes (made, dropped, turned off or on); null while the
// glyph cache or the line cache is turned off, or when it cannot be
// allocated.
kvx_line_cache* kvx_line_cache_here();

// Benchmarks and tests only: with `off`, this thread's lines are drawn
// glyph by glyph, as without the line cache.
void kvx_line_cache_turn_off(bool off);
// Tests only: with `alike`, every line hashes alike, so that only the
// compare of an entry with the line tells lines apart.
void kvx_line_cache_hash_alike(bool alike);
