// The line cache: its allocation, the compare and replay of a line, and the
// making of a line's entry (kvx_line_cache.h says what is kept and why it
// is exact).
#include "kvx_line_cache.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "kvx_fills.h"
#include "pc_video.h"

namespace {

constexpr uint32_t arena_bytes = 1u << 18;
constexpr int ways = 4;  // slots a hash may take

// The set of a hash: its top bits, which its multiplications mix best.
constexpr int set_bits = 6;
constexpr uint64_t set_of(uint64_t hash) {
    return hash >> (64 - set_bits);
}

uint32_t round8(uint64_t n) {
    return static_cast<uint32_t>((n + 7) & ~uint64_t{7});
}

thread_local bool line_cache_off = false;
thread_local bool one_hash = false;

struct line_holder {
    std::unique_ptr<kvx_line_cache> cache;
    uint64_t changes = 0;  // kvx_glyph_cache_changes when last emptied
    bool failed = false;   // not allocated: not tried again
};

line_holder& holder() {
    thread_local line_holder h;
    return h;
}

}  // namespace

// An entry in the arena: this header, then from 8-byte boundaries the
// string, the copy of the block's bytes from the first that holds a bit of
// one of the line's glyphs to the last, and the places of the fills of 1,
// 2, 4 and 8 bytes, one list after another.
struct kvx_line_cache::entry {
    font_key key;
    uint64_t hash;
    uint32_t reach;         // one past the line's last index, from its first box's
    int32_t codes;          // one past its highest code: the glyphs the font must have
    uint32_t len;           // the string's bytes
    kvx_glyph_span glyphs;  // the bytes of the block copied
    uint32_t count[4];

    const uint8_t* string() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    const uint8_t* copy() const { return string() + round8(len); }
    const uint16_t* places() const {
        return reinterpret_cast<const uint16_t*>(copy() + round8(glyphs.bytes));
    }
};

kvx_line_cache::kvx_line_cache(uint32_t bytes)
    : arena(new (std::nothrow) uint8_t[bytes]), arena_size(bytes) {
    static_assert(slot_count == ways << set_bits);
}

kvx_line_cache::~kvx_line_cache() {
    delete[] arena;
}

void kvx_line_cache::reset() {
    for (slot& s : slots) s = slot{};
    used = 0;
}

uint64_t kvx_line_cache::hash_of(const font_key& k, const uint8_t* str, uint32_t len) {
    if (one_hash) return 1;
    constexpr uint64_t mul = 0x9E3779B97F4A7C15ull;
    uint64_t h = (reinterpret_cast<uintptr_t>(k.glyphs.block) ^ k.glyphs.shape * 31 ^
                  uint64_t{k.kern} << 56) *
                 mul;
    h ^= len;
    const auto mix = [&](uint64_t word) {
        h = (h ^ word) * mul;
        h ^= h >> 29;
    };
    uint32_t at = 0;
    for (; at + 8 <= len; at += 8) {
        uint64_t word;
        std::memcpy(&word, str + at, 8);
        mix(word);
    }
    if (at < len) {
        uint64_t word = 0;
        std::memcpy(&word, str + at, len - at);
        mix(word);
    }
    return h ^ h >> 32;
}

kvx_line_cache::found kvx_line_cache::draw(const KVX_Font& f, const font_key& k, uint8_t* target,
                                           int64_t base, const uint8_t* str, uint32_t len,
                                           uint64_t hash, uint8_t fg) {
    slot* const set = slots + set_of(hash) * ways;
    slot* s = nullptr;
    for (int i = 0; i < ways; ++i)
        if (set[i].hash == hash) s = &set[i];
    if (s == nullptr) {
        // First sight: remembered first in its set, the others moving down
        // one (the line seen least recently leaves).
        for (int i = ways - 1; i > 0; --i) set[i] = set[i - 1];
        set[0] = {hash, nullptr};
        return found::none;
    }
    const entry* const e = s->line;
    // The block is compared by its bytes, wherever it lies now.
    if (e == nullptr || e->key.glyphs.shape != k.glyphs.shape || e->key.kern != k.kern ||
        e->len != len || f.h.character_num < e->codes || std::memcmp(e->string(), str, len) != 0 ||
        std::memcmp(f.character + e->glyphs.first, e->copy(), e->glyphs.bytes) != 0)
        return found::make;
    if (base < 0 || base + e->reach > pc_frame_bytes) return found::none;
    const uint64_t fg8 = fg * 0x0101010101010101ull;
    uint8_t* const origin = target + base;
    const uint16_t* at = e->places();
    kvx_fill_places<1>(origin, 0, at, at + e->count[0], fg8);
    at += e->count[0];
    kvx_fill_places<2>(origin, 0, at, at + e->count[1], fg8);
    at += e->count[1];
    kvx_fill_places<4>(origin, 0, at, at + e->count[2], fg8);
    at += e->count[2];
    kvx_fill_places<8>(origin, 0, at, at + e->count[3], fg8);
    return found::drawn;
}

