// The glyph cache: its allocation, the misses of a lookup and the making of
// an entry's stores (kvx_glyph_cache.h says what is kept and why it is exact).
#include "kvx_glyph_cache.h"

#include <cstring>
#include <memory>
#include <new>

#include "pc_video.h"

namespace {

constexpr uint32_t default_arena = 1u << 20;
constexpr int max_pixels = 255 * 255;

uint32_t round8(uint64_t n) { return static_cast<uint32_t>((n + 7) & ~uint64_t{7}); }

thread_local uint32_t arena_request = 0;

struct cache_holder {
    std::unique_ptr<kvx_glyph_cache> cache;
    ~cache_holder() {
        kvx_glyph_cache_current = nullptr;
        ++kvx_glyph_cache_changes;
    }
};

cache_holder& holder() {
    thread_local cache_holder h;
    return h;
}

// Each store that draws a run of `len` pixels from column col of a row:
// fn(k, col) for a store of 1 << k bytes at col. Sixteen bytes a step from
// 16 on when Wide (fills), else eight bytes a step from 8 on, the last
// overlapping the one before; 4, 2 or 1 bytes below 8, the second store
// left out where the first covers the run.
template <bool Wide, typename Fn>
inline void each_store(int col, int len, Fn fn) {
    if (Wide && len >= 16) {
        for (int k = 0; k + 16 < len; k += 16) fn(4, col + k);
        fn(4, col + len - 16);
    } else if (len >= 8) {
        for (int k = 0; k + 8 < len; k += 8) fn(3, col + k);
        fn(3, col + len - 8);
    } else if (len >= 4) {
        fn(2, col);
        if (len > 4) fn(2, col + len - 4);
    } else if (len >= 2) {
        fn(1, col);
        if (len > 2) fn(1, col + len - 2);
    } else {
        fn(0, col);
    }
}

// Every run of non-zero bytes of each row of an h x w mask: fn(row, col, len).
template <typename Fn>
inline void each_run(const uint8_t* mask, int h, int w, Fn fn) {
    for (int row = 0; row < h; ++row, mask += w) {
        for (int col = 0; col < w;) {
            if (mask[col] == 0) {
                ++col;
                continue;
            }
            int end = col + 1;
            while (end < w && mask[end] != 0) ++end;
            fn(row, col, end - col);
            col = end;
        }
    }
}

}  // namespace

kvx_glyph_cache::kvx_glyph_cache(uint32_t arena_bytes)
    : tables(new (std::nothrow) font_table[fonts]()),
      scratch(new (std::nothrow) uint8_t[max_pixels]),
      arena(new (std::nothrow) uint8_t[arena_bytes]),
      arena_size(arena_bytes) {
    if (tables == nullptr || scratch == nullptr || arena == nullptr) {
        delete[] arena;
        arena = nullptr;  // not allocated(): dropped by its maker
        return;
    }
    reset();
}

kvx_glyph_cache::~kvx_glyph_cache() {
    delete[] tables;
    delete[] scratch;
    delete[] arena;
}

// Every slot emptied and the arena freed; the tables keep their fonts, and
// each slot remembers whether its glyph's stores were ever made.
void kvx_glyph_cache::reset() {
    for (int i = 0; i < fonts; ++i) {
        for (slot& e : tables[i].slots) {
            const bool built = e.was_built || (e.state >= built_8 && e.state <= built_large);
            e = slot{};
            e.was_built = built;
        }
    }
    used = 0;
    ++empties;
}

// The arena is full: it is emptied. When most of the stores made since it
// was last emptied had been made before, the glyphs drawn are more than it
// holds, and each one's stores are made, thrown away and made again, which
// costs more than drawing it by the direct loops: no stores are made for
// the next `frozen` misses (twice as many each time this happens in a row,
// up to max_freeze), and those glyphs are drawn by the direct loops.
void kvx_glyph_cache::filled() {
    if (rebuilds * 2 > builds) {
        frozen = freeze_length;
        freeze_length = freeze_length < max_freeze / 2 ? freeze_length * 2 : max_freeze;
    } else {
        freeze_length = first_freeze;
    }
    builds = rebuilds = 0;
    reset();
}

// n bytes of the arena (n a multiple of 8), or null when it is full.
uint8_t* kvx_glyph_cache::take(uint32_t n) {
    if (n > arena_size - used) return nullptr;
    used += n;
    return arena + (used - n);
}

