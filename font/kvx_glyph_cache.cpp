// The glyph cache: entries, their arena, lookup and the making of an
// entry's stores (kvx_glyph_cache.h says what is kept and why it is exact).
#include "kvx_glyph_cache.h"

#include <cstring>
#include <memory>
#include <new>

#include "pc_video.h"

namespace {

constexpr int set_bits = 10;  // 1024 sets of two ways
constexpr int sets = 1 << set_bits;
constexpr uint32_t default_arena = 1u << 20;
constexpr int max_pixels = 255 * 255;
constexpr uint64_t golden = 0x9E3779B97F4A7C15ull;

uint32_t round8(uint64_t n) { return static_cast<uint32_t>((n + 7) & ~uint64_t{7}); }

// Whether n bytes at a and b are equal: 8 bytes a compare, the last
// overlapping the one before it, and 4, 2, 1 below 8.
inline bool same_bytes(const uint8_t* a, const uint8_t* b, uint32_t n) {
    const auto differ = [&](uint32_t at, size_t size) {
        uint64_t x = 0, y = 0;
        std::memcpy(&x, a + at, size);
        std::memcpy(&y, b + at, size);
        return x != y;
    };
    if (n >= 8) {
        for (uint32_t at = 0; at + 8 < n; at += 8)
            if (differ(at, 8)) return false;
        return !differ(n - 8, 8);
    }
    if (n >= 4) return !differ(0, 4) && !differ(n - 4, 4);
    if (n >= 2) return !differ(0, 2) && !differ(n - 2, 2);
    return n == 0 || a[0] == b[0];
}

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

thread_local bool cache_off = false;
thread_local uint32_t arena_request = 0;

}  // namespace

class kvx_glyph_cache {
public:
    explicit kvx_glyph_cache(uint32_t arena_bytes) : arena_size(arena_bytes) {}

    bool allocated() const { return arena != nullptr; }
    void allocate() {
        arena.reset(new (std::nothrow) uint8_t[arena_size]);
        reset();
    }

    const kvx_glyph_stores* find(const kvx_glyph_font_key& key, int c);

private:
    void reset() {
        std::memset(entries, 0, sizeof entries);
        std::memset(recent, 0, sizeof recent);
        used = 0;
    }
    // n bytes of the arena (n a multiple of 8), or UINT32_MAX when it is full.
    uint32_t take(uint32_t n) {
        if (n > arena_size - used) return UINT32_MAX;
        used += n;
        return used - n;
    }
    const kvx_glyph_stores* build(entry& e, const kvx_glyph_font_key& key);

    entry entries[2 * sets];
    uint8_t recent[sets];  // the way used last in each set
    uint8_t scratch[max_pixels];
    std::unique_ptr<uint8_t[]> arena;
    uint32_t arena_size, used = 0;
};

