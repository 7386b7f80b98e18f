// kvxconv's working form of a font: the fields of a .kvx font with one byte
// per pixel, and the two bridges to the font core (every font passes through
// a Lettra object on its way from one format to another, so what the core
// cannot hold is refused in one place). Also the shared steps of the format
// modules: placing glyphs of their own sizes into one cell, choosing the
// spacing option that gives a set of advances, and the options of the
// command line that the modules read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "KVX_USE.h"

struct conv_font {
    int width = 0, height = 0;
    int bits_per_pixel = 1;  // 1 or 8
    int version = 1;
    int clear_pixel = 0;
    int spacing = Mono_Script;      // 0-4, as KVX_Font_Kern::kern
    int count = 0;                  // character_num
    std::vector<uint8_t> pixels;    // count * height * width, glyph by glyph, row by row
    std::vector<uint8_t> advances;  // count entries with spacing 4, else empty
    int color_offset = 0;
    std::vector<RGB_color_typ> palette;  // color_num entries (at most 255)
    // Which codes the source had a glyph for (count entries: 1 had, 0 had
    // not, 2 the source does not say, as a .kvx file), see conv_has_glyph.
    std::vector<uint8_t> present;

    size_t index(int c, int col, int row) const {
        return (size_t(c) * size_t(height) + size_t(row)) * size_t(width) + size_t(col);
    }
    uint8_t pixel(int c, int col, int row) const { return pixels[index(c, col, row)]; }
    // Ink: a set bit in a 1-bit font, a byte other than clear_pixel in an 8-bit one.
    bool ink(int c, int col, int row) const {
        const uint8_t v = pixel(c, col, row);
        return bits_per_pixel == 1 ? v != 0 : v != clear_pixel;
    }
    // An empty font of `n` glyphs of w x h at the given depth.
    void reset(int w, int h, int bpp, int n);
};

// What the command line gives the format modules; -1 or empty: not given.
struct conv_options {
    int descent = -1;             // BDF and yaff writing: rows below the baseline
    std::string charset;          // BDF writing: "REGISTRY-ENCODING"
    std::string name;             // a family name for the formats that carry one
    bool layout = false;          // C source out: the record's parts as arrays of their own
    int size = -1;                // scalable fonts in: pixels per em
    int levels = -1, ramp_first = -1;  // scalable fonts in, 8 bits: the grey ramp
    int cell_width = -1, cell_height = -1;  // PNG sheet reading
    int gap = -1;                 // PNG sheet: pixels between and around the cells
    int depth = -1;               // PNG sheet reading: 1 or 8
    int threshold = 128;          // PNG sheet reading, 1 bit: the luminance that splits ink from paper
    int count = -1;               // PNG sheet reading: glyphs to take
    int clear_pixel = -1;         // PNG sheet reading, 8 bits
    uint32_t ink = 0x000000, paper = 0xFFFFFF, gap_color = 0x808080;  // 1-bit sheets, RRGGBB
    int gap_index = -1;           // 8-bit sheets: the palette index of the gaps
    std::vector<std::string> notes;  // things a conversion drops, said on stderr
    // Code pages and cuts (conv_codepage.h).
    std::string codepage;         // --codepage: "" for the default
    int first = -1;               // --first: the code of the source's first glyph
    int range_first = -1, range_last = -1;  // --range: the codes kept
    int glyphs = -1;              // --glyphs: codes 0..glyphs-1 kept
    bool codes_moved = false;     // set by reading: --first and --range are applied (conv_assign_codes)
    int page = -1;                // --page: the code page of a DOS code-page file (.cpi, .cp) to read
    std::string font_page;        // set by reading: the code page the source's codes are in
    std::string read_page;        // set by reading: the code page the font's codes are now in
    int font_ascent = -1, font_descent = -1;  // set by reading: the source's own, when it names them
    int cell_descent = -1;        // set by reading: cell rows below the source's baseline
    int cap_height = -1;          // set by reading: rows from the baseline up to the capitals' tops
    bool by_character = false;    // set by reading: codes were filled by character
    int font_count = -1;          // set by reading: the glyph count a .kvx font had, written by this tool
    bool page_known = false;      // set by reading: the source says its code page (or characters)
    std::string named_page;       // set by writing: the code page whose characters a writer named
    bool clip = false;            // --clip: scalable glyphs cut at the size's cell, not the cell grown
    bool keep_controls = false;   // --keep-controls: control characters' glyphs kept that alone grow the cell
    std::vector<std::string> info;  // set by reading: lines --info prints after the fields (a file's sizes)
    bool info_asked = false;      // --info: a file of several sizes shows its first without --size
};