kvx_glyph_cache::font_table* kvx_glyph_cache::table_for(const kvx_glyph_font_key& key) {
    const uint64_t now = ++draws;
    const auto same = [&](const kvx_glyph_font_key& k) { return k.block == key.block && k.shape == key.shape; };
    // What the last taking for this font found, by a hash of its key: its
    // table (when that table is still the font's), or that it had none.
    const uint64_t mixed = (reinterpret_cast<uintptr_t>(key.block) ^ key.shape) * 0x9E3779B97F4A7C15ull;
    table_hint& hint = hints[mixed >> (64 - 8)];
    if (same(hint.key)) {
        if (hint.table >= 0 && same(tables[hint.table].key)) {
            tables[hint.table].drawn = now;
            return &tables[hint.table];
        }
        if (hint.table < 0 && now < hint.none_until) return nullptr;
    }
    font_table* oldest = &tables[0];
    for (int i = 0; i < fonts; ++i) {
        font_table& t = tables[i];
        if (same(t.key)) {
            t.drawn = now;
            hint = {key, 0, i};
            return &t;
        }
        if (t.drawn < oldest->drawn) oldest = &t;
    }
    // Every table taken within the last keep_tables takings: more fonts are
    // drawn in turn than there are tables, and handing a table on at each
    // turn would empty it before any of its glyphs were drawn from it again.
    // The tables stay with their fonts, and this font is drawn without the
    // cache, without looking again for the next 4 * keep_tables takings.
    if (oldest->drawn != 0 && now - oldest->drawn < keep_tables) {
        hint = {key, now + 4 * keep_tables, -1};
        return nullptr;
    }
    // Another font's entries stay in the arena until it is next emptied.
    for (slot& e : oldest->slots) e = slot{};
    oldest->key = key;
    oldest->drawn = now;
    hint = {key, 0, static_cast<int>(oldest - tables)};
    return oldest;
}

// A glyph found but not replayed: first sight (its bytes copied; the
// stores are made when it is drawn again with the same bytes), its bytes
// changed since its last draw (copied now; the direct loops draw it this
// time), or drawn before with these bytes (its stores made now), or too big.
const kvx_glyph_stores* kvx_glyph_cache::miss(font_table& t, slot& e, int c) {
    const uint8_t* const block = t.key.block;
    if (frozen != 0) {  // no stores made for now (filled)
        --frozen;
        return nullptr;
    }
    if (e.state == empty) {
        const uint64_t shape = t.key.shape;
        const uint64_t glyph_bits = (shape & 0xFF) * (shape >> 8 & 0xFF) * (shape >> 16 & 0xFF);
        const auto [first, bytes] = kvx_glyph_span_of(glyph_bits, c);
        const uint32_t room = round8(bytes);
        if (room > arena_size / 16) {
            e.state = too_big;
            return nullptr;
        }
        uint8_t* entry = take(room);
        if (entry == nullptr) {
            filled();
            entry = take(room);
        }
        e = slot{{}, entry, first, bytes, room, copied, e.was_built, 0, 0, nullptr};
        std::memcpy(entry, block + first, bytes);
        return nullptr;
    }
    if (e.state == too_big) return nullptr;
    const uint8_t* const now = block + e.first;
    uint8_t* const copy = e.entry;
    if (!same_bytes(now, copy, e.bytes)) {
        std::memcpy(copy, now, e.bytes);  // off the hit path: a plain copy
        e.state = copied;
        return nullptr;
    }
    return e.state == copied ? build(t, e, c) : nullptr;
}

