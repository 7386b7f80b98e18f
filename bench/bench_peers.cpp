// The glyph benchmark's peers (bench_peers.h): Allegro 4 and SDL2 drawing
// the glyphs of a font, laid out as the bench's workloads lay them out.
#include "bench_peers.h"

#include <SDL.h>
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Both targets and the read-back share this size: 320 * 200 = 64000 bytes, one index a pixel, rows
// packed.
constexpr int frame_w = 320, frame_h = 200;

// The static's initialiser runs once in the process, on the first call, so each allegro_font can
// call this before it touches Allegro.
void allegro_started() {
    static const bool started = [] {
        if (install_allegro(SYSTEM_NONE, &errno, nullptr) != 0) {
            std::fprintf(stderr, "bench: Allegro would not start\n");
            std::abort();
        }
        set_color_depth(8);
        // Allegro's default is UTF-8, where bytes from 128 up (glyph index 96 on) would be read as
        // parts of longer sequences.
        set_uformat(U_ASCII);  // a string's byte is its character
        return true;
    }();
    (void)started;
}

// An Allegro font of the glyphs, characters 32 up: grab_font_from_bitmap
// over a grid of one row, 255 around and between the glyphs, 0 the ground.
// A 1-bit font's ink is 1 (a mono font, coloured when drawn); an 8-bit
// font keeps its indexes (a colour font, 0 transparent).
struct allegro_font {
    FONT* font = nullptr;
    BITMAP* target = nullptr;
    explicit allegro_font(const bench_peer_glyphs& g) {
        allegro_started();
        const int n = static_cast<int>(g.glyphs.size());
        // With 3 glyphs 8 wide the grid is 28 wide: columns 0, 9, 18 and 27 are border, and the
        // glyphs start at 1, 10 and 19, one row down.
        BITMAP* grid = create_bitmap_ex(8, 1 + n * (g.width + 1), g.height + 2);
        clear_to_color(grid, 255);
        for (int i = 0; i < n; ++i)
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    grid->line[1 + y][1 + i * (g.width + 1) + x] = g.glyphs[size_t(i)][size_t(y * g.width + x)];
        font = grab_font_from_bitmap(grid);
        destroy_bitmap(grid);
        target = create_bitmap_ex(8, frame_w, frame_h);
        // Allegro decides from the grid's pixels whether the font is mono or colour. A mismatch
        // with one_bit stops the bench, since the colour arguments chosen later depend on the
        // kind.
        if (font == nullptr || target == nullptr || (is_mono_font(font) != 0) != g.one_bit) {
            std::fprintf(stderr, "bench: Allegro did not take the font\n");
            std::abort();
        }
    }
    ~allegro_font() {
        destroy_font(font);
        destroy_bitmap(target);
    }
};

// Goes through the row pointers, so it need not assume that Allegro's rows lie end to end; out
// must hold the whole frame.
void allegro_frame(BITMAP* b, uint8_t* out) {
    for (int y = 0; y < frame_h; ++y) std::memcpy(out + y * frame_w, b->line[y], frame_w);
}

}  // namespace

// Draws one character a call, at its own place. The three closures draw, clear and read back; they
// share one allegro_font, which lives until the last of them is gone. Strings and colours are
// prepared here, so the drawing closure does little but call textout_ex.
bench_peer_run bench_allegro_glyphs(const bench_peer_glyphs& g, const std::vector<bench_peer_place>& places,
                                    bool transparent, uint8_t fg, uint8_t bg) {
    auto f = std::make_shared<allegro_font>(g);
    struct one {
        int x, y;
        char text[2];
    };
    auto ones = std::make_shared<std::vector<one>>();
    // Index 5 becomes character 37, followed by the terminator that textout_ex needs.
    for (const bench_peer_place& p : places) ones->push_back({p.x, p.y, {static_cast<char>(32 + p.index), 0}});
    // A colour of -1 tells textout_ex to use a colour font's own indexes.
    const int colour = g.one_bit ? fg : -1;
    // A ground of -1 leaves the background untouched; an opaque 8-bit font fills it with 0.
    const int ground = transparent ? -1 : g.one_bit ? bg : 0;
    return {[f, ones, colour, ground] {
                for (const one& o : *ones) textout_ex(f->target, f->font, o.text, o.x, o.y, colour, ground);
            },
            [f] { clear_bitmap(f->target); }, [f](uint8_t* out) { allegro_frame(f->target, out); }};
}

