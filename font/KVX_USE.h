// KVX_USE: the font core. Owns the font records, the .kvx file format and the
// Lettra font class: loading, the built-in font from the ROM 8x8 set,
// saving, copying in and out, the palette, and drawing glyphs and strings.
//
// The .kvx file: raw little-endian bytes, no magic number, no checksum.
// K = character_num when kern is 4, else 0; S = the glyph block size.
//
//   offset       length   content
//   0            1        version
//   1            1        height
//   2            1        width
//   3            1        bits_per_pixel
//   4            2        character_num, signed, low byte first
//   6            1        clear_pixel
//   7            1        kern (spacing option 0-4)
//   8            K        kern_string: one advance byte per glyph code
//   8 + K        S        the glyph block
//   8 + K + S    1        color_num
//   9 + K + S    1        color_offset
//   10 + K + S   3 * n    the palette entries: red, green, blue (0-63)
//
// Size rule: S = floor(height * width * bits_per_pixel * character_num / 8) + 1,
// in 64-bit arithmetic; a font with S > 32767 or character_num < 0 is outside
// the format. The file is 10 + K + S + 3 * color_num bytes.
// Worked example: the built-in 8x8 1-bit font of 256 glyphs, kern 1, no
// palette: S = 8*8*1*256/8 + 1 = 2049, file 8 + 2049 + 2 = 2059 bytes.
//
// Glyph packing: pixel (col, row) of glyph c is pixel number
// p = c*height*width + row*width + col, starting at bit p*bits_per_pixel of
// the block; 8 bits: byte p; 1 bit: byte p/8 under mask 80h >> (p%8). Nothing
// separates rows or glyphs.
//
// Loading is safe on untrusted files: a file that is short, outside the
// format or cannot be allocated is refused (0) with the object unchanged.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graph_palette.h"

struct KVX_Font_Header {
    uint8_t version;
    uint8_t height;
    uint8_t width;
    uint8_t bits_per_pixel;
    int16_t character_num;
    uint8_t clear_pixel;
};

// Spacing options, the value of KVX_Font_Kern::kern.
enum kvx_spacing : uint8_t {
    Monospaced = 0,          // width + 1
    Mono_Script = 1,         // width
    Script = 2,              // the glyph's ink width
    Normal_Space = 3,        // the glyph's ink width + 1
    Font_Defined_Space = 4,  // kern_string[code]
};

struct KVX_Font_Kern {
    uint8_t kern;
    uint8_t* kern_string;  // character_num advances with option 4, else null
};

struct KVX_Font_Trailer {
    uint8_t color_num;
    uint8_t color_offset;
    RGB_color_typ* color;  // color_num entries, or null
};

struct KVX_Font {
    KVX_Font_Header h;
    KVX_Font_Kern k;
    uint8_t* character;  // the glyph block
    KVX_Font_Trailer palette;
};

// The record's rules (block sizes, wholeness, pixels): kvx_record.h.

// A font object: one font and the two settings drawing needs. It owns its
// three blocks (all taken with farmalloc, so the memory budget counts them).
// It is empty (all three block pointers null) after construction from a
// file that cannot be read, or holds a font after a successful Load or
// Create. An empty object draws nothing and saves nothing.
class Lettra {
public:
    KVX_Font font;
    int16_t transparent;    // non-zero: background pixels leave the target alone
    uint8_t* video_buffer;  // the 64000-byte target, 320 bytes a row

    // Every field zero, transparent 1, the target the mode-13h frame buffer,
    // then Load(fname, 1, 15): null gives the built-in 1-bit font.
    explicit Lettra(const char* fname);
    ~Lettra();
    Lettra(const Lettra&) = delete;
    Lettra& operator=(const Lettra&) = delete;

    // With a name: reads the whole file into fresh blocks and only then
    // replaces the font held. 0 with the object exactly as it was when the
    // file cannot be opened (missing, a folder, a FIFO, a device), is short,
    // has a header outside the format, or its blocks cannot be allocated.
    // Bytes after the palette are ignored; bpp and color play no part.
    // With null: the built-in 8x8 font of 256 glyphs (codes 128-255 blank),
    // 8 bits per pixel in color's low (ink) and high (background) byte when
    // bpp is 8, else 1 bit per pixel; 1, or 0 with the font held so far
    // untouched when its block cannot be allocated.
    int16_t Load(const char* file_name, int16_t bpp, uint16_t color);
    // The same from the `size` bytes of a .kvx file held in memory (a font
    // compiled into a program): the same checks as a file, all or nothing.
    // 0 with the object exactly as it was when the bytes are null, short,
    // outside the format, or the blocks cannot be allocated.
    int16_t Load(const uint8_t* bytes, size_t size);
    // Frees the three blocks and nulls them; the header fields stay.
    void Delete();
    void Set_Clear(int16_t value);
    void Redirect_Output(uint8_t* buffer);