const kvx_glyph_stores* kvx_glyph_cache::build(font_table& t, slot& e, int c) {
    const uint64_t shape = t.key.shape;
    const int h = static_cast<int>(shape & 0xFF), w = static_cast<int>(shape >> 8 & 0xFF);
    const int bpp = static_cast<int>(shape >> 16 & 0xFF);
    const uint8_t clear = static_cast<uint8_t>(shape >> 24 & 0xFF);
    const auto form = static_cast<kvx_glyph_form>(shape >> 32 & 0xFF);
    const int pixels = h * w;
    // A store's place is 16 bits, so a box that reaches further (taller
    // than 205 rows) is left to the direct loops.
    if (form != kvx_glyph_form::masks && int64_t{h - 1} * pc_screen_w + w > 65536) {
        e.state = too_big;
        return nullptr;
    }
    // The glyph as a mask of bytes, FFh ink and 00h ground, from the copy.
    const uint8_t* const copy = e.entry;
    if (bpp == 1) {
        const uint32_t phase = static_cast<uint32_t>((uint64_t(c) * uint64_t(pixels)) & 7);
        for (int p = 0; p < pixels; ++p) {
            const uint32_t b = phase + static_cast<uint32_t>(p);
            scratch[p] = static_cast<uint8_t>(-((copy[b >> 3] >> (7 - (b & 7))) & 1));
        }
    } else {
        for (int p = 0; p < pixels; ++p) scratch[p] = copy[p] != clear ? 0xFF : 0x00;
    }
    const uint32_t copy_room = round8(e.bytes), rows_room = round8(uint64_t{kvx_glyph_sizes} * (h + 1) * sizeof(uint16_t));
    const uint32_t per_store = form == kvx_glyph_form::ink_copies ? 5 : 1;  // uint16s a store
    uint32_t need = copy_room;
    uint32_t count[kvx_glyph_sizes] = {};
    const bool wide = form == kvx_glyph_form::ink_fills;  // fills of 16 bytes (a copy holds at most 8)
    if (form == kvx_glyph_form::masks) {
        need += round8(uint64_t(pixels));
    } else {
        const auto count_stores = [&](int k, int) { ++count[k]; };
        each_run(scratch, h, w, [&](int, int col, int len) {
            wide ? each_store<true>(col, len, count_stores) : each_store<false>(col, len, count_stores);
        });
        // Each list of fills padded to a multiple of four with repeats of
        // its last (a fill of pixels already of the ink colour changes
        // nothing), so that a whole glyph's replay takes every size four a
        // step, with no odd ones after. Each row's first stores count only
        // the glyph's own, so a clipped glyph's replay never reaches the
        // repeats.
        if (form == kvx_glyph_form::ink_fills)
            for (uint32_t& n : count) n = (n + 3) & ~3u;
        need += rows_room;
        for (uint32_t n : count) need += n * per_store * uint32_t{sizeof(uint16_t)};
        need = round8(need);  // every entry starts on 8 bytes, as its lists need
    }
    if (need > arena_size / 16) {
        e.state = too_big;
        return nullptr;
    }
    if (need > e.room) {
        uint8_t* const entry = take(need);
        if (entry == nullptr) {
            // Full: start again; this glyph is copied anew when next drawn.
            filled();
            return nullptr;
        }
        std::memcpy(entry, e.entry, e.bytes);
        e.entry = entry;
        e.room = need;
    }
    uint8_t* const place = e.entry;  // the copy, and after it the lists or the masks
    kvx_glyph_stores& s = e.stores;
    s = kvx_glyph_stores{place + copy_room, {}, 0};
    e.clip = nullptr;  // made from the stores before these
    e.clip_r1 = 0;
    if (form == kvx_glyph_form::masks) {
        std::memcpy(place + copy_room, scratch, size_t(pixels));
    } else {
        // The lists right after the copy, which a hit reads with it; each
        // row's first stores, which only a clipped glyph reads, after them.
        auto* at = reinterpret_cast<uint16_t*>(place + copy_room);
        uint16_t *first[kvx_glyph_sizes], *next[kvx_glyph_sizes];
        for (int k = 0; k < kvx_glyph_sizes; ++k) {
            s.count[k] = static_cast<uint16_t>(count[k]);  // at most 255 * 255
            first[k] = next[k] = at;
            at += count[k] * per_store;
        }
        uint16_t* const rows = at;
        // Row r's first store of each size: the number of them before it.
        int row_done = 0;
        const auto close_rows = [&](int upto) {
            for (; row_done <= upto; ++row_done)
                for (int k = 0; k < kvx_glyph_sizes; ++k)
                    rows[k * (h + 1) + row_done] = static_cast<uint16_t>((next[k] - first[k]) / per_store);
        };
        each_run(scratch, h, w, [&](int row, int col, int len) {
            close_rows(row);
            const auto put = [&](int k, int from) {
                *next[k]++ = static_cast<uint16_t>(row * pc_screen_w + from);
                if (per_store == 5 && k <= 3) {  // copies: never of 16 bytes
                    uint8_t bytes[8] = {};
                    std::memcpy(bytes, place + row * w + from, size_t{1} << k);
                    std::memcpy(next[k], bytes, 8);
                    next[k] += 4;
                }
            };
            wide ? each_store<true>(col, len, put) : each_store<false>(col, len, put);
        });
        close_rows(h);
        for (int k = 0; k < kvx_glyph_sizes; ++k) {
            uint16_t* const end = k + 1 < kvx_glyph_sizes ? first[k + 1] : rows;
            for (; next[k] != end; ++next[k]) *next[k] = next[k][-1];  // the repeats (fills only)
        }
    }
    int widest = -1;  // the rightmost column holding ink
    for (int row = 0; row < h; ++row)
        for (int col = w - 1; col > widest; --col)
            if (scratch[row * w + col] != 0) widest = col;
    s.width = static_cast<int16_t>(widest >= 0 ? widest + 1 : w / 2 + 1);
    e.state = e.bytes <= 8 ? built_8 : e.bytes <= 16 ? built_16 : e.bytes <= 32 ? built_32 : e.bytes <= 64 ? built_64 : built_large;
    ++builds;
    if (e.was_built) ++rebuilds;
    e.was_built = true;
    return &s;
}