// The pixels of all the rasters a reader keeps from one file, at most: 64
// times those of the largest font a .kvx file holds (a glyph block of 32767
// bytes at one bit a pixel), so a font cut down by the command line still
// comes in, while no file's size fields or labels can make a reader hold
// more than 16 MiB of glyphs.
constexpr int64_t conv_pixel_limit = int64_t(64) * 32767 * 8;
inline constexpr char conv_pixel_limit_text[] = "glyphs of more than 16 million pixels in all (no .kvx font holds a 64th of that)";
// Whether `count` glyphs of `width` x `height` stay within that limit;
// false with `error` set when they do not (checked before they are made).
bool conv_pixels_fit(int64_t width, int64_t height, int64_t count, std::string* error);

// The font held by a Lettra object, copied out.
bool conv_from_lettra(Lettra& source, conv_font* out, std::string* error);
// Builds the font into `target` through Create. False (target left as it
// was) when the font is outside the .kvx format: a size beyond 255, more
// than 32767 glyphs, a glyph block over 32767 bytes, a palette of more than
// 255 entries, a depth other than 1 and 8.
bool conv_to_lettra(const conv_font& font, Lettra* target, std::string* error);

// The advance Putstr gives each glyph code 0..count-1, from the font core's
// own measure (get_width) for options 2 and 3.
bool conv_advances(const conv_font& font, std::vector<int>* advances, std::string* error);

// A glyph as most formats hold it: its own raster, placed against the pen
// position and the baseline.
struct placed_glyph {
    int code = 0;
    int width = 0, height = 0;
    int left = 0;     // columns from the pen position to the raster's left edge
    int bottom = 0;   // rows from the baseline up to the raster's bottom edge
    int advance = 0;  // how far the pen moves after it
    std::vector<uint8_t> bits;  // height * width, row by row, 0 or 1
    std::vector<uint32_t> chars;  // the Unicode characters it draws, when the source says
    int source = 0;               // the reader's own number for the glyph
};

// Puts every glyph into one cell: the bounding box of all rasters (and of
// the pen position, so a glyph's left bearing is kept as blank columns),
// codes 0..highest; codes without a glyph are blank. Then picks the spacing
// option that reproduces the glyphs' advances: 1 (width), 0 (width + 1),
// 3 or 2 (ink width + 1 or ink width) when every glyph given matches one
// of them, otherwise 4 with the advances as the table (codes without a
// glyph advance 0). A `preferred` option 0-4 that the file names (one this
// tool wrote) is taken first when it gives the same advances. `baseline`
// receives the cell row just below the baseline, when not null.
// With `notes`: when one glyph alone makes the cell wider than all the
// others need (a 16-wide glyph beside 8-wide ones), a note names it; a
// control character's is left out before (conv_leave_out_wide_controls).
bool conv_place(const std::vector<placed_glyph>& glyphs, int preferred, conv_font* out, int* baseline,
                std::string* error, std::vector<std::string>* notes = nullptr);

// Sets the spacing option of a 1- or 8-bit font while keeping its advances
// where option 4 is asked for (the table becomes the advances it had).
bool conv_set_spacing(conv_font* font, int spacing, std::string* error);

// The rows below the baseline for writers that need one: `given` when it
// is 0 or more, else the lowest ink row most common among the digits and
// capitals (codes 48-57, 65-90) gives the baseline; 0 when there are none.
int conv_descent(const conv_font& font, int given);

// The value of a hexadecimal digit (either case), -1 for any other character.
inline int conv_hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Names of the spacing options as the editor lists them.
const char* conv_spacing_name(int spacing);
