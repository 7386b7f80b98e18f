// The measured paths and their floors. Every glyph path draws 96 glyphs laid
// out wholly inside the screen; its floor stores the same bytes at the same
// addresses from tables made beforehand, so the difference is what the path
// spends on walking the glyph. The frame paths fill or copy the whole frame
// and stand beside memset and memcpy. The picture paths load three PCX files
// made by ImageMagick and stand beside a plain decoder over the same file
// and beside SDL2_image's PCX loader reading the same path.
#include "bench_paths.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "GRAPH.h"
#include "KVXMAKER.h"
#include "KVX_USE.h"
#include "bench_peers.h"
#include "kvx_glyph_cache.h"
#include "kvx_line_cache.h"
#include "kvx_record.h"
#include "pc_memory.h"
#include "pc_video.h"

namespace {

uint8_t* const bench_screen = pc_vga_memory;

// A colour that changes from run to run, so no run repeats its predecessor's bytes.
uint8_t next_colour() {
    static uint8_t c = 0;
    return ++c;
}

// ---- fonts ------------------------------------------------------------------

// ROM glyph `code` magnified `scale` times: pixel (col, row) of the big glyph.
bool rom_ink(int code, int scale, int col, int row) {
    return (ROM_FONT[code * 8 + row / scale] & (0x80 >> (col / scale))) != 0;
}

// A record of n glyphs h x w at `bpp` whose blocks the caller frees with
// kvx_record_free.
KVX_Font empty_font(int h, int w, int bpp, int n) {
    KVX_Font f{};
    f.h = {1, static_cast<uint8_t>(h), static_cast<uint8_t>(w), static_cast<uint8_t>(bpp), static_cast<int16_t>(n), 0};
    f.k.kern = Monospaced;
    const uint32_t bytes = static_cast<uint32_t>(kvx_glyph_block_bytes(f.h));
    f.character = static_cast<uint8_t*>(farmalloc(bytes));
    if (f.character == nullptr) std::abort();
    std::memset(f.character, 0, bytes);
    return f;
}

// A font of `n` glyphs `size` pixels square at `bpp` 1 or 8: glyph c is ROM
// glyph first_rom + c magnified; 8-bit ink runs through colours 32 up, 0 is
// clear.
KVX_Font made_font(int size, int bpp, int n, int first_rom = 32) {
    KVX_Font f = empty_font(size, size, bpp, n);
    const int scale = size / 8;
    for (int c = 0; c < n; ++c)
        for (int row = 0; row < size; ++row)
            for (int col = 0; col < size; ++col)
                if (rom_ink(c + first_rom, scale, col, row))
                    kvx_pixel_set(&f, c, col, row, bpp == 8 ? static_cast<uint8_t>(32 + row * 4 + col / 4) : 1);
    return f;
}

// A font object holding `f`, whose blocks are then freed.
std::unique_ptr<Lettra> object_of(KVX_Font f) {
    auto font = std::make_unique<Lettra>(nullptr);
    font->Create(&f);
    kvx_record_free(&f);
    if (!kvx_record_whole(font->font)) std::abort();
    return font;
}

// A .kvx file made from a Debian font by kvxconv when the benchmarks are built.
std::unique_ptr<Lettra> object_from_file(const std::string& path) {
    auto font = std::make_unique<Lettra>(nullptr);
    if (font->Load(path.c_str(), 1, 15) != 1) return nullptr;
    return font;
}

// 96 glyphs of Unifont, 16x16, from U+4E00 on: ideographs of 1-pixel strokes.
std::unique_ptr<Lettra> unifont_strokes() {
    std::FILE* hex = std::fopen(KVX_BENCH_UNIFONT, "r");
    if (hex == nullptr) return nullptr;
    KVX_Font f = empty_font(16, 16, 1, 96);
    char line[128];
    int c = 0;
    while (c < 96 && std::fgets(line, sizeof line, hex) != nullptr) {
        unsigned code = 0;
        char digits[65] = {};
        if (std::sscanf(line, "%x:%64[0-9A-Fa-f]", &code, digits) != 2 || code < 0x4E00 || std::strlen(digits) != 64)
            continue;
        for (int i = 0; i < 32; ++i) {
            const char pair[3] = {digits[2 * i], digits[2 * i + 1], 0};
            f.character[c * 32 + i] = static_cast<uint8_t>(std::strtoul(pair, nullptr, 16));
        }
        ++c;
    }
    std::fclose(hex);
    if (c < 96) {
        kvx_record_free(&f);
        return nullptr;
    }
    return object_of(f);
}

// The rows first .. first + rows - 1 of every glyph of `from`, as a font of
// their own: what is left of a glyph clipped at the top or bottom edge.
std::unique_ptr<Lettra> cut_rows(const Lettra& from, int first, int rows) {
    const KVX_Font& a = from.font;
    KVX_Font f = empty_font(rows, a.h.width, a.h.bits_per_pixel, a.h.character_num);
    f.h.clear_pixel = a.h.clear_pixel;
    for (int c = 0; c < a.h.character_num; ++c)
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < a.h.width; ++col)
                kvx_pixel_set(&f, c, col, row, kvx_pixel_get(a, c, col, first + row));
    return object_of(f);
}

Lettra& font_8x8() {
    static Lettra font(nullptr);  // the built-in 1-bit font
    return font;
}

// The built-in font under spacing option `kern`; option 4 advances by the
// ink width + 2, so that its table differs from every other option.
Lettra& font_8x8_option(int kern) {
    static std::unique_ptr<Lettra> fonts[5];
    if (!fonts[kern]) {
        fonts[kern] = std::make_unique<Lettra>(nullptr);
        KVX_Font f{};
        font_8x8().Retrieve(&f);
        f.k.kern = static_cast<uint8_t>(kern);
        uint8_t* table = nullptr;
        if (kern == Font_Defined_Space) {
            table = new uint8_t[f.h.character_num];
            for (int c = 0; c < f.h.character_num; ++c)
                table[c] = static_cast<uint8_t>(font_8x8().get_width(static_cast<int16_t>(c)) + 2);
            f.k.kern_string = table;
        }
        fonts[kern]->Create(&f);
        f.k.kern_string = nullptr;  // ours, not Retrieve's
        DELETE_TEMP_FONT(&f);
        delete[] table;
    }
    return *fonts[kern];
}

// ---- glyph layouts and their floors ---------------------------------------

struct glyph_place {
    int16_t x, y, code;
    const Lettra* font;  // null: the workload's font
};

// As many glyphs of the font as fit in a grid inside the frame, with a gap
// of a quarter of the glyph between them, codes first_code up in turn.
std::vector<glyph_place> whole_layout(const Lettra& font, int first_code, int codes) {
    const int h = font.font.h.height, w = font.font.h.width;
    std::vector<glyph_place> places;
    int i = 0;
    for (int y = 2; y + h <= pc_screen_h; y += h + h / 4 + 1)
        for (int x = 2; x + w <= pc_screen_w; x += w + w / 4 + 1)
            places.push_back({int16_t(x), int16_t(y), int16_t(first_code + i++ % codes), nullptr});
    return places;
}