void kvx_line_cache::make(const KVX_Font& f, const font_key& k, const uint8_t* str, uint32_t len,
                          uint64_t hash) {
    const int h = f.h.height, w = f.h.width;
    const uint64_t glyph_bits = uint64_t(h) * uint64_t(w);  // 1 bit a pixel
    const int64_t box = int64_t{h - 1} * pc_screen_w + w;   // one past a box's last index
    uint32_t count[4] = {}, first = UINT32_MAX, end = 0;
    int codes = 0;
    int64_t reach = 0;
    for (uint32_t i = 0; i < len; ++i) {
        const kvx_line_glyph& g = noted[i];
        // (A string drawn over by its own glyphs is not kept either.)
        if (g.stores == nullptr || g.offset < 0 || g.code != str[i]) return;
        reach = g.offset + box > reach ? g.offset + box : reach;
        codes = g.code + 1 > codes ? g.code + 1 : codes;
        const kvx_glyph_span span = kvx_glyph_span_of(glyph_bits, g.code);
        if (span.bytes > max_glyph_bytes) return;
        first = span.first < first ? span.first : first;
        end = span.first + span.bytes > end ? span.first + span.bytes : end;
        // The glyph's own fills: the rows' index counts no padding. Its
        // fills of 16 bytes are two of 8 here.
        for (int s = 0; s < 4; ++s) count[s] += g.stores->rows<1>(s, h)[h];
        count[3] += 2 * uint32_t{g.stores->rows<1>(4, h)[h]};
    }
    // Every place, counted from the first box, lies in the frame at some
    // base, so it fits 16 bits.
    if (reach > pc_frame_bytes || end - first > max_copy) return;
    const kvx_glyph_span glyphs{first, end - first};
    const uint64_t places = uint64_t{count[0]} + count[1] + count[2] + count[3];
    const uint64_t need =
        sizeof(entry) + round8(len) + round8(glyphs.bytes) + round8(places * sizeof(uint16_t));
    if (need > arena_size / 8) return;
    if (need > arena_size - used) reset();
    entry* const e = new (arena + used) entry{k,
                                              hash,
                                              static_cast<uint32_t>(reach),
                                              codes,
                                              len,
                                              glyphs,
                                              {count[0], count[1], count[2], count[3]}};
    used += static_cast<uint32_t>(need);
    std::memcpy(const_cast<uint8_t*>(e->string()), str, len);
    std::memcpy(const_cast<uint8_t*>(e->copy()), f.character + glyphs.first, glyphs.bytes);
    auto* at = const_cast<uint16_t*>(e->places());
    for (int s = 0; s < 4; ++s) {
        for (uint32_t i = 0; i < len; ++i) {
            const kvx_line_glyph& g = noted[i];
            const uint16_t* const list = g.stores->at<1>(s);
            const uint32_t n = g.stores->rows<1>(s, h)[h];
            for (uint32_t j = 0; j < n; ++j) *at++ = static_cast<uint16_t>(g.offset + list[j]);
            if (s != 3) continue;
            const uint16_t* const wide = g.stores->at<1>(4);
            const uint32_t n16 = g.stores->rows<1>(4, h)[h];
            for (uint32_t j = 0; j < n16; ++j) {
                *at++ = static_cast<uint16_t>(g.offset + wide[j]);
                *at++ = static_cast<uint16_t>(g.offset + wide[j] + 8);
            }
        }
    }
    // Into the slot that saw the line; after a reset, the set's first.
    slot* const set = slots + set_of(hash) * ways;
    slot* s = &set[0];
    for (int i = 0; i < ways; ++i)
        if (set[i].hash == hash) s = &set[i];
    *s = {hash, e};
}

kvx_line_cache* kvx_line_cache_here() {
    if (line_cache_off || kvx_glyph_cache_off) return nullptr;
    line_holder& hd = holder();
    if (!hd.cache && !hd.failed) {
        hd.cache.reset(new (std::nothrow) kvx_line_cache(arena_bytes));
        if (hd.cache && !hd.cache->allocated()) hd.cache.reset();
        hd.failed = !hd.cache;
        hd.changes = kvx_glyph_cache_changes;
    }
    if (hd.cache && hd.changes != kvx_glyph_cache_changes) {
        hd.cache->reset();
        hd.changes = kvx_glyph_cache_changes;
    }
    return hd.cache.get();
}

void kvx_line_cache_turn_off(bool off) {
    line_cache_off = off;
}
void kvx_line_cache_hash_alike(bool alike) {
    one_hash = alike;
}
