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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "GRAPH.h"
#include "KVXMAKER.h"
#include "KVX_USE.h"
#include "kvx_record.h"
#include "pc_video.h"

namespace {

uint8_t* const SCREEN = PC_VGA_MEMORY;
constexpr int ROW = PC_SCREEN_W;
constexpr int GLYPHS = 96;  // codes 32-127 of the built-in font, 0-95 of the made fonts

// A colour that changes from run to run, so no run repeats its predecessor's bytes.
uint8_t next_colour() {
    static uint8_t c = 0;
    return ++c;
}

// ---- fonts ------------------------------------------------------------------

// Bit p of a 1-bit glyph block, in the packing order (80h the first pixel).
bool bit_at(const uint8_t* block, int64_t p) { return (block[p / 8] & (0x80 >> (p % 8))) != 0; }

// ROM glyph `code` magnified `scale` times: pixel (col, row) of the big glyph.
bool rom_ink(int code, int scale, int col, int row) {
    return (ROM_FONT[code * 8 + row / scale] & (0x80 >> (col / scale))) != 0;
}

// A font of `n` glyphs `size` pixels square at `bpp` 1 or 8: glyph c is ROM
// glyph c + 32 magnified; 8-bit ink runs through colours 32 up, 0 is clear.
KVX_Font made_font(int size, int bpp, int n) {
    KVX_Font f{};
    f.h.version = 1;
    f.h.height = static_cast<uint8_t>(size);
    f.h.width = static_cast<uint8_t>(size);
    f.h.bits_per_pixel = static_cast<uint8_t>(bpp);
    f.h.character_num = static_cast<int16_t>(n);
    f.h.clear_pixel = 0;
    f.k.kern = Monospaced;
    const int64_t bytes = kvx_glyph_block_bytes(f.h);
    f.character = new uint8_t[bytes]();
    const int scale = size / 8;
    for (int c = 0; c < n; ++c) {
        for (int row = 0; row < size; ++row) {
            for (int col = 0; col < size; ++col) {
                if (!rom_ink(c + 32, scale, col, row)) continue;
                const int64_t p = (int64_t{c} * size + row) * size + col;
                if (bpp == 8) {
                    f.character[p] = static_cast<uint8_t>(32 + row * 4 + col / 4);
                } else {
                    f.character[p / 8] |= static_cast<uint8_t>(0x80 >> (p % 8));
                }
            }
        }
    }
    return f;
}

void free_made_font(KVX_Font& f) {
    delete[] f.character;
    delete[] f.k.kern_string;
    f.character = nullptr;
    f.k.kern_string = nullptr;
}

Lettra& font_8x8() {
    static Lettra font(nullptr);  // the built-in 1-bit font
    return font;
}

Lettra& font_16x16_8bit() {
    static Lettra font(nullptr);
    static bool made = false;
    if (!made) {
        KVX_Font f = made_font(16, 8, GLYPHS);
        font.Create(&f);
        free_made_font(f);
        made = true;
    }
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
};

std::vector<glyph_place> layout(int size, int first_code) {
    std::vector<glyph_place> places;
    const int step = size + size / 2;
    const int per_row = (ROW - size) / step + 1;
    for (int i = 0; i < GLYPHS; ++i)
        places.push_back({static_cast<int16_t>((i % per_row) * step),
                          static_cast<int16_t>(4 + (i / per_row) * step), static_cast<int16_t>(first_code + i)});
    return places;
}

// Where each pixel of the layout goes and what it is: every pixel of every
// box (opaque) or only the ink (transparent), in the order Putch stores them.
struct store_list {
    std::vector<uint32_t> at;
    std::vector<uint8_t> value;
};

store_list stores_of(const Lettra& font, const std::vector<glyph_place>& places, bool opaque, uint8_t fg,
                     uint8_t bg) {
    const KVX_Font& f = font.font;
    const int h = f.h.height, w = f.h.width, b = f.h.bits_per_pixel;
    store_list s;
    for (const glyph_place& g : places) {
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                const int64_t p = (int64_t{g.code} * h + row) * w + col;
                const bool ink = b == 1 ? bit_at(f.character, p) : f.character[p] != f.h.clear_pixel;
                if (!ink && !opaque) continue;
                s.at.push_back(static_cast<uint32_t>((g.y + row) * ROW + g.x + col));
                s.value.push_back(b == 8 ? f.character[p] : ink ? fg : bg);
            }
        }
    }
    return s;
}