// Glyphs across the four edges: half of each box above the top edge, below
// the bottom one, left of the left edge (shown at the right edge a row up)
// and right of the right edge (its rest at the left edge a row down), the
// last two in bands of their own so that no two boxes meet. With `visible`,
// each glyph clipped at the top or bottom is drawn as its visible rows alone
// from a font of those rows (upper: rows 0.., lower: rows h/2..).
std::vector<glyph_place> clipped_layout(const Lettra& font, int first_code, int codes, const Lettra* upper,
                                        const Lettra* lower) {
    const int h = font.font.h.height, w = font.font.h.width;
    const int kept = h - h / 2;  // rows inside the frame of a glyph across the top or bottom
    std::vector<glyph_place> places;
    int i = 0;
    const auto code = [&] { return int16_t(first_code + i++ % codes); };
    for (int x = 2; x + w <= pc_screen_w; x += w + w / 4 + 1) {
        places.push_back({int16_t(x), int16_t(lower ? 0 : -(h / 2)), code(), lower});
        places.push_back({int16_t(x), int16_t(pc_screen_h - kept), code(), upper});
    }
    for (int y = kept + 2; y + h <= pc_screen_h / 2; y += h + 2) places.push_back({int16_t(-(w / 2)), int16_t(y), code(), nullptr});
    for (int y = pc_screen_h / 2; y + h <= pc_screen_h - kept - 2; y += h + 2)
        places.push_back({int16_t(pc_screen_w - w / 2), int16_t(y), code(), nullptr});
    return places;
}

void draw_layout(Lettra& font, const std::vector<glyph_place>& places, uint16_t colour) {
    for (const glyph_place& g : places) {
        Lettra& f = g.font != nullptr ? const_cast<Lettra&>(*g.font) : font;
        f.Putch(g.x, g.y, g.code, colour);
    }
}

// The floor of a glyph path: the bytes it stores, as runs of neighbouring
// target bytes in the order it stores them, each run one fill of a constant
// colour (transparent 1-bit: every byte the foreground) or one copy from the
// run's bytes laid out beforehand (opaque rows, 8-bit ink).
struct run_list {
    struct run {
        uint32_t at, from;
        uint16_t len;
    };
    std::vector<run> runs;
    std::vector<uint32_t> singles;  // fill: the runs of one pixel, apart
    std::vector<uint8_t> bytes;
    // The same runs as stores of 1 << k bytes, a list for each k
    // (sized_stores): fill, the place of each in `fills` (every index of the
    // frame fits in 16 bits, so one 8-byte load reads four); copy, the place
    // and the byte of `bytes` it copies from, in `copies`.
    std::vector<uint16_t> fills[5];
    std::vector<uint32_t> copies[5];
    bool fill = false;
    uint8_t colour = 0;
};

// The stores of a run of len bytes: fn(k, offset) for a store of 1 << k
// bytes. Sixteen bytes a step (the widest store of baseline x86-64), the last
// overlapping the one before; 8, 4, 2 or 1 below 16, the second store left
// out where the first covers the run.
template <typename Fn>
void sized_stores(int len, Fn fn) {
    if (len >= 16) {
        for (int k = 0; k + 16 < len; k += 16) fn(4, k);
        fn(4, len - 16);
    } else if (len >= 8) {
        fn(3, 0);
        if (len > 8) fn(3, len - 8);
    } else if (len >= 4) {
        fn(2, 0);
        if (len > 4) fn(2, len - 4);
    } else if (len >= 2) {
        fn(1, 0);
        if (len > 2) fn(1, len - 2);
    } else {
        fn(0, 0);
    }
}

// Every byte `font` stores for glyph c at (x, y), in the order of the rule.
template <typename Fn>
void each_store(const KVX_Font& f, bool transparent, int64_t x, int64_t y, int c, uint16_t colour, Fn store) {
    for (int row = 0; row < f.h.height; ++row) {
        for (int col = 0; col < f.h.width; ++col) {
            const int64_t at = (y + row) * pc_screen_w + x + col;
            if (at < 0 || at >= pc_frame_bytes) continue;
            const uint8_t v = kvx_pixel_get(f, c, col, row);
            const bool ink = f.h.bits_per_pixel == 1 ? v != 0 : v != f.h.clear_pixel;
            if (ink || !transparent)
                store(uint32_t(at), f.h.bits_per_pixel == 8 ? v : ink ? uint8_t(colour) : uint8_t(colour >> 8));
        }
    }
}

run_list runs_of(const Lettra& font, const std::vector<glyph_place>& places, bool transparent, uint16_t colour) {
    run_list r;
    r.fill = transparent && font.font.h.bits_per_pixel == 1;
    r.colour = static_cast<uint8_t>(colour);
    for (const glyph_place& g : places) {
        const KVX_Font& f = (g.font != nullptr ? *g.font : font).font;
        each_store(f, transparent, g.x, g.y, g.code, colour, [&](uint32_t at, uint8_t v) {
            if (!r.runs.empty() && r.runs.back().at + r.runs.back().len == at && r.runs.back().len < 0xFFFF) {
                ++r.runs.back().len;
            } else {
                r.runs.push_back({at, uint32_t(r.bytes.size()), 1});
            }
            r.bytes.push_back(v);
        });
    }
    for (const run_list::run& run : r.runs) {
        sized_stores(run.len, [&](int k, int offset) {
            if (r.fill) {
                r.fills[k].push_back(uint16_t(run.at + uint32_t(offset)));
            } else {
                r.copies[k].push_back(run.at + uint32_t(offset));
                r.copies[k].push_back(run.from + uint32_t(offset));
            }
        });
    }
    if (r.fill) {
        std::vector<run_list::run> longer;
        for (const run_list::run& run : r.runs) {
            if (run.len == 1) {
                r.singles.push_back(run.at);
            } else {
                longer.push_back(run);
            }
        }
        r.runs = longer;
    }
    return r;
}

// The fill colour as 16 bytes, for stores of up to 16.
struct colour16 {
    uint64_t v[2];
    explicit colour16(uint8_t c) : v{c * 0x0101010101010101ull, c * 0x0101010101010101ull} {}
};

// One fill or copy of a run, in at most two stores up to 32 bytes (one where
// one covers the run) and 16 bytes a step beyond (the last step overlapping
// the one before it).
template <bool Copy>
inline void floor_run(uint8_t* dst, const uint8_t* src, int len, const colour16& value) {
    const auto put = [&](int at, int size) {
        std::memcpy(dst + at, Copy ? static_cast<const void*>(src + at) : value.v, size_t(size));
    };
    if (len >= 16) {
        for (int at = 0; at + 16 < len; at += 16) put(at, 16);
        put(len - 16, 16);
    } else if (len >= 8) {
        put(0, 8);
        if (len > 8) put(len - 8, 8);
    } else if (len >= 4) {
        put(0, 4);
        if (len > 4) put(len - 4, 4);
    } else if (len >= 2) {
        put(0, 2);
        if (len > 2) put(len - 2, 2);
    } else {
        put(0, 1);
    }
}

void store_runs(const run_list& r) {
    const colour16 value(r.colour);
    if (r.fill) {
        // Lone pixels one constant store each, longer runs one fill each.
        const uint8_t colour = r.colour;
        for (uint32_t at : r.singles) bench_screen[at] = colour;
        for (const run_list::run& run : r.runs) floor_run<false>(bench_screen + run.at, nullptr, run.len, value);
    } else {
        for (const run_list::run& run : r.runs)
            floor_run<true>(bench_screen + run.at, r.bytes.data() + run.from, run.len, value);
    }
}

// Fills of 1 << K bytes of the colour at origin + each of `places`, four
// places read by one load, the last one to three one at a time.
template <int K>
inline void floor_fills(uint8_t* origin, const std::vector<uint16_t>& places, const colour16& value) {
    const uint16_t* at = places.data();
    const uint16_t* const end = at + places.size();
    for (; end - at >= 4; at += 4) {
        uint64_t four;
        std::memcpy(&four, at, 8);
        for (int q = 0; q < 4; ++q) std::memcpy(origin + (four >> (16 * q) & 0xFFFF), value.v, size_t{1} << K);
    }
    for (; at != end; ++at) std::memcpy(origin + *at, value.v, size_t{1} << K);
}

