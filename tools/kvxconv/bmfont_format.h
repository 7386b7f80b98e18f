// BMFont: the text .fnt descriptor and its PNG page(s), as game engines
// and frameworks read them.
//
// Written: every glyph as its whole cell (xoffset 0, yoffset 0, the cell's
// width and height) in a grid of 16 cells a row, one pixel between cells
// and around them, on pages of at most 4096 rows; xadvance is the advance
// Putstr gives the code; lineHeight the cell height; base the rows above
// the baseline (from --descent, else found from the digits and capitals).
// Char ids are Unicode (unicode=1): code c is character c of the code page
// (--codepage, else the source's own, else CP437); codes without one are
// left out, with a note; with the code page "none" the ids are the codes
// (unicode=0). Codes without a glyph are left out. 1-bit fonts: white glyphs on
// transparent black (RGBA). 8-bit fonts: a palette PNG whose indexes are
// the glyph bytes, its palette the default VGA palette with the font's
// entries over it at color_offset, the clear pixel transparent (tRNS).
// Page N of OUT.fnt is OUT_N.png beside it.
//
// Read: the text descriptor, the XML one or the binary one (version 3;
// kerning pairs are not kept); its pages (up to 256), each named by a plain
// file name beside the .fnt and read one at a time; a palette
// PNG gives an 8-bit font (its indexes the pixels, its first transparent
// index the clear pixel, else --clear or 0; the font palette the run of
// entries that differ from the default), any other PNG a 1-bit font (ink
// where both alpha and luminance are 128 or more: light glyphs on a clear
// or dark page). The cell
// runs from the pen and the line's top to the furthest glyph edge (and at
// least lineHeight); what lies left of the pen or above the line is cut,
// with a note. Advances are kept: the spacing option that gives them, else
// option 4.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conv_format.h"

bool conv_bmfont_write(const conv_font& font, conv_options* options, const std::string& path, std::string* error);
// The descriptor `bytes` of the file `path`, its page read beside it.
bool conv_bmfont_read(const std::vector<uint8_t>& bytes, const std::string& path, conv_options* options, conv_font* out,
                 std::string* error);
// The same with the page's bytes from `read_page`, given the page's name
// as the descriptor has it (checked to be a plain file name first); false
// with the reason when there is no such page.
using conv_bmfont_page_source =
    std::function<bool(const std::string& name, std::vector<uint8_t>* bytes, std::string* error)>;
bool conv_bmfont_read_pages(const std::vector<uint8_t>& bytes, const conv_bmfont_page_source& read_page, conv_options* options,
                            conv_font* out, std::string* error);
// Whether the bytes look like a BMFont text descriptor, or a binary one
// ("BMF" and a version byte): a .fnt is also a name of raw ROM dumps.
bool conv_bmfont_text(const std::vector<uint8_t>& bytes);
// Whether they look like the XML descriptor ("<?xml" ... "<font", or "<font").
bool conv_bmfont_xml(const std::vector<uint8_t>& bytes);
bool conv_bmfont_binary(const std::vector<uint8_t>& bytes);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_bmfont_format;