// The floor of a transparent glyph path: one store per ink pixel.
void store_scattered(const store_list& s) {
    const uint32_t* at = s.at.data();
    const uint8_t* value = s.value.data();
    for (size_t i = 0, n = s.at.size(); i < n; ++i) SCREEN[at[i]] = value[i];
}

// The floor of an opaque glyph path: each box row by row, from its bytes
// laid out glyph after glyph, row after row.
void store_boxes(const std::vector<glyph_place>& places, int size, const uint8_t* bytes) {
    for (const glyph_place& g : places) {
        uint8_t* dst = SCREEN + g.y * ROW + g.x;
        for (int row = 0; row < size; ++row, dst += ROW, bytes += size)
            for (int col = 0; col < size; ++col) dst[col] = bytes[col];
    }
}

void add_glyph_paths(std::vector<bench_path>& paths) {
    struct variant {
        const char* name;
        std::function<Lettra&()> font;
        int size, first_code;
        bool opaque;
    };
    const variant variants[] = {
        {"8x8_1bit_transparent", font_8x8, 8, 32, false},
        {"8x8_1bit_opaque", font_8x8, 8, 32, true},
        {"16x16_8bit_transparent", font_16x16_8bit, 16, 0, false},
        {"16x16_8bit_opaque", font_16x16_8bit, 16, 0, true},
    };
    // Fixed colours (15 on 1) in both the path and its floor: the same bytes.
    constexpr uint16_t colour = 0x010F;
    for (const variant& v : variants) {
        auto places = std::make_shared<std::vector<glyph_place>>(layout(v.size, v.first_code));
        Lettra& font = v.font();
        auto stores = std::make_shared<store_list>(stores_of(font, *places, v.opaque, 15, 1));
        const double pixels = double(GLYPHS) * v.size * v.size;
        const int16_t clear = v.opaque ? 0 : 1;
        paths.push_back({std::string("putch/") + v.name, "pixel", pixels,
                         [&font, clear] { font.Set_Clear(clear); },
                         [&font, places] {
                             for (const glyph_place& g : *places) font.Putch(g.x, g.y, g.code, colour);
                         }});
        if (v.opaque) {
            const int size = v.size;
            paths.push_back({std::string("floor/") + v.name, "pixel", pixels, [] {},
                             [places, stores, size] { store_boxes(*places, size, stores->value.data()); }});
        } else {
            paths.push_back({std::string("floor/") + v.name, "pixel", pixels, [] {},
                             [stores] { store_scattered(*stores); }});
        }
    }
}

void add_string_paths(std::vector<bench_path>& paths) {
    static const char text[] = "The quick brown fox jumps over the lazy ";  // 40 glyphs
    static_assert(sizeof text - 1 == 40);
    for (int kern = 0; kern <= 4; ++kern) {
        Lettra& font = font_8x8_option(kern);
        paths.push_back({"putstr/option_" + std::to_string(kern), "glyph", 40.0, [&font] { font.Set_Clear(1); },
                         [&font] { font.Putstr(0, 96, text, 15); }});
    }
}

// ---- frames -------------------------------------------------------------------

void add_frame_paths(std::vector<bench_path>& paths) {
    paths.push_back({"frame/hline_rows", "frame", 1.0, [] {}, [] {
                         const int16_t c = next_colour();
                         for (int16_t y = 0; y < 200; ++y) HLINE(0, y, 319, c);
                     }});
    paths.push_back({"frame/bar_whole", "frame", 1.0, [] {}, [] { BAR(0, 0, 319, 199, next_colour()); }});
    paths.push_back({"floor/memset_frame", "frame", 1.0, [] {},
                     [] { std::memset(SCREEN, next_colour(), PC_FRAME_BYTES); }});
    // Both copy the same double buffer, filled with a pattern.
    const auto fill_double_buffer = [] {
        if (DOUBLE_BUFFER == nullptr) INIT_DOUBLE_BUFFER();
        if (DOUBLE_BUFFER == nullptr) std::abort();
        for (int i = 0; i < PC_FRAME_BYTES; ++i) DOUBLE_BUFFER[i] = static_cast<uint8_t>(i * 7);
    };
    paths.push_back({"frame/show_double_buffer", "frame", 1.0, fill_double_buffer, [] { SHOW_DOUBLE_BUFFER(); }});
    paths.push_back({"floor/memcpy_frame", "frame", 1.0, fill_double_buffer,
                     [] { std::memcpy(SCREEN, DOUBLE_BUFFER, PC_FRAME_BYTES); }});
}