// The same bytes as store_runs, by the store lists the glyph cache keeps
// (without its look-up): the stores of each size in a loop of their own,
// fills of the colour or copies from the bytes laid out beforehand, so no
// branch depends on a run's length.
template <int K>
inline void store_sized(const run_list& r, const colour16& value) {
    const std::vector<uint32_t>& list = r.copies[K];
    if (r.fill) {
        floor_fills<K>(bench_screen, r.fills[K], value);
    } else {
        const uint8_t* const bytes = r.bytes.data();
        for (size_t i = 0; i < list.size(); i += 2)
            std::memcpy(bench_screen + list[i], bytes + list[i + 1], size_t{1} << K);
    }
}

void store_sized_runs(const run_list& r) {
    const colour16 value(r.colour);
    store_sized<0>(r, value);
    store_sized<1>(r, value);
    store_sized<2>(r, value);
    store_sized<3>(r, value);
    store_sized<4>(r, value);
}

// The floor of drawing transparent 1-bit glyphs one at a time: each glyph's
// own fills by size (as store_sized_runs, but a glyph's lists are its own,
// never merged with a neighbour's runs), reached from each place by a
// pointer laid out beforehand: no look-up, no check, no call. The least
// that any drawer taking the glyphs one by one does; store_sized_runs is
// the least work for the whole frame.
struct glyphwise_list {
    std::vector<std::pair<uint32_t, const run_list*>> places;  // base, the glyph's stores from it
    std::vector<std::unique_ptr<run_list>> glyphs;              // a glyph's stores from its base 0
};

std::shared_ptr<glyphwise_list> glyphwise_of(const Lettra& font, const std::vector<glyph_place>& places,
                                             uint16_t colour) {
    auto g = std::make_shared<glyphwise_list>();
    std::vector<std::pair<std::pair<const Lettra*, int>, const run_list*>> made;
    for (const glyph_place& p : places) {
        const Lettra* f = p.font != nullptr ? p.font : &font;
        const std::pair<const Lettra*, int> key{f, p.code};
        auto it = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == key; });
        if (it == made.end()) {
            g->glyphs.push_back(std::make_unique<run_list>(runs_of(*f, {{0, 0, p.code, nullptr}}, true, colour)));
            made.push_back({key, g->glyphs.back().get()});
            it = made.end() - 1;
        }
        g->places.push_back({uint32_t(p.y * pc_screen_w + p.x), it->second});
    }
    return g;
}

void store_glyphwise(const glyphwise_list& g) {
    for (const auto& [base, r] : g.places) {
        const colour16 value(r->colour);
        uint8_t* const origin = bench_screen + base;
        floor_fills<0>(origin, r->fills[0], value);
        floor_fills<1>(origin, r->fills[1], value);
        floor_fills<2>(origin, r->fills[2], value);
        floor_fills<3>(origin, r->fills[3], value);
        floor_fills<4>(origin, r->fills[4], value);
    }
}

// The per-call floor of Putch: what a drawer that takes one glyph a call
// and stays exact under callers who write the font's block must do at the
// least. One call a glyph (not inlined into the loop over the places); in
// it, the compare of the glyph's bytes in the block with a copy of them
// (the proof that prepared stores are still the glyph's), then the glyph's
// stores from lists prepared beforehand by size, as the sized floor makes
// them (fills of the colour, or copies from the bytes laid out beforehand).
// A glyph wholly inside takes the lists of its code, placed from its box's
// first index; a glyph not wholly inside has lists of its own with only the
// stores of its visible part. Nothing is looked up: the glyph's copy and
// lists are reached by a pointer laid out beforehand.
// A glyph's prepared stores, by size (1, 2, 4, 8 and 16 bytes), one list
// after another in one array: a fill is its place (one uint16), a copy its
// place and then its bytes (four uint16s up to 8 bytes, eight for 16).
struct percall_stores {
    std::vector<uint16_t> words;
    uint16_t count[5] = {};
};

percall_stores stores_of(const run_list& r) {
    percall_stores s;
    for (int k = 0; k < 5; ++k) {
        if (r.fill) {
            // Each list padded to a multiple of four with repeats of its last
            // fill (a fill stored twice leaves the same bytes), so that its
            // loop takes four places a load and has no odd ones after.
            std::vector<uint16_t> list = r.fills[k];
            while (!list.empty() && list.size() % 4 != 0) list.push_back(list.back());
            s.words.insert(s.words.end(), list.begin(), list.end());
            s.count[k] = static_cast<uint16_t>(list.size());
            continue;
        }
        const std::vector<uint32_t>& list = r.copies[k];
        const size_t words = k < 4 ? 4 : 8;
        for (size_t i = 0; i < list.size(); i += 2) {
            s.words.push_back(static_cast<uint16_t>(list[i]));
            uint16_t bytes[8] = {};
            std::memcpy(bytes, r.bytes.data() + list[i + 1], size_t{1} << k);
            s.words.insert(s.words.end(), bytes, bytes + words);
        }
        s.count[k] = static_cast<uint16_t>(list.size() / 2);
    }
    return s;
}

struct percall_glyph {
    const uint8_t* bytes;  // the glyph's bytes in the font's block
    uint8_t* copy;         // a copy of them
    uint32_t n;
    uint32_t base;  // where its stores' places count from in the frame
    const uint16_t* words;  // its stores (percall_stores)
    uint16_t count[5];
    bool fill;
    uint8_t colour;
};

struct percall_list {
    std::vector<percall_glyph> glyphs;
    std::vector<std::unique_ptr<percall_stores>> lists;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> copies;
};

// Whether n bytes at a and b are equal: up to 64 bytes by a fixed set of
// loads (the first half from the start, the second from the end), further
// by the library's compare.
template <size_t Size>
[[gnu::always_inline]] inline uint64_t floor_differ(const uint8_t* a, const uint8_t* b, uint32_t at) {
    uint64_t x[2] = {}, y[2] = {};
    std::memcpy(x, a + at, Size);
    std::memcpy(y, b + at, Size);
    return (x[0] ^ y[0]) | (x[1] ^ y[1]);
}

[[gnu::always_inline]] inline bool floor_same(const uint8_t* a, const uint8_t* b, uint32_t n) {
    if (n > 64) return std::memcmp(a, b, n) == 0;
    if (n > 32)
        return (floor_differ<16>(a, b, 0) | floor_differ<16>(a, b, 16) | floor_differ<16>(a, b, n - 32) |
                floor_differ<16>(a, b, n - 16)) == 0;
    if (n > 16) return (floor_differ<16>(a, b, 0) | floor_differ<16>(a, b, n - 16)) == 0;
    if (n >= 8) return (floor_differ<8>(a, b, 0) | floor_differ<8>(a, b, n - 8)) == 0;
    if (n >= 4) return (floor_differ<4>(a, b, 0) | floor_differ<4>(a, b, n - 4)) == 0;
    if (n >= 2) return (floor_differ<2>(a, b, 0) | floor_differ<2>(a, b, n - 2)) == 0;
    return n == 0 || a[0] == b[0];
}

[[gnu::noinline]] void floor_one_glyph(const percall_glyph* g) {
    // The bytes written since (the _changing paths write the fonts they
    // share with these): copied, as a drawer would before making the
    // glyph's stores again (the floor keeps its stores).
    if (!floor_same(g->bytes, g->copy, g->n)) std::memcpy(g->copy, g->bytes, g->n);
    uint8_t* const origin = bench_screen + g->base;
    const uint16_t* at = g->words;
    if (g->fill) {
        const colour16 value(g->colour);
        const auto fills = [&](int k, size_t size) {
            const uint16_t* const end = at + g->count[k];
            for (; at != end; at += 4) {
                uint64_t four;
                std::memcpy(&four, at, 8);
                for (int q = 0; q < 4; ++q) std::memcpy(origin + (four >> (16 * q) & 0xFFFF), value.v, size);
            }
        };
        fills(0, 1);
        fills(1, 2);
        fills(2, 4);
        fills(3, 8);
        fills(4, 16);
    } else {
        const auto copies = [&](int k, size_t size, int words) {
            const uint16_t* const end = at + g->count[k] * (1 + words);
            for (; at != end; at += 1 + words) std::memcpy(origin + at[0], at + 1, size);
        };
        copies(0, 1, 4);
        copies(1, 2, 4);
        copies(2, 4, 4);
        copies(3, 8, 4);
        copies(4, 16, 8);
    }
}