namespace {

thread_local kvx_glyph_cache* current = nullptr;

struct cache_holder {
    std::unique_ptr<kvx_glyph_cache> cache;
    ~cache_holder() { current = nullptr; }
};

cache_holder& holder() {
    thread_local cache_holder h;
    return h;
}

// Each store that draws a run of `len` pixels from column col of a row:
// fn(k, col) for a store of 1 << k bytes at col. Eight bytes a step, the
// last overlapping the one before; 4, 2 or 1 bytes below 8, the second
// store left out where the first covers the run.
template <typename Fn>
inline void each_store(int col, int len, Fn fn) {
    if (len >= 8) {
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

const kvx_glyph_stores* kvx_glyph_cache::find(const kvx_glyph_font_key& key, int c) {
    const uint64_t shape_code = key.shape | uint64_t(c) << 40;
    const size_t set = static_cast<size_t>(((key.hash + uint64_t(c)) * golden) >> (64 - set_bits));
    entry* const ways = &entries[2 * set];
    int way = ways[0].block == key.block && ways[0].shape_code == shape_code   ? 0
              : ways[1].block == key.block && ways[1].shape_code == shape_code ? 1
                                                                              : -1;
    if (way >= 0) {
        entry& e = ways[way];
        recent[set] = static_cast<uint8_t>(way);
        const uint8_t* now = key.block + e.first;
        if (same_bytes(now, arena.get() + e.at, e.bytes)) {
            if (e.state == built) return &e.stores;
            return e.state == copied ? build(e, key) : nullptr;
        }
        // Changed since the copy: the direct loops draw it this time.
        std::memcpy(arena.get() + e.at, now, e.bytes);
        e.state = copied;
        return nullptr;
    }
    // First sight: copy its bytes; the stores are made when it is drawn again.
    const uint64_t bit = uint64_t(c) * uint64_t(key.glyph_bits);
    const uint32_t first = static_cast<uint32_t>(bit >> 3);
    const uint32_t bytes = static_cast<uint32_t>(((bit + uint64_t(key.glyph_bits) + 7) >> 3) - first);
    const uint32_t room = round8(bytes);
    if (room > arena_size / 16) return nullptr;
    uint32_t at = take(room);
    if (at == UINT32_MAX) {
        reset();
        at = take(room);
    }
    way = 1 - recent[set];
    recent[set] = static_cast<uint8_t>(way);
    entry& e = ways[way];
    e = entry{key.block, shape_code, first, bytes, at, room, copied, {}};
    std::memcpy(arena.get() + at, key.block + first, bytes);
    return nullptr;
}

const kvx_glyph_stores* kvx_glyph_cache::build(entry& e, const kvx_glyph_font_key& key) {
    const int h = static_cast<int>(key.shape & 0xFF), w = static_cast<int>(key.shape >> 8 & 0xFF);
    const int bpp = static_cast<int>(key.shape >> 16 & 0xFF);
    const uint8_t clear = static_cast<uint8_t>(key.shape >> 24 & 0xFF);
    const auto form = static_cast<kvx_glyph_form>(key.shape >> 32 & 0xFF);
    const int pixels = h * w;
    // The glyph as a mask of bytes, FFh ink, 00h ground, from the copy.
    const uint8_t* const copy = arena.get() + e.at;
    if (bpp == 1) {
        const uint32_t phase = static_cast<uint32_t>((uint64_t(e.shape_code >> 40) * uint64_t(key.glyph_bits)) & 7);
        for (int p = 0; p < pixels; ++p) {
            const uint32_t b = phase + static_cast<uint32_t>(p);
            scratch[p] = static_cast<uint8_t>(-((copy[b >> 3] >> (7 - (b & 7))) & 1));
        }
    } else {
        for (int p = 0; p < pixels; ++p) scratch[p] = copy[p] != clear ? 0xFF : 0x00;
    }
    const uint32_t copy_room = round8(e.bytes);
    uint32_t need = copy_room;
    uint32_t count[4] = {};
    const int per_store = form == kvx_glyph_form::ink_copies ? 2 : 1;  // uint32 a store
    if (form == kvx_glyph_form::masks) {
        need += round8(uint64_t(pixels));
    } else {
        each_run(scratch, h, w, [&](int, int col, int len) { each_store(col, len, [&](int k, int) { ++count[k]; }); });
        need += round8(4ull * (h + 1) * sizeof(uint16_t));
        for (uint32_t n : count) need += n * per_store * sizeof(uint32_t);
    }
    if (need > arena_size / 16) {
        e.state = too_big;
        return nullptr;
    }
    if (need > e.room) {
        const uint32_t at = take(need);
        if (at == UINT32_MAX) {
            // Full: start again; this glyph is copied anew when next drawn.
            reset();
            return nullptr;
        }
        std::memcpy(arena.get() + at, arena.get() + e.at, e.bytes);
        e.at = at;
        e.room = need;
    }
    uint8_t* const place = arena.get() + e.at;
    kvx_glyph_stores& s = e.stores;
    s = {};
    if (form == kvx_glyph_form::masks) {
        std::memcpy(place + copy_room, scratch, size_t(pixels));
        s.pixels = place + copy_room;
    } else {
        s.pixels = place;  // an 8-bit glyph's own pixels, from its first byte
        auto* rows = reinterpret_cast<uint16_t*>(place + copy_room);
        auto* at = reinterpret_cast<uint32_t*>(place + copy_room + round8(4ull * (h + 1) * sizeof(uint16_t)));
        uint32_t* next[4];
        for (int k = 0; k < 4; ++k) {
            s.rows[k] = rows + k * (h + 1);
            s.at[k] = at;
            next[k] = at;
            at += count[k] * per_store;
        }
        // Row r's first store of each size: the count of those before it.
        int row_done = 0;
        const auto close_rows = [&](int upto) {
            for (; row_done <= upto; ++row_done)
                for (int k = 0; k < 4; ++k)
                    rows[k * (h + 1) + row_done] = static_cast<uint16_t>((next[k] - s.at[k]) / per_store);
        };
        each_run(scratch, h, w, [&](int row, int col, int len) {
            close_rows(row);
            each_store(col, len, [&](int k, int from) {
                *next[k]++ = static_cast<uint32_t>(row * pc_screen_w + from);
                if (per_store == 2) *next[k]++ = static_cast<uint32_t>(row * w + from);
            });
        });
        close_rows(h);
    }
    e.state = built;
    return &s;
}

kvx_glyph_cache* kvx_glyph_cache_here() {
    if (current != nullptr) return current;
    cache_holder& h = holder();
    if (!h.cache) {
        h.cache.reset(new (std::nothrow) kvx_glyph_cache(arena_request != 0 ? arena_request : default_arena));
        if (!h.cache) return nullptr;
        h.cache->allocate();
        if (!h.cache->allocated()) {
            h.cache.reset();
            return nullptr;
        }
    }
    current = h.cache.get();
    return current;
}

kvx_glyph_font_key kvx_glyph_key(const KVX_Font& f, kvx_glyph_form form) {
    const uint64_t shape = uint64_t{f.h.height} | uint64_t{f.h.width} << 8 | uint64_t{f.h.bits_per_pixel} << 16 |
                           uint64_t{form == kvx_glyph_form::ink_copies ? f.h.clear_pixel : uint8_t{0}} << 24 |
                           uint64_t(form) << 32;
    const uint64_t hash = (reinterpret_cast<uintptr_t>(f.character) >> 3) * golden ^ shape * 0xC2B2AE3D27D4EB4Full;
    return {f.character, shape, hash, int32_t{f.h.height} * f.h.width * f.h.bits_per_pixel, f.h.character_num};
}

const kvx_glyph_stores* kvx_glyph_find(kvx_glyph_cache* cache, const kvx_glyph_font_key& key, int c) {
    return cache->find(key, c);
}

void kvx_glyph_cache_turn_off(bool off) { cache_off = off; }
bool kvx_glyph_cache_off() { return cache_off; }
void kvx_glyph_cache_arena_bytes(uint32_t bytes) { arena_request = bytes; }
void kvx_glyph_cache_drop() {
    current = nullptr;
    holder().cache.reset();
}