    // Glyph c with its box's top-left pixel at (x, y), no clipping at the
    // left and right edges (the index runs on linearly), pixels outside the
    // 64000-byte target skipped. A code outside 0..character_num-1, a depth
    // other than 1 and 8, or an empty object: nothing drawn.
    void Putch(int16_t x, int16_t y, int16_t c, uint16_t color);
    // One more than the rightmost column holding ink; width/2 + 1 for a
    // blank glyph, a code without a glyph or a depth that is not drawn.
    int16_t get_width(int16_t c);
    // The bytes of str up to its zero, each a glyph code, on row y, spaced
    // by the font's option. A code without a glyph draws nothing and
    // advances like a blank glyph under options 0-3, by 0 under option 4.
    void Putstr(int16_t x, int16_t y, const uint8_t* str, uint16_t color);
    void Putstr(int16_t x, int16_t y, const char* str, uint16_t color) {
        Putstr(x, y, reinterpret_cast<const uint8_t*>(str), color);
    }

    // Writes the font as a .kvx file: to a new file beside the target,
    // renamed over it only once every byte is written and the file closed,
    // so a failed save leaves the file that was there untouched. 1 done;
    // 0 when the file cannot be created (what fopen "wb" would refuse), a
    // write or the close fails, or the object is empty.
    int16_t Save(const char* file_name);
    // Copies f's font into the object (f keeps its own blocks). When the
    // blocks held already have the sizes f needs, f is copied into them and
    // no memory is taken. Nothing changes when f is null, its header is
    // outside the format, it lacks a block its header asks for, or the new
    // blocks cannot be allocated.
    void Create(KVX_Font* f);
    // Copies the font out into f in new blocks the caller owns; f's old
    // blocks are not freed, and its kern_string is written only with
    // option 4. Nothing is written into f when the object is empty or the
    // new blocks cannot be allocated.
    void Retrieve(KVX_Font* f);
    // Entry i of the font's palette to register color_offset + i (the DAC
    // keeps the low 8 bits, so the run wraps past 255 to 0).
    void Load_Palette();
};

// How this thread's Putch, Putstr and get_width draw. Every way draws the
// same frame (the tests hold the first two against the third over every
// shape, depth, setting and place):
//   cached  the default: the fast loops, the glyph cache and the line cache;
//   direct  the fast loops alone, both caches left as they are and unused;
//   plain   the plain rule (kvx_plain.h): a running byte position and bit
//           mask, one store a pixel, nothing kept between calls; the
//           slowest, and the one to compare the others with.
//
// What the caches keep (kvx_glyph_cache.h, kvx_line_cache.h say how, and
// why a kept store is never stale): for a glyph drawn again with the same
// bytes, the stores that draw it, worked out on its second draw (and for a
// transparent glyph drawn again across the top or bottom edge with the same
// rows inside, the stores of those rows alone); for a line of a
// transparent 1-bit font drawn again by Putstr, the fills of the whole
// line. Each keeps a copy of the font bytes its stores came from and
// compares it with the block before every use, so a caller may write the
// record's fields and blocks at any time. Each thread has its own two
// caches, allocated on its first draw with the plain C++ heap (not
// farmalloc: the memory count does not see them) and freed when the
// thread ends: the glyph cache at most about 1.3 MiB (16 font tables of
// 256 codes, about 225 KiB; a 1 MiB arena; a 64 KiB scratch mask), the
// line cache at most about 270 KiB (a 256 KiB arena and its 256 slots).
// Neither grows with what a font claims: a full arena is emptied and
// filled again, and a glyph or line too big for it is drawn without it.
// kvx_drawing_use(kvx_drawing::direct) or (kvx_drawing::plain) turns both
// off for the thread; memory already taken stays until the thread ends.
enum class kvx_drawing : uint8_t { cached, direct, plain };
void kvx_drawing_use(kvx_drawing way);
kvx_drawing kvx_drawing_in_use();