std::shared_ptr<percall_list> percall_of(const Lettra& font, const std::vector<glyph_place>& places, bool transparent,
                                         uint16_t colour) {
    auto g = std::make_shared<percall_list>();
    std::vector<std::pair<std::pair<const Lettra*, int>, std::pair<const percall_stores*, uint8_t*>>> made;
    const bool fill = transparent && font.font.h.bits_per_pixel == 1;
    for (const glyph_place& p : places) {
        const Lettra* f = p.font != nullptr ? p.font : &font;
        const KVX_Font& k = f->font;
        const int64_t base = int64_t{p.y} * pc_screen_w + p.x;
        const int64_t reach = int64_t{k.h.height - 1} * pc_screen_w + k.h.width;
        const bool inside = base >= 0 && base + reach <= pc_frame_bytes;
        const uint64_t glyph_bits = uint64_t{k.h.height} * k.h.width * k.h.bits_per_pixel;
        const auto [first, bytes] = kvx_glyph_span_of(glyph_bits, p.code);
        const std::pair<const Lettra*, int> key{f, p.code};
        auto it = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == key; });
        if (it == made.end()) {
            g->copies.push_back(std::make_unique<std::vector<uint8_t>>(k.character + first, k.character + first + bytes));
            g->lists.push_back(
                std::make_unique<percall_stores>(stores_of(runs_of(*f, {{0, 0, p.code, nullptr}}, transparent, colour))));
            made.push_back({key, {g->lists.back().get(), g->copies.back()->data()}});
            it = made.end() - 1;
        }
        const percall_stores* stores = it->second.first;
        if (!inside) {  // the visible part's stores alone, placed from the frame's first byte
            g->lists.push_back(
                std::make_unique<percall_stores>(stores_of(runs_of(*f, {{p.x, p.y, p.code, nullptr}}, transparent, colour))));
            stores = g->lists.back().get();
        }
        percall_glyph glyph{k.character + first, it->second.second, bytes, uint32_t(inside ? base : 0), stores->words.data(),
                            {}, fill, uint8_t(colour)};
        std::copy(stores->count, stores->count + 5, glyph.count);
        g->glyphs.push_back(glyph);
    }
    return g;
}

void store_percall(const percall_list& g) {
    for (const percall_glyph& glyph : g.glyphs) floor_one_glyph(&glyph);
}

// The frame a run makes from a cleared frame.
std::vector<uint8_t> frame_after(const std::function<void()>& run) {
    std::memset(bench_screen, 0, pc_frame_bytes);
    run();
    return std::vector<uint8_t>(bench_screen, bench_screen + pc_frame_bytes);
}

// Stops the benchmarks when a floor or a peer does not make its path's frame.
void check_same_frame(const std::string& path, const std::string& other, const std::function<void()>& a,
                      const std::function<void()>& b) {
    if (frame_after(a) != frame_after(b)) {
        std::fprintf(stderr, "bench: %s and %s make different frames\n", path.c_str(), other.c_str());
        std::abort();
    }
}

struct glyph_font {
    std::string name;  // "8x8_1bit" ...
    Lettra* font;
    int first_code, codes;
};

std::vector<glyph_font>& glyph_fonts() {
    static std::vector<glyph_font> fonts = [] {
        static std::vector<std::unique_ptr<Lettra>> held;
        std::vector<glyph_font> list;
        const auto keep = [&](const std::string& name, std::unique_ptr<Lettra> f, int first, int codes) {
            if (!f) {
                std::fprintf(stderr, "bench: the font for %s is missing; its paths are left out\n", name.c_str());
                return;
            }
            list.push_back({name, f.get(), first, codes});
            held.push_back(std::move(f));
        };
        list.push_back({"8x8_1bit", &font_8x8(), 32, 96});
        keep("11x22_1bit", object_from_file(std::string(KVX_BENCH_FONTS) + "/terminus_11x22.kvx"), 32, 96);
        keep("16x32_1bit", object_from_file(std::string(KVX_BENCH_FONTS) + "/terminus_16x32.kvx"), 32, 96);
        keep("16x16_1bit_strokes", unifont_strokes(), 0, 96);
        keep("16x16_8bit", object_of(made_font(16, 8, 96)), 0, 96);
        keep("48x48_1bit", object_of(made_font(48, 1, 96)), 33, 63);
        keep("48x48_8bit", object_of(made_font(48, 8, 14, 65)), 0, 14);
        return list;
    }();
    return fonts;
}

// Each glyph path starts from an empty glyph cache, as a program that draws
// only that workload: the paths before it leave the cache's arena filled to
// any level, and one that fills up while the path warms would empty it
// under the measured runs.
void empty_cache() { kvx_glyph_cache_drop(); }

// The run with the glyph cache turned off: every glyph drawn by the loops
// that read its bits as they draw.
void without_cache(const std::function<void()>& run) {
    kvx_glyph_cache_turn_off(true);
    run();
    kvx_glyph_cache_turn_off(false);
}

// The run drawn by the plain rule (kvx_drawing::plain): a running byte
// position and bit mask, one store a pixel, nothing kept. It is the plain
// decode every other way of drawing must stay near, and the plain
// bit-test loop a user could write in place of the library.
void by_the_plain_rule(const std::function<void()>& run) {
    kvx_drawing_use(kvx_drawing::plain);
    run();
    kvx_drawing_use(kvx_drawing::cached);
}

// The worst case of the cache: every glyph's bytes change between two
// draws (as while painting it in the editor). Before each glyph is drawn
// one bit of its first byte is flipped, so that each draw of it finds bytes
// other than its last draw's. Beside it, the same with the cache turned off.
void add_changing_paths(std::vector<bench_path>& paths) {
    constexpr uint16_t colour = 0x010F;
    for (const glyph_font& gf : glyph_fonts()) {
        if (gf.name != "8x8_1bit" && gf.name != "16x16_8bit" && gf.name != "48x48_1bit" && gf.name != "11x22_1bit")
            continue;
        Lettra& font = *gf.font;
        for (bool transparent : {true, false}) {
            const std::string name = gf.name + (transparent ? "_transparent" : "_opaque") + "_changing";
            auto places = std::make_shared<std::vector<glyph_place>>(whole_layout(font, gf.first_code, gf.codes));
            const double pixels = double(runs_of(font, *places, transparent, colour).bytes.size());
            const int16_t clear = transparent ? 1 : 0;
            const auto run = [&font, places] {
                const KVX_Font& f = font.font;
                const int64_t glyph_bits = int64_t{f.h.height} * f.h.width * f.h.bits_per_pixel;
                for (const glyph_place& g : *places) {
                    uint8_t& b = f.character[g.code * glyph_bits / 8];  // its last bit is the glyph's
                    b ^= 0x01;
                    font.Putch(g.x, g.y, g.code, colour);
                }
            };
            const auto set = [&font, clear] {
                empty_cache();
                font.Set_Clear(clear);
            };
            paths.push_back({"putch/" + name, "pixel", pixels, set, run});
            paths.push_back({"direct/" + name, "pixel", pixels, set, [run] { without_cache(run); }});
            paths.push_back({"plain/" + name, "pixel", pixels, set, [run] { by_the_plain_rule(run); }});
        }
    }
}

