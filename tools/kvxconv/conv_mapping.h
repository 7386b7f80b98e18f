// The characters a VGA font's codes stand for beyond what iconv gives:
// the IBM PC's graphic characters at codes 1-31 and 127 of the DOS code
// pages, and the further characters a glyph is drawn for (the aliases of
// a PSF's Unicode table), as the Linux console's screen font maps list
// them (console-data's /usr/share/consoletrans/*.sfm.gz).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Per code 0-255 the characters listed for it, in the order listed.
using conv_code_chars = std::array<std::vector<uint32_t>, 256>;

// The PC's graphic characters, from codes 1-31 and then 127 (☺ ☻ ♥ ♦ ♣ ♠
// • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼ and ⌂): the glyphs of
// the IBM PC's character ROM, given the Unicode characters that the
// console's screen font map of code page 437 (console-data's cp437.sfm)
// and Unicode's own table of IBM PC graphics agree on. Used where no
// screen font map on the system serves.
const std::array<uint32_t, 33>& conv_pc_pictures();
// The code (1-31, 127) of picture i of that table.
inline int conv_picture_code(size_t i) { return i < 31 ? int(i) + 1 : 127; }

// Whether `page` (an iconv name, in any spelling) is a DOS code page, whose
// control codes the PC draws as its graphic characters.
bool conv_dos_page(const std::string& page);

// The screen font map console-data has for `page` ("" when none): one made
// for that code page, whose codes 128-255 it maps as iconv does.
std::string conv_mapping_file(const std::string& page);

// Reads a screen font map (text: "0xNN U+XXXX U+YYYY ...", ranges
// "0xNN-0xMM U+XXXX-U+YYYY", "idem") or a PSF font's Unicode table (the
// glyphs 0-255 of a PSF1 or PSF2 font with one) into `out`. False with
// `error` set when the file cannot be read or is neither.
bool conv_mapping_read(const std::string& path, conv_code_chars* out, std::string* error);
bool conv_mapping_parse(const std::vector<uint8_t>& bytes, conv_code_chars* out, std::string* error);