// ---- pictures ----------------------------------------------------------------

constexpr uint32_t PICTURE_BYTES = 64000;

// The floor of PCX_LOAD: the whole file read in one go, the pixels decoded
// by a plain loop that checks both ends, the palette taken from the last 768
// bytes. It validates nothing else, as PCX_LOAD does not.
bool floor_pcx_load(const char* path, uint8_t* pixels, RGB_color_typ* palette) {
    static uint8_t file_bytes[1 << 18];
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    const size_t n = std::fread(file_bytes, 1, sizeof file_bytes, f);
    std::fclose(f);
    size_t in = 128;
    uint32_t out = 0;
    while (out < PICTURE_BYTES && in < n) {
        const uint8_t b = file_bytes[in++];
        if (b < 192) {
            pixels[out++] = b;
        } else if (in < n) {
            const uint8_t v = file_bytes[in++];
            uint32_t run = std::min<uint32_t>(b - 192u, PICTURE_BYTES - out);
            while (run-- > 0) pixels[out++] = v;
        }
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
        paths.push_back({std::string("pcx/load_") + name, "picture", 1.0, [] { picture(); },
                         [path] {
                             if (PCX_LOAD(path.c_str(), &picture(), 0) != 1) std::abort();
                         }});
        paths.push_back({std::string("floor/pcx_") + name, "picture", 1.0, [] {},
                         [path] {
                             static uint8_t pixels[PICTURE_BYTES];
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
    C_CHAR = f != nullptr ? 33 : 65;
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
            KVX_Font f = made_font(v.size, v.bpp, v.n);
            editor_with(&f);
            free_made_font(f);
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

const std::vector<bench_path>& BENCH_PATHS() {
    static const std::vector<bench_path> paths = [] {
        std::vector<bench_path> p;
        add_glyph_paths(p);
        add_string_paths(p);
        add_frame_paths(p);
        add_picture_paths(p);
        add_screen_paths(p);
        return p;
    }();
    return paths;
}

const std::vector<bench_goal>& BENCH_GOALS() {
    static const std::vector<bench_goal> goals = {
        {"putch/8x8_1bit_transparent", "floor/8x8_1bit_transparent", 2.0},
        {"putch/8x8_1bit_opaque", "floor/8x8_1bit_opaque", 2.0},
        {"putch/16x16_8bit_transparent", "floor/16x16_8bit_transparent", 2.0},
        {"putch/16x16_8bit_opaque", "floor/16x16_8bit_opaque", 2.0},
        {"putstr/option_2", "putstr/option_0", 2.5},
        {"putstr/option_3", "putstr/option_0", 2.5},
        {"frame/bar_whole", "floor/memset_frame", 1.5},
        {"frame/show_double_buffer", "floor/memcpy_frame", 1.2},
        {"pcx/load_flat", "floor/pcx_flat", 1.5},
        {"pcx/load_gradient", "floor/pcx_gradient", 1.5},
        {"pcx/load_noise", "floor/pcx_noise", 1.5},
        {"pcx/load_flat", "sdl2_image/pcx_flat", 1.0 / 3.0},
        {"pcx/load_gradient", "sdl2_image/pcx_gradient", 1.0 / 3.0},
        {"pcx/load_noise", "sdl2_image/pcx_noise", 1.0 / 3.0},
        {"draw_screen/builtin_8x8", "", 1000.0},
        {"draw_screen/48x48_1bit", "", 1000.0},
        {"draw_screen/48x48_8bit", "", 1000.0},
    };
    return goals;
}