// Working sets larger than the caches hold, each beside the same draws with
// the caches off (direct/) and by the plain rule (plain/):
//   48x48_8bit_255_transparent: 255 glyphs of 48x48 at 8 bits (587521
//     bytes, beyond what a file holds: the record's fields set directly),
//     the ROM's glyphs 32-127 in turn magnified, each drawn once a run;
//   40_fonts_8x8_transparent / _opaque: 40 fonts of the built-in font's
//     shape, each with glyphs of its own, one glyph of each in turn.
void add_cliff_paths(std::vector<bench_path>& paths) {
    constexpr uint16_t colour = 0x010F;
    static std::unique_ptr<Lettra> big = [] {
        auto font = std::make_unique<Lettra>(nullptr);
        KVX_Font f = empty_font(48, 48, 8, 1);  // the header's fields, then a block of 255 glyphs
        kvx_record_free(&f);
        f.h.character_num = 255;
        const size_t bytes = size_t(kvx_glyph_block_bytes(f.h));
        f.character = static_cast<uint8_t*>(farmalloc(bytes));
        if (f.character == nullptr) std::abort();
        std::memset(f.character, 0, bytes);
        for (int c = 0; c < 255; ++c)
            for (int row = 0; row < 48; ++row)
                for (int col = 0; col < 48; ++col)
                    if (rom_ink(32 + c % 96, 6, col, row))
                        f.character[(size_t(c) * 48 + size_t(row)) * 48 + size_t(col)] = uint8_t(32 + (c + row + col) % 200);
        font->Delete();
        font->font = f;  // held directly: the object owns and frees the block
        return font;
    }();
    static std::vector<std::unique_ptr<Lettra>> fonts = [] {
        std::vector<std::unique_ptr<Lettra>> list;
        for (int i = 0; i < 40; ++i) {
            KVX_Font f = made_font(8, 1, 96);
            for (int c = 0; c < 96; ++c) f.character[c * 8 + i % 8] ^= uint8_t(1 << (i / 8));  // its own glyphs
            list.push_back(object_of(f));
        }
        return list;
    }();
    struct cliff {
        std::string name;
        bool transparent;
        std::vector<glyph_place> places;
    };
    std::vector<cliff> cliffs;
    {
        // 255 glyphs: 15 places a frame, the frame drawn 17 times a run.
        const std::vector<glyph_place> frame = whole_layout(*big, 0, 1);
        std::vector<glyph_place> places;
        for (int c = 0; c < 255; ++c) {
            glyph_place p = frame[size_t(c) % frame.size()];
            p.code = int16_t(c);
            p.font = big.get();
            places.push_back(p);
        }
        cliffs.push_back({"48x48_8bit_255_transparent", true, places});
    }
    {
        // One glyph of each font in turn over the grid of the built-in font.
        std::vector<glyph_place> places = whole_layout(font_8x8(), 0, 96);
        for (size_t i = 0; i < places.size(); ++i) places[i].font = fonts[i % fonts.size()].get();
        cliffs.push_back({"40_fonts_8x8_transparent", true, places});
        cliffs.push_back({"40_fonts_8x8_opaque", false, places});
    }
    for (const cliff& c : cliffs) {
        auto places = std::make_shared<std::vector<glyph_place>>(c.places);
        // The pixels stored (the 255-glyph font is outside the format, which
        // the record's pixel reads of runs_of refuse: its ink counted here).
        double pixels = double(runs_of(*big, *places, c.transparent, colour).bytes.size());
        if (c.places[0].font == big.get())
            pixels = double(std::count_if(big->font.character, big->font.character + 255 * 48 * 48,
                                          [](uint8_t v) { return v != 0; }));
        const int16_t clear = c.transparent ? 1 : 0;
        const auto set = [places, clear] {
            empty_cache();
            for (const glyph_place& g : *places) const_cast<Lettra*>(g.font)->Set_Clear(clear);
        };
        const auto run = [places] { draw_layout(*const_cast<Lettra*>((*places)[0].font), *places, colour); };
        const auto plain = [run] { by_the_plain_rule(run); };
        set();
        check_same_frame("putch/" + c.name, "plain/" + c.name, run, plain);
        paths.push_back({"putch/" + c.name, "pixel", pixels, set, run});
        paths.push_back({"direct/" + c.name, "pixel", pixels, set, [run] { without_cache(run); }});
        paths.push_back({"plain/" + c.name, "pixel", pixels, set, plain});
    }
}

// The glyphs first .. first + count - 1 of a font as the peers take them.
bench_peer_glyphs peer_glyphs_of(const Lettra& font, int first, int count) {
    const KVX_Font& f = font.font;
    bench_peer_glyphs g;
    g.width = f.h.width;
    g.height = f.h.height;
    g.one_bit = f.h.bits_per_pixel == 1;
    for (int c = first; c < first + count; ++c) {
        std::vector<uint8_t> pixels;
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) pixels.push_back(kvx_pixel_get(f, c, col, row));
        g.glyphs.push_back(pixels);
    }
    return g;
}

// Stops the benchmarks when a peer does not make the frame of its path.
void check_peer_frame(const std::string& path, const std::string& peer, const std::function<void()>& run,
                      const bench_peer_run& p) {
    const std::vector<uint8_t> ours = frame_after(run);
    std::vector<uint8_t> theirs(pc_frame_bytes);
    p.clear();
    p.run();
    p.frame(theirs.data());
    if (ours != theirs) {
        std::fprintf(stderr, "bench: %s and %s make different frames\n", path.c_str(), peer.c_str());
        std::abort();
    }
}

// The peers of a whole glyph workload: Allegro 4's textout_ex, SDL2's
// keyed surfaces without and with RLE.
void add_peer_paths(std::vector<bench_path>& paths, const std::string& name, const Lettra& font, int first_code,
                    int codes, const std::vector<glyph_place>& places, bool transparent, uint16_t colour,
                    double pixels, const std::function<void()>& run) {
    const bench_peer_glyphs glyphs = peer_glyphs_of(font, first_code, codes);
    std::vector<bench_peer_place> where;
    for (const glyph_place& p : places) where.push_back({p.x, p.y, p.code - first_code});
    const uint8_t fg = uint8_t(colour & 0xFF), bg = uint8_t(colour >> 8);
    const struct {
        const char* name;
        bench_peer_run peer;
    } peers[] = {
        {"allegro4/", bench_allegro_glyphs(glyphs, where, transparent, fg, bg)},
        {"sdl2/", bench_sdl_glyphs(glyphs, where, transparent, fg, bg, false)},
        {"sdl2_rle/", bench_sdl_glyphs(glyphs, where, transparent, fg, bg, true)},
    };
    for (const auto& p : peers) {
        check_peer_frame("putch/" + name, p.name + name, run, p.peer);
        paths.push_back({p.name + name, "pixel", pixels, [] {}, p.peer.run});
    }
}

