// The glyph benchmark's peers, which draw the same frames as Putch through
// the libraries a user would pick instead: Allegro 4's textout_ex on an
// 8-bit memory bitmap, and SDL2 8-bit surfaces blitted with a colour key,
// with and without RLE. They live in a file of their own because Allegro's
// header names types (FONT, BITMAP) the editor's globals also use.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One font's glyphs as a peer takes them: each glyph width x height pixels,
// row by row; 1-bit fonts 1 (ink) and 0 (ground), 8-bit fonts their palette
// indexes with 0 the clear pixel.
struct bench_peer_glyphs {
    int width = 0, height = 0;
    bool one_bit = true;
    std::vector<std::vector<uint8_t>> glyphs;  // by index, the font's first code first
};

// A glyph at (x, y), wholly inside the 320x200 frame, by its index.
struct bench_peer_place {
    int x, y, index;
};

// A peer's drawing of a workload into its own 320x200 8-bit target: `run`
// draws every place (what is timed), `clear` clears the target to 0, and
// `frame` copies the target out into a 64000-byte frame, to be checked
// against the frame Putch makes.
struct bench_peer_run {
    std::function<void()> run, clear;
    std::function<void(uint8_t*)> frame;
};

// Colours as Putch takes them: ink fg and ground bg for 1-bit fonts; an
// opaque 8-bit font writes its clear pixels too.
// textout_ex of a one-glyph string at each place.
bench_peer_run bench_allegro_glyphs(const bench_peer_glyphs& g, const std::vector<bench_peer_place>& places,
                                    bool transparent, uint8_t fg, uint8_t bg);
// textout_ex of each line (each glyph index of a line, from x = 0, spaced
// by the font's width) at its row.
bench_peer_run bench_allegro_lines(const bench_peer_glyphs& g, const std::vector<std::vector<int>>& lines,
                                   int passes, bool transparent, uint8_t fg, uint8_t bg);
// SDL_BlitSurface of each glyph's own 8-bit surface at each place, with a
// colour key on the ground when transparent; `rle` asks for SDL's RLE
// acceleration of the keyed surfaces.
bench_peer_run bench_sdl_glyphs(const bench_peer_glyphs& g, const std::vector<bench_peer_place>& places,
                                bool transparent, uint8_t fg, uint8_t bg, bool rle);
