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
enum KVX_Spacing : uint8_t {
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

// Largest glyph block the format holds (its size is a signed 16-bit count).
inline constexpr int64_t KVX_MAX_BLOCK = 32767;

// The size rule, exact for every header (no 32-bit wrap).
constexpr int64_t KVX_BLOCK_SIZE(const KVX_Font_Header& h) {
    return int64_t{h.height} * h.width * h.bits_per_pixel * h.character_num / 8 + 1;
}
// Whether a header is inside the format: character_num >= 0 and a block of
// at most 32767 bytes.
constexpr bool KVX_HEADER_STORABLE(const KVX_Font_Header& h) {
    return h.character_num >= 0 && KVX_BLOCK_SIZE(h) <= KVX_MAX_BLOCK;
}

class Lettra {
public:
    KVX_Font font;
    int16_t transparent;
    uint8_t* video_buffer;

    explicit Lettra(const char* fname);
    ~Lettra();
    Lettra(const Lettra&) = delete;
    Lettra& operator=(const Lettra&) = delete;

    int16_t Load(const char* file_name, int16_t bpp, uint16_t color);
    void Delete();
    void Set_Clear(int16_t value);
    void Redirect_Output(uint8_t* buffer);

    void Putch(int16_t x, int16_t y, int16_t c, uint16_t color);
    int16_t get_width(int16_t c);
    void Putstr(int16_t x, int16_t y, const uint8_t* str, uint16_t color);
    void Putstr(int16_t x, int16_t y, const char* str, uint16_t color) {
        Putstr(x, y, reinterpret_cast<const uint8_t*>(str), color);
    }

    int16_t Save(const char* file_name);
    void Create(KVX_Font* f);
    void Retrieve(KVX_Font* f);
    void Load_Palette();
};