void add_glyph_paths(std::vector<bench_path>& paths) {
    // Fixed colours (15 on 1) in both the path and its floor: the same bytes.
    constexpr uint16_t colour = 0x010F;
    static std::vector<std::unique_ptr<Lettra>> cuts;
    for (const glyph_font& gf : glyph_fonts()) {
        Lettra& font = *gf.font;
        const int h = font.font.h.height;
        cuts.push_back(cut_rows(font, 0, h - h / 2));
        const Lettra* upper = cuts.back().get();
        cuts.push_back(cut_rows(font, h / 2, h - h / 2));
        const Lettra* lower = cuts.back().get();
        struct workload {
            std::string suffix;
            std::vector<glyph_place> places, visible;
        };
        const workload workloads[] = {
            {"", whole_layout(font, gf.first_code, gf.codes), {}},
            {"_clipped", clipped_layout(font, gf.first_code, gf.codes, nullptr, nullptr),
             clipped_layout(font, gf.first_code, gf.codes, upper, lower)},
        };
        for (const workload& wl : workloads) {
            for (bool transparent : {true, false}) {
                const std::string name = gf.name + (transparent ? "_transparent" : "_opaque") + wl.suffix;
                auto places = std::make_shared<std::vector<glyph_place>>(wl.places);
                auto runs = std::make_shared<run_list>(runs_of(font, *places, transparent, colour));
                const double pixels = double(runs->bytes.size());  // the bytes stored
                const int16_t clear = transparent ? 1 : 0;
                const auto set = [&font, upper, lower, clear] {
                    empty_cache();
                    font.Set_Clear(clear);
                    const_cast<Lettra*>(upper)->Set_Clear(clear);
                    const_cast<Lettra*>(lower)->Set_Clear(clear);
                };
                const auto run = [&font, places] { draw_layout(font, *places, colour); };
                const auto floor = [runs] { store_runs(*runs); };
                const auto sized = [runs] { store_sized_runs(*runs); };
                set();
                check_same_frame("putch/" + name, "floor/" + name, run, floor);
                check_same_frame("putch/" + name, "floor_sized/" + name, run, sized);
                paths.push_back({"putch/" + name, "pixel", pixels, set, run});
                paths.push_back({"floor/" + name, "pixel", pixels, [] {}, floor});
                paths.push_back({"floor_sized/" + name, "pixel", pixels, [] {}, sized});
                paths.push_back({"direct/" + name, "pixel", pixels, set, [run] { without_cache(run); }});
                paths.push_back({"plain/" + name, "pixel", pixels, set, [run] { by_the_plain_rule(run); }});
                if (wl.visible.empty())  // the peers clip at every edge: whole layouts only
                    add_peer_paths(paths, name, font, gf.first_code, gf.codes, *places, transparent, colour, pixels, run);
                set();
                auto percall = percall_of(font, *places, transparent, colour);
                const auto per_call = [percall] { store_percall(*percall); };
                check_same_frame("putch/" + name, "floor_percall/" + name, run, per_call);
                paths.push_back({"floor_percall/" + name, "pixel", pixels, [] {}, per_call});
                if (wl.visible.empty() && runs->fill) {  // whole, transparent 1-bit
                    auto glyphs = glyphwise_of(font, *places, colour);
                    const auto glyphwise = [glyphs] { store_glyphwise(*glyphs); };
                    check_same_frame("putch/" + name, "floor_glyphwise/" + name, run, glyphwise);
                    paths.push_back({"floor_glyphwise/" + name, "pixel", pixels, [] {}, glyphwise});
                }
                if (!wl.visible.empty()) {
                    auto visible = std::make_shared<std::vector<glyph_place>>(wl.visible);
                    const auto peer = [&font, visible] { draw_layout(font, *visible, colour); };
                    check_same_frame("putch/" + name, "visible/" + name, run, peer);
                    paths.push_back({"visible/" + name, "pixel", pixels, set, peer});
                }
            }
        }
    }
}

// Text filling the screen six times, each line one Putstr of the font
// (spaced by its width, option 1), `transparent` or opaque, beside the
// whole-frame floor of the same stores (floor_sized/putstr_NAME) and the
// same glyphs drawn by a loop of Putch at the same places
// (putch_loop/putstr_NAME), which Putstr must never be slower than.
void add_text_workload(std::vector<bench_path>& paths, const std::string& name, Lettra& font, bool transparent,
                       int first_code, int codes, uint16_t colour) {
    const int h = font.font.h.height, w = font.font.h.width;
    const int rows = pc_screen_h / h, cols = pc_screen_w / w;
    auto lines = std::make_shared<std::vector<std::string>>(size_t(rows));
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < cols; ++k) (*lines)[size_t(i)] += static_cast<char>(first_code + (i * cols + k) * 7 % codes);
    const double glyphs = 6.0 * rows * cols;
    const auto screens = [&font, lines, h, colour] {
        for (int pass = 0; pass < 6; ++pass)
            for (size_t i = 0; i < lines->size(); ++i)
                font.Putstr(0, static_cast<int16_t>(int(i) * h), (*lines)[i].c_str(), colour);
    };
    const auto putch_loop = [&font, lines, h, w, colour] {
        for (int pass = 0; pass < 6; ++pass)
            for (size_t i = 0; i < lines->size(); ++i) {
                const std::string& line = (*lines)[i];
                for (size_t k = 0; k < line.size(); ++k)
                    font.Putch(static_cast<int16_t>(int(k) * w), static_cast<int16_t>(int(i) * h),
                               static_cast<int16_t>(uint8_t(line[k])), colour);
            }
    };
    std::vector<glyph_place> places;
    for (int pass = 0; pass < 6; ++pass)
        for (int i = 0; i < rows; ++i)
            for (int k = 0; k < cols; ++k)
                places.push_back({int16_t(k * w), int16_t(i * h), int16_t(uint8_t((*lines)[size_t(i)][size_t(k)])), nullptr});
    auto runs = std::make_shared<run_list>(runs_of(font, places, transparent, colour));
    const int16_t clear = transparent ? 1 : 0;
    font.Set_Clear(clear);
    const auto sized = [runs] { store_sized_runs(*runs); };
    check_same_frame("putstr/" + name, "floor_sized/putstr_" + name, screens, sized);
    check_same_frame("putstr/" + name, "putch_loop/putstr_" + name, screens, putch_loop);
    const auto set = [&font, clear] {
        empty_cache();
        font.Set_Clear(clear);
    };
    paths.push_back({"putstr/" + name, "glyph", glyphs, set, screens});
    paths.push_back({"floor_sized/putstr_" + name, "glyph", glyphs, [] {}, sized});
    paths.push_back({"putch_loop/putstr_" + name, "glyph", glyphs, set, putch_loop});
}

// The 16x16 8-bit font spaced by its width, for text.
Lettra& font_16x16_8bit_text() {
    static std::unique_ptr<Lettra> font = [] {
        auto f = object_of(made_font(16, 8, 96));
        f->font.k.kern = Mono_Script;
        return f;
    }();
    return *font;
}

