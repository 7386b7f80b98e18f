// Helpers for kvxconv's tests: running the program and the system's font
// tools, small reference decoders of the files those tools write (so a
// font is checked against what another program made of it, never against
// kvxconv's own reading), and drawing fonts into frames, Putstr against
// the reference glyphs, so that pixels and advances are compared at once.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "frame_check.h"
#include "test_paths.h"

struct conv_run_result {
    int status = -1;      // the exit status, -1 when it did not exit
    std::string out, err;  // what it wrote on stdout and stderr
};
// Runs a shell command line; stdout and stderr are captured.
conv_run_result conv_run(const std::string& command);
// kvxconv with the given arguments (each quoted for the shell).
conv_run_result conv_run_kvxconv(const std::vector<std::string>& args);
// Whether a program is on the PATH.
bool conv_have_program(const std::string& name);
std::string conv_quote(const std::string& s);

// A whole file, gunzip'd through zlib when it is gzip'd.
std::vector<uint8_t> conv_read_maybe_gz(const std::string& path);

// A font as another program sees it: per code the ink pixels, placed from
// the pen position (x to the right) and the cell's top row (y down), and
// the advance.
struct conv_ref_glyph {
    int advance = 0;
    std::vector<std::pair<int, int>> ink;
};
struct conv_ref_font {
    int width = 0, height = 0;  // the cell
    int origin = 0;             // columns from the cell's left edge to the pen
    std::map<int, conv_ref_glyph> glyphs;
};

// PSF1 or PSF2 glyphs by index, with the Unicode table when there is one
// (index -> code points). Fails the test on a damaged file.
struct conv_psf_file {
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> glyphs;  // height * width, 0/1
    std::map<int, std::vector<uint32_t>> unicode;
};
conv_psf_file conv_decode_psf(const std::vector<uint8_t>& bytes);
conv_ref_font conv_psf_reference(const conv_psf_file& psf);

// BDF glyphs with encodings 0-255 (ENCODING, DWIDTH, BBX, BITMAP; the
// cell is the bounding box of those rasters and of the pen).
conv_ref_font conv_decode_bdf(const std::string& text);
// The same placed in a given cell the way kvxconv writes one: the pen at
// the cell's left edge and the baseline FONT_ASCENT rows below its top, as
// tools that crop each glyph to its ink leave it.
conv_ref_font conv_decode_bdf_in_cell(const std::string& text, int width, int height);
// The same, each glyph at the code of its character (ENCODING under
// ISO10646-1) in `codes`; an unencoded glyph (ENCODING -1 N) at code N.
conv_ref_font conv_decode_bdf(const std::string& text, const std::map<uint32_t, int>& codes);
conv_ref_font conv_decode_bdf_in_cell(const std::string& text, int width, int height, const std::map<uint32_t, int>& codes);

// A code page as the X font tools hold it (/usr/share/fonts/X11/encodings,
// Debian package xfonts-encodings), apart from the converter's iconv:
// code -> Unicode character; empty when the file is not there.
std::map<int, uint32_t> conv_x_encoding_file(const std::string& name);
// The same for a DOS code page ("ibm-cp437", "ibm-cp850" ...), with the
// PC's graphic characters at codes 1-31 and 127 (X's table leaves codes
// 0-127 to ASCII): the VGA font's own pictures.
std::map<int, uint32_t> conv_pc_encoding_file(const std::string& name);
// Those 33 pictures, code -> character: IBM's code page 437 graphics as
// Unicode's table of them (IBMGRAPH.TXT) gives them.
const std::map<int, uint32_t>& conv_pc_pictures_expected();
// A screen font map of console-data (/usr/share/consoletrans/NAME.sfm.gz):
// code -> every character it lists, in order; empty when not installed.
std::map<int, std::vector<uint32_t>> conv_console_map(const std::string& name);
// Its inverse: character -> (lowest) code.
std::map<uint32_t, int> conv_codes_of(const std::map<int, uint32_t>& chars);
// The character CP437 code `code` stands for, as the converter's code page
// holds it (iconv's), or -1 where it stands for none.
int32_t conv_cp437_char(int code);

// The font drawn two ways, each into as many frames as it needs: every
// glyph with Putch in a grid of cells one pixel apart, and codes 1-255 as
// strings with Putstr, 12 glyphs a line. Transparent drawing in colour
// 0F01h on a frame of 0 (8-bit fonts: the box in its own bytes).
std::vector<kvx_frame> conv_putch_frames(Lettra& font, bool transparent = true);
// `codes`: the codes to string together (0 and codes above 255, which a
// string cannot hold, are left out); empty: every code the font has.
std::vector<kvx_frame> conv_putstr_frames(Lettra& font, const std::vector<int>& codes = {}, bool transparent = true);
// The same pictures drawn from a reference font, in colour 1 on 0 (its
// strings hold the codes it has glyphs for).
std::vector<kvx_frame> conv_putch_frames(const conv_ref_font& font);
std::vector<kvx_frame> conv_putstr_frames(const conv_ref_font& font);
// Every frame of the two lists equal, named `name`-N on failure.
std::vector<int> conv_codes(const conv_ref_font& font);
::testing::AssertionResult conv_same_frames(const std::string& name, const std::vector<kvx_frame>& expected,
                                            const std::vector<kvx_frame>& actual);

// A font built from pictures of its glyphs ('#' ink, '.' paper; for 8 bits
// '.' clear and any other character its own value) or from a pattern.
struct conv_built_font {
    KVX_Font_Header h{1, 0, 0, 1, 0, 0};
    uint8_t kern = Mono_Script;
    std::vector<uint8_t> table, block;
    uint8_t color_offset = 0;
    std::vector<RGB_color_typ> palette;
    // Saves it through the font core as `path`.
    void save(const std::string& path);
};
conv_built_font conv_pattern_font(int width, int height, int bits, int count, uint8_t kern, uint32_t seed);

// Two fonts held by objects: sizes, depth, every pixel, the clear pixel and
// palette of 8-bit fonts, and with `all_fields` the version, the spacing
// option and the advance table too.
::testing::AssertionResult conv_same_font(Lettra& expected, Lettra& actual, bool all_fields = true);
