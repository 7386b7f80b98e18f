// PNG glyph sheets: a font as a picture of its glyphs, 16 to a row, for
// drawing in any paint program; read back from the same layout.
//
// The layout: cells of the glyph's width x height, separated from each
// other and from the picture's edge by `gap` pixels (--gap, default 1), so
// glyph c has its top-left pixel at
//   x = gap + (c % 16) * (width + gap),  y = gap + (c / 16) * (height + gap)
// and the picture is gap + 16 * (width + gap) wide and
// gap + ceil(count / 16) * (height + gap) high. Gaps and unused cells are
// drawn in a colour of their own and never read.
// 1-bit fonts are written as a palette PNG of three colours: paper, ink,
// gap (--paper, --ink, --gap-color, default white, black, grey). Reading
// takes any PNG, turns each pixel to its luminance (0.299 R + 0.587 G +
// 0.114 B) and calls it ink when it lies on the ink colour's side of
// --threshold (default 128).
// 8-bit fonts are written as a palette PNG of 256 colours whose pixel
// values are the glyph bytes: the default VGA palette with the font's own
// entries over it at color_offset (6-bit levels scaled to 8 bits), gaps
// in --gap-index (default 7). Reading needs a palette PNG: its indexes
// are the glyph bytes, and the font's palette is the shortest run of
// entries (it may run past 255 to 0) that holds every entry differing
// from the default VGA palette.
// The writer puts the layout and the font's other fields in a text chunk
// (keyword "kvx-font", "key=value" words: width height count gap depth
// spacing version clear color-offset color-num advances=a,b,...), so a
// sheet read back needs no options; without the chunk, reading takes
// --cell WxH, --gap, --count, --depth, --clear and spacing option 1.
// PNG itself: the 8-byte signature, then chunks (length, type, data, CRC):
// IHDR (size, depth, colour type 3 = palette), PLTE, tEXt, IDAT (zlib'd
// rows, each after a filter byte), IEND; written and read with libpng.
#pragma once
#include <png.h>
#include <cstdint>
#include <string>
#include <vector>

#include "conv_format.h"

bool conv_png_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
bool conv_png_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error);

// For every reader of PNG files (sheets, BMFont pages). The most any one
// chunk may unpack to (a kvx-font text of 32767 advances is 128 KiB): a
// zTXt or iTXt bomb is stopped at this (png_set_chunk_malloc_max).
inline constexpr unsigned long conv_png_chunk_limit = 1ul << 20;
// Whether every chunk's length lies within the file (libpng allocates what
// a chunk claims before reading it); if not, false and the reason.
bool conv_png_chunks_fit(const std::vector<uint8_t>& bytes, std::string* error);

// The 256 colours of an 8-bit font's picture: the default VGA palette with
// the font's own entries over it from color_offset (wrapping past 255),
// 6-bit levels scaled to 8 bits.
std::vector<png_color> conv_png_font_palette(const conv_font& font);
// The other way: a picture's palette as the 256 colours of the DAC, its
// entries at 6-bit levels and the default VGA palette past its end.
std::vector<RGB_color_typ> conv_png_dac_colors(const std::vector<png_color>& palette);

// libpng's messages, for every PNG writer and reader here: created with
// png_create_*_struct(..., &message, conv_png_record_error, conv_png_quiet),
// an error is kept in the message and jumps back to the caller's setjmp;
// warnings are dropped.
struct conv_png_message {
    char text[200] = {};
};
void conv_png_record_error(png_structp png, png_const_charp what);
void conv_png_quiet(png_structp png, png_const_charp what);

// A picture for the PNG writers (sheets, BMFont pages): 8-bit palette
// indexes with their palette (and tRNS alpha when given), or 8-bit RGBA.
struct conv_png_image {
    uint32_t width = 0, height = 0;
    int channels = 1;                // 1 palette indexes, 4 RGBA
    std::vector<uint8_t> pixels;     // width * height * channels, row by row
    std::vector<png_color> colors;   // with channels 1
    std::vector<uint8_t> alpha;      // with channels 1: tRNS, may be shorter than the palette
    std::string kvx_text;            // a "kvx-font" text chunk, when not empty
};
// Every PNG written here goes through this one set-up of libpng; false
// with "PNG: " and libpng's message when it fails.
bool conv_png_encode(const conv_png_image& image, std::vector<uint8_t>* out, std::string* error);

// A PNG file decoded for a reader of glyphs: 8-bit palette indexes (with
// the palette and its tRNS alpha), or 8-bit RGB or RGBA pixels.
struct conv_png_picture {
    uint32_t width = 0, height = 0;
    int channels = 0;                // 1 palette indexes, 3 RGB, 4 RGBA
    std::vector<uint8_t> pixels;     // width * height * channels, row by row
    std::vector<png_color> palette;  // with channels 1
    std::vector<uint8_t> alpha;      // with channels 1: tRNS, may be shorter than the palette
    std::string kvx_text;            // the "kvx-font" text chunk, if there is one
};
struct conv_png_request {
    uint64_t max_pixels = 0;      // a picture of more is refused, saying `too_big`
    std::string too_big;
    uint32_t max_width = 0, max_height = 0;
    bool indexes = false;         // a palette picture keeps its indexes...
    bool indexes_if_8_bit_text = false;  // ...or when its kvx-font text says depth=8
    bool alpha = false;           // other pictures as RGBA (opaque where they have none), else RGB
};
// Every PNG a reader takes goes through here: the chunk check, libpng's
// chunk limits and the picture's size limit come first, so no file makes
// it hold more than what `want` allows.
bool conv_png_decode(const std::vector<uint8_t>& bytes, const conv_png_request& want, conv_png_picture* pic,
                     std::string* error);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_png_format;