void add_string_paths(std::vector<bench_path>& paths) {
    static const char text[] = "The quick brown fox jumps over the lazy ";  // 40 glyphs
    static_assert(sizeof text - 1 == 40);
    for (int kern = 0; kern <= 4; ++kern) {
        Lettra& font = font_8x8_option(kern);
        paths.push_back({"putstr/option_" + std::to_string(kern), "glyph", 40.0,
                         [&font] {
                             empty_cache();
                             font.Set_Clear(1);
                         },
                         [&font] { font.Putstr(0, 96, text, 15); }});
    }
    // 6000 glyphs: six screens of 25 lines of 40, each line one Putstr,
    // beside the floor of the same stores.
    static std::string lines[25];
    for (int i = 0; i < 25; ++i) {
        lines[i].clear();
        for (int k = 0; k < 40; ++k) lines[i] += static_cast<char>(33 + (i * 40 + k) * 7 % 94);
    }
    Lettra& font = font_8x8_option(Mono_Script);
    const auto screens = [&font] {
        for (int pass = 0; pass < 6; ++pass)
            for (int i = 0; i < 25; ++i) font.Putstr(0, static_cast<int16_t>(i * 8), lines[i].c_str(), 15);
    };
    std::vector<glyph_place> places;
    for (int pass = 0; pass < 6; ++pass)
        for (int i = 0; i < 25; ++i)
            for (int k = 0; k < 40; ++k)
                places.push_back({int16_t(k * 8), int16_t(i * 8), int16_t(uint8_t(lines[i][size_t(k)])), nullptr});
    auto runs = std::make_shared<run_list>(runs_of(font, places, true, 15));
    font.Set_Clear(1);
    const auto floor = [runs] { store_runs(*runs); };
    check_same_frame("putstr/6000_glyphs", "floor/putstr_6000_glyphs", screens, floor);
    const auto set = [&font] {
        empty_cache();
        font.Set_Clear(1);
    };
    paths.push_back({"putstr/6000_glyphs", "glyph", 6000.0, set, screens});
    paths.push_back({"floor/putstr_6000_glyphs", "glyph", 6000.0, [] {}, floor});
    const auto sized = [runs] { store_sized_runs(*runs); };
    check_same_frame("putstr/6000_glyphs", "floor_sized/putstr_6000_glyphs", screens, sized);
    paths.push_back({"floor_sized/putstr_6000_glyphs", "glyph", 6000.0, [] {}, sized});
    auto glyphs = glyphwise_of(font, places, 15);
    const auto glyphwise = [glyphs] { store_glyphwise(*glyphs); };
    check_same_frame("putstr/6000_glyphs", "floor_glyphwise/putstr_6000_glyphs", screens, glyphwise);
    paths.push_back({"floor_glyphwise/putstr_6000_glyphs", "glyph", 6000.0, [] {}, glyphwise});
    paths.push_back({"direct/putstr_6000_glyphs", "glyph", 6000.0, set, [screens] { without_cache(screens); }});
    const auto putch_loop = [&font] {
        for (int pass = 0; pass < 6; ++pass)
            for (int i = 0; i < 25; ++i)
                for (int k = 0; k < 40; ++k)
                    font.Putch(static_cast<int16_t>(k * 8), static_cast<int16_t>(i * 8),
                               static_cast<int16_t>(uint8_t(lines[i][size_t(k)])), 15);
    };
    check_same_frame("putstr/6000_glyphs", "putch_loop/putstr_6000_glyphs", screens, putch_loop);
    paths.push_back({"putch_loop/putstr_6000_glyphs", "glyph", 6000.0, set, putch_loop});
    {
        // Allegro 4's textout_ex of the same lines (the built-in font's codes 32-127).
        std::vector<std::vector<int>> indexes;
        for (const std::string& line : lines) {
            indexes.emplace_back();
            for (char c : line) indexes.back().push_back(uint8_t(c) - 32);
        }
        const bench_peer_run peer = bench_allegro_lines(peer_glyphs_of(font, 32, 96), indexes, 6, true, 15, 0);
        set();
        check_peer_frame("putstr/6000_glyphs", "allegro4/putstr_6000_glyphs", screens, peer);
        paths.push_back({"allegro4/putstr_6000_glyphs", "glyph", 6000.0, [] {}, peer.run});
        paths.push_back({"plain/putstr_6000_glyphs", "glyph", 6000.0, set, [screens] { by_the_plain_rule(screens); }});
    }
    add_text_workload(paths, "8x8_1bit_opaque", font, false, 33, 94, 0x010F);
    add_text_workload(paths, "16x16_8bit_transparent", font_16x16_8bit_text(), true, 1, 95, 0x010F);
    add_text_workload(paths, "16x16_8bit_opaque", font_16x16_8bit_text(), false, 1, 95, 0x010F);
    font.Set_Clear(1);
    // The line cache's worst case: every line's text changed before each
    // draw (two of its glyphs, through 94 * 94 pairs), so that no line is
    // seen twice in a row of the thousands of draws its slots remember.
    static std::string changing[25];
    for (int i = 0; i < 25; ++i) changing[i] = lines[i];
    static uint32_t turn = 0;
    const auto changing_screens = [&font] {
        for (int pass = 0; pass < 6; ++pass) {
            for (int i = 0; i < 25; ++i) {
                const uint32_t t = turn++;
                changing[i][3] = static_cast<char>(33 + t % 94);
                changing[i][17] = static_cast<char>(33 + t / 94 % 94);
                font.Putstr(0, static_cast<int16_t>(i * 8), changing[i].c_str(), 15);
            }
        }
    };
    paths.push_back({"putstr/6000_glyphs_changing", "glyph", 6000.0, set, changing_screens});
    paths.push_back({"no_line_cache/6000_glyphs_changing", "glyph", 6000.0, set, [changing_screens] {
                         kvx_line_cache_turn_off(true);
                         changing_screens();
                         kvx_line_cache_turn_off(false);
                     }});
}

// ---- frames -------------------------------------------------------------------

void add_frame_paths(std::vector<bench_path>& paths) {
    paths.push_back({"frame/hline_rows", "frame", 1.0, [] {}, [] {
                         const int16_t c = next_colour();
                         for (int16_t y = 0; y < pc_screen_h; ++y) HLINE(0, y, pc_screen_w - 1, c);
                     }});
    paths.push_back({"frame/bar_whole", "frame", 1.0, [] {}, [] { BAR(0, 0, pc_screen_w - 1, pc_screen_h - 1, next_colour()); }});
    paths.push_back({"floor/memset_frame", "frame", 1.0, [] {},
                     [] { std::memset(bench_screen, next_colour(), pc_frame_bytes); }});
    // Both copy the same double buffer, filled with a pattern.
    const auto fill_double_buffer = [] {
        if (DOUBLE_BUFFER == nullptr) INIT_DOUBLE_BUFFER();
        if (DOUBLE_BUFFER == nullptr) std::abort();
        for (int i = 0; i < pc_frame_bytes; ++i) DOUBLE_BUFFER[i] = static_cast<uint8_t>(i * 7);
    };
    paths.push_back({"frame/show_double_buffer", "frame", 1.0, fill_double_buffer, [] { SHOW_DOUBLE_BUFFER(); }});
    paths.push_back({"floor/memcpy_frame", "frame", 1.0, fill_double_buffer,
                     [] { std::memcpy(bench_screen, DOUBLE_BUFFER, pc_frame_bytes); }});
}

// ---- pictures ----------------------------------------------------------------

// The lean floor of PCX_LOAD: the file read whole in one read (open, fstat,
// read, close), a literal one store, a run one fill (two 8-byte stores
// for the short runs, as PCX_LOAD's), the palette from the last 768 bytes.
// It validates nothing beyond the ends of its two buffers.
bool floor_pcx_load(const char* path, uint8_t* pixels, RGB_color_typ* palette) {
    static uint8_t file_bytes[1 << 18];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size > off_t{sizeof file_bytes}) {
        ::close(fd);
        return false;
    }
    const ssize_t got = ::read(fd, file_bytes, size_t(st.st_size));
    ::close(fd);
    const size_t n = got > 0 ? size_t(got) : 0;
    size_t in = 128;
    uint32_t out = 0;
    while (out < pc_frame_bytes && in + 1 < n) {
        const uint8_t b = file_bytes[in++];
        if (b < 192) {
            pixels[out++] = b;
            continue;
        }
        const uint8_t v = file_bytes[in++];
        const uint32_t run = std::min<uint32_t>(b - 192u, pc_frame_bytes - out);
        if (run <= 16 && out + 16 <= pc_frame_bytes) {
            const uint64_t v8 = v * 0x0101010101010101ull;
            std::memcpy(pixels + out, &v8, 8);
            std::memcpy(pixels + out + 8, &v8, 8);
        } else {
            std::memset(pixels + out, v, run);
        }
        out += run;
    }
    if (n >= 768)
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = file_bytes + n - 768 + i * 3;
            palette[i] = {static_cast<uint8_t>(e[0] >> 2), static_cast<uint8_t>(e[1] >> 2),
                          static_cast<uint8_t>(e[2] >> 2)};
        }
    return true;
}

pcx_picture_typ& picture() {
    static pcx_picture_typ image = [] {
        pcx_picture_typ p{};
        PCX_INIT(&p);
        return p;
    }();
    return image;
}