kvx_glyph_stores* kvx_glyph_cache::make_clip(slot& e, int h, bool copies) {
    const kvx_glyph_stores& s = e.stores;
    const uint32_t per_store = copies ? 5 : 1;  // uint16s a store
    const int r0 = e.clip_r0, r1 = e.clip_r1;
    // Each size's stores of those rows: from..to of its list; the fills
    // padded to a multiple of four with repeats of their last.
    const uint16_t* lists[kvx_glyph_sizes];
    const uint16_t* at = reinterpret_cast<const uint16_t*>(s.data);
    for (int k = 0; k < kvx_glyph_sizes; ++k) {
        lists[k] = at;
        at += uint32_t{s.count[k]} * per_store;
    }
    const uint16_t* const rows = at;
    uint32_t from[kvx_glyph_sizes], count[kvx_glyph_sizes], padded[kvx_glyph_sizes];
    uint32_t need = round8(sizeof(kvx_glyph_stores));
    for (int k = 0; k < kvx_glyph_sizes; ++k) {
        from[k] = rows[k * (h + 1) + r0];
        count[k] = rows[k * (h + 1) + r1] - from[k];
        padded[k] = copies ? count[k] : (count[k] + 3) & ~3u;
        need += padded[k] * per_store * uint32_t{sizeof(uint16_t)};
    }
    uint8_t* const room = take(round8(need));
    if (room == nullptr) return nullptr;  // full: the rows from the glyph's lists
    auto* const clip = new (room) kvx_glyph_stores{room + round8(sizeof(kvx_glyph_stores)), {}, s.width};
    auto* out = reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(clip->data));
    const auto shift = static_cast<uint16_t>(r0 * pc_screen_w);  // row r0's first pixel
    for (int k = 0; k < kvx_glyph_sizes; ++k) {
        clip->count[k] = static_cast<uint16_t>(padded[k]);
        const uint16_t* in = lists[k] + from[k] * per_store;
        for (uint32_t i = 0; i < padded[k]; ++i) {
            const uint16_t* const store = in + (i < count[k] ? i : count[k] - 1) * per_store;
            *out++ = static_cast<uint16_t>(store[0] - shift);
            for (uint32_t w = 1; w < per_store; ++w) *out++ = store[w];
        }
    }
    e.clip = clip;
    return clip;
}

kvx_glyph_cache* kvx_glyph_cache_make() {
    cache_holder& h = holder();
    if (!h.cache) {
        h.cache.reset(new (std::nothrow) kvx_glyph_cache(arena_request != 0 ? arena_request : default_arena));
        if (h.cache && !h.cache->allocated()) h.cache.reset();
    }
    if (kvx_glyph_cache_current != h.cache.get()) ++kvx_glyph_cache_changes;
    kvx_glyph_cache_current = h.cache.get();
    return kvx_glyph_cache_current;
}

void kvx_glyph_cache_arena_bytes(uint32_t bytes) { arena_request = bytes; }

void kvx_glyph_cache_drop() {
    kvx_glyph_cache_current = nullptr;
    ++kvx_glyph_cache_changes;
    holder().cache.reset();
}