bench_peer_run bench_allegro_lines(const bench_peer_glyphs& g, const std::vector<std::vector<int>>& lines,
                                   int passes, bool transparent, uint8_t fg, uint8_t bg) {
    auto f = std::make_shared<allegro_font>(g);
    auto texts = std::make_shared<std::vector<std::string>>();
    for (const std::vector<int>& line : lines) {
        std::string s;
        for (int i : line) s += static_cast<char>(32 + i);
        texts->push_back(s);
    }
    const int colour = g.one_bit ? fg : -1;
    const int ground = transparent ? -1 : g.one_bit ? bg : 0;
    const int h = g.height;
    return {[f, texts, colour, ground, h, passes] {
                for (int pass = 0; pass < passes; ++pass)
                    for (size_t i = 0; i < texts->size(); ++i)
                        textout_ex(f->target, f->font, (*texts)[i].c_str(), 0, int(i) * h, colour, ground);
            },
            [f] { clear_bitmap(f->target); }, [f](uint8_t* out) { allegro_frame(f->target, out); }};
}

namespace {

// The SDL side: one 8-bit surface a glyph and the target, all on one
// palette, so that a blit copies indexes as they are.
struct sdl_glyphs {
    SDL_Palette* palette = nullptr;
    SDL_Surface* target = nullptr;
    std::vector<SDL_Surface*> glyphs;
    sdl_glyphs(const bench_peer_glyphs& g, bool transparent, uint8_t fg, uint8_t bg, bool rle) {
        palette = SDL_AllocPalette(256);
        target = SDL_CreateRGBSurfaceWithFormat(0, frame_w, frame_h, 8, SDL_PIXELFORMAT_INDEX8);
        // The pitch must equal the width because the read-back is a single memcpy; padded rows
        // would shift every row after the first.
        if (palette == nullptr || target == nullptr || target->pitch != frame_w) std::abort();
        // The palette's colours are never set here, since only indexes are read back.
        SDL_SetSurfacePalette(target, palette);
        // The ground's index under a colour key: one the ink never takes.
        const uint8_t key = g.one_bit ? uint8_t(fg == 0 ? 1 : 0) : 0;
        for (const std::vector<uint8_t>& pixels : g.glyphs) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, g.width, g.height, 8, SDL_PIXELFORMAT_INDEX8);
            if (s == nullptr) std::abort();
            SDL_SetSurfacePalette(s, palette);
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    const uint8_t v = pixels[size_t(y * g.width + x)];
                    // Glyph rows may be padded, hence the pitch. In a transparent 1-bit font with
                    // fg 0 the key is 1, so ink is stored as 0 and ground as 1; with any other fg
                    // the ground is 0.
                    static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] =
                        g.one_bit ? (v != 0 ? fg : transparent ? key : bg) : v;
                }
            if (transparent) SDL_SetColorKey(s, SDL_TRUE, key);
            // Comes after the pixel writes: once SDL has encoded an RLE surface, its pixels may be
            // reached only under a lock.
            if (rle) SDL_SetSurfaceRLE(s, 1);
            glyphs.push_back(s);
        }
    }
    ~sdl_glyphs() {
        for (SDL_Surface* s : glyphs) SDL_FreeSurface(s);
        SDL_FreeSurface(target);
        SDL_FreePalette(palette);
    }
};

}  // namespace

bench_peer_run bench_sdl_glyphs(const bench_peer_glyphs& g, const std::vector<bench_peer_place>& places,
                                bool transparent, uint8_t fg, uint8_t bg, bool rle) {
    auto s = std::make_shared<sdl_glyphs>(g, transparent, fg, bg, rle);
    // The surface pointers are borrowed from s, so the drawing closure holds s as well. Each
    // place's index must be within the glyphs; it is not checked.
    auto where = std::make_shared<std::vector<std::pair<SDL_Rect, SDL_Surface*>>>();
    for (const bench_peer_place& p : places)
        where->push_back({SDL_Rect{p.x, p.y, g.width, g.height}, s->glyphs[size_t(p.index)]});
    return {[s, where] {
                for (auto& [rect, glyph] : *where) {
                    // Without the copy, a glyph placed at x -3 would have its stored x changed to
                    // 0, and the next run would draw it elsewhere.
                    SDL_Rect r = rect;  // SDL writes the clipped rectangle back
                    SDL_BlitSurface(glyph, nullptr, s->target, &r);
                }
            },
            [s] { SDL_FillRect(s->target, nullptr, 0); },
            [s](uint8_t* out) { std::memcpy(out, s->target->pixels, size_t(frame_w) * frame_h); }};
}