void add_picture_paths(std::vector<bench_path>& paths) {
    static const char* const names[] = {"flat", "gradient", "noise"};
    for (const char* name : names) {
        const std::string path = std::string(KVX_BENCH_PICTURES) + "/" + name + ".pcx";
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        if (probe == nullptr) {
            std::fprintf(stderr, "bench: %s is missing; its picture paths are left out\n", path.c_str());
            continue;
        }
        std::fclose(probe);
        {
            // The floor must make the picture PCX_LOAD makes.
            static uint8_t pixels[pc_frame_bytes];
            static RGB_color_typ palette[256];
            if (PCX_LOAD(path.c_str(), &picture(), 0) != 1 || !floor_pcx_load(path.c_str(), pixels, palette) ||
                std::memcmp(pixels, picture().buffer, pc_frame_bytes) != 0 ||
                std::memcmp(palette, picture().palette, sizeof palette) != 0) {
                std::fprintf(stderr, "bench: the PCX floor and PCX_LOAD differ on %s\n", path.c_str());
                std::abort();
            }
        }
        paths.push_back({std::string("pcx/load_") + name, "picture", 1.0, [] { picture(); },
                         [path] {
                             if (PCX_LOAD(path.c_str(), &picture(), 0) != 1) std::abort();
                         }});
        paths.push_back({std::string("floor/pcx_") + name, "picture", 1.0, [] {},
                         [path] {
                             static uint8_t pixels[pc_frame_bytes];
                             static RGB_color_typ palette[256];
                             if (!floor_pcx_load(path.c_str(), pixels, palette)) std::abort();
                         }});
        paths.push_back({std::string("sdl2_image/pcx_") + name, "picture", 1.0, [] {},
                         [path] {
                             SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
                             SDL_Surface* s = rw != nullptr ? IMG_LoadPCX_RW(rw) : nullptr;
                             if (rw != nullptr) SDL_RWclose(rw);
                             if (s == nullptr) std::abort();
                             SDL_FreeSurface(s);
                         }});
    }
}

// ---- the editing screen ------------------------------------------------------

// FONT takes `f` (or stays the built-in font for null), F its copy, and the
// globals stand as after MAIN's set-up with character 33 ('A' or 'A' - 32).
void editor_with(KVX_Font* f) {
    FONT.Load(nullptr, 1, 15);
    if (f != nullptr) FONT.Create(f);
    DELETE_TEMP_FONT(&F);
    FONT.Retrieve(&F);
    FONT.Set_Clear(0);
    BIOS.Set_Clear(0);
    // A glyph the font has: 'A' of the built-in font and of the made ones.
    C_CHAR = f == nullptr ? 65 : f->h.character_num > 33 ? 33 : 0;
    FORECOLOR = 15;
    BACKCOLOR = 1;
}

void add_screen_paths(std::vector<bench_path>& paths) {
    struct variant {
        const char* name;
        int size, bpp, n;  // size 0: the built-in font
    };
    const variant variants[] = {{"builtin_8x8", 0, 1, 0}, {"48x48_1bit", 48, 1, 96}, {"48x48_8bit", 48, 8, 14}};
    for (const variant& v : variants) {
        auto setup = [v] {
            if (v.size == 0) {
                editor_with(nullptr);
                return;
            }
            KVX_Font f = made_font(v.size, v.bpp, v.n, v.n > 33 ? 32 : 65);
            editor_with(&f);
            kvx_record_free(&f);
        };
        // The whole screen as after a dialog (readout included), and as
        // after a click (the readout stands as it was).
        paths.push_back({std::string("draw_screen/") + v.name, "redraw", 1.0, setup, [] {
                             REDRAW = 1;
                             OFC = static_cast<int16_t>(FORECOLOR + 1);
                             DRAW_SCREEN();
                         }});
        paths.push_back({std::string("draw_screen/") + v.name + "_no_readout", "redraw", 1.0, setup, [] {
                             REDRAW = 1;
                             OFC = static_cast<int16_t>(FORECOLOR);
                             DRAW_SCREEN();
                         }});
    }
}

}  // namespace

const std::vector<bench_path>& bench_paths() {
    static const std::vector<bench_path> paths = [] {
        // Every font of the table at once, each with its cut fonts, is more
        // than a DOS machine's heap: the benchmarks measure time, not room.
        pc_memory_set_free(64u << 20);
        std::vector<bench_path> p;
        add_glyph_paths(p);
        add_changing_paths(p);
        add_cliff_paths(p);
        add_string_paths(p);
        add_frame_paths(p);
        add_picture_paths(p);
        add_screen_paths(p);
        return p;
    }();
    return paths;
}

const std::vector<bench_goal>& bench_goals() {
    static const std::vector<bench_goal> goals = [] {
        std::vector<bench_goal> g;
        // Every glyph workload within 1.2 times its per-call floor; a
        // clipped glyph within 1.5 times drawing its visible part alone.
        for (const bench_path& p : bench_paths()) {
            if (p.name.rfind("putch/", 0) != 0) continue;
            const std::string name = p.name.substr(6);
            // The cache must pay where glyphs repeat, and cost little where
            // every draw finds other bytes.
            if (name.find("_changing") != std::string::npos) {
                g.push_back({p.name, "direct/" + name, 1.2});
                g.push_back({"direct/" + name, "plain/" + name, 1.5});
                continue;
            }
            // Working sets beyond the caches: no cliff.
            if (name.find("_255_") != std::string::npos || name.find("40_fonts") != std::string::npos) {
                g.push_back({p.name, "direct/" + name, 1.2});
                g.push_back({"direct/" + name, "plain/" + name, 1.5});
                continue;
            }
            // Putch draws one glyph a call and stays exact while callers write
            // the block: its floor is the per-call floor, whole and clipped.
            g.push_back({p.name, "direct/" + name, 1.0});
            g.push_back({p.name, "floor_percall/" + name, 1.2});
            if (name.find("_clipped") != std::string::npos) g.push_back({p.name, "visible/" + name, 1.5});
            // Faster than what a user would pick instead: the plain bit-test
            // loop (the plain rule) and, on whole layouts, the peers.
            g.push_back({p.name, "plain/" + name, 1.0});
            if (name.find("_clipped") == std::string::npos)
                for (const char* peer : {"allegro4/", "sdl2/", "sdl2_rle/"}) g.push_back({p.name, peer + name, 1.0});
        }
        g.push_back({"putstr/6000_glyphs", "floor/putstr_6000_glyphs", 1.5});
        g.push_back({"putstr/6000_glyphs", "floor_sized/putstr_6000_glyphs", 1.5});
        g.push_back({"putstr/6000_glyphs", "direct/putstr_6000_glyphs", 1.0});
        g.push_back({"putstr/6000_glyphs", "putch_loop/putstr_6000_glyphs", 1.0});
        g.push_back({"putstr/6000_glyphs", "allegro4/putstr_6000_glyphs", 1.0});
        g.push_back({"putstr/6000_glyphs", "plain/putstr_6000_glyphs", 1.0});
        for (const char* name : {"8x8_1bit_opaque", "16x16_8bit_transparent", "16x16_8bit_opaque"}) {
            g.push_back({std::string("putstr/") + name, std::string("floor_sized/putstr_") + name, 1.5});
            g.push_back({std::string("putstr/") + name, std::string("putch_loop/putstr_") + name, 1.0});
        }
        g.push_back({"putstr/6000_glyphs_changing", "no_line_cache/6000_glyphs_changing", 1.1});
        g.push_back({"putstr/option_2", "putstr/option_0", 2.5});
        g.push_back({"putstr/option_3", "putstr/option_0", 2.5});
        g.push_back({"frame/bar_whole", "floor/memset_frame", 1.5});
        g.push_back({"frame/show_double_buffer", "floor/memcpy_frame", 1.2});
        for (const char* name : {"flat", "gradient", "noise"}) {
            g.push_back({std::string("pcx/load_") + name, std::string("floor/pcx_") + name, 1.2});
            g.push_back({std::string("pcx/load_") + name, std::string("sdl2_image/pcx_") + name, 1.0 / 3.0});
        }
        for (const char* name : {"builtin_8x8", "48x48_1bit", "48x48_8bit"})
            g.push_back({std::string("draw_screen/") + name, "", 1000.0});
        return g;
    }();
    return goals;
}
