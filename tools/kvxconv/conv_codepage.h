// Code pages for kvxconv: which character each code 0-255 of a VGA font
// stands for, taken from the C library's iconv, with the PC's graphic
// characters at the control codes of the DOS code pages and the further
// characters a glyph stands for from the Linux console's screen font maps
// (conv_mapping.h), and the steps that use it: filling a code page's codes
// from a Unicode font's glyphs, naming a font's registry the way X fonts
// do, and cutting a font's codes to what the command line asks.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "conv_font.h"

struct conv_codepage {
    std::string name;                  // as given: "CP437", "KOI8-R", "none"
    bool none = false;                 // codes stand for no characters: taken as they are
    std::array<int32_t, 256> chars{};  // the character of each code, -1 where it has none
    std::map<uint32_t, int> codes;     // character -> its (lowest) code
    // The further characters each code's glyph stands for, as a screen
    // font map lists them (U+25C6 beside U+2666 at CP437's code 4; PSF
    // tables are written with them), none of them the character of a code;
    // and character -> the code it is an alias of. Reading fills codes by
    // their own characters only: a map's aliases are the characters a
    // glyph may stand in for, not glyphs that may stand in for it.
    std::array<std::vector<uint32_t>, 256> aliases{};
    std::map<uint32_t, int> alias_codes;
    bool pictures = false;             // the PC's graphic characters stand at codes 1-31 and 127
    int32_t char_of(int code) const { return code >= 0 && code < 256 && !none ? chars[size_t(code)] : -1; }
    int code_of(uint32_t ch) const {
        const auto found = codes.find(ch);
        return found == codes.end() ? -1 : found->second;
    }
};

// Opens the code page iconv knows as `name` (any spelling iconv takes), or
// "none". The DOS code pages (CP437, CP850, CP866, MIK ...) have the PC's
// graphic characters at codes 1-31 and 127 (☺ ☻ ♥ ... ⌂), unless the name
// ends in "-controls" ("cp437-controls": iconv's control characters). A
// name that is a file (a screen font map such as console-data's .sfm, or a
// PSF font with a Unicode table) gives each code the characters listed for
// it: the first its character, the others its aliases. False with `error`
// set when iconv does not know it or it is not a single-byte code page.
bool conv_codepage_open(const std::string& name, conv_codepage* out, std::string* error);

// The first character of a block of Unicode named "U+XXXX" (any case, 1-6
// hex digits, at most U+10FFFF), a code page of its own: code c is that
// character + c, for codes 0-255 (--unicode); -1 for any other name.
long conv_unicode_block(const std::string& name);

// The X registry and encoding a code page goes by in a BDF font
// ("IBM-CP437", "KOI8-R", "ISO8859-5", "MICROSOFT-CP1251", "Bulgarian-MIK").
std::string conv_codepage_registry(const std::string& name);
// The code page a BDF font's CHARSET_REGISTRY and CHARSET_ENCODING name,
// as an iconv name; "unicode" for ISO10646, "" when none that iconv knows.
// The registries X fonts give under names of their own (Bulgarian-MIK,
// Paratype-PT154, Ukrainian-RUSCII, TIS620-0 ...) are in one table.
std::string conv_codepage_of_registry(const std::string& registry, const std::string& encoding);

// The X registries of that table, each with the iconv name it stands for.
struct conv_registry_alias {
    const char* registry;  // "Bulgarian-MIK"
    const char* page;      // "MIK"
};
const std::vector<conv_registry_alias>& conv_registry_aliases();

// Said once at the end of a conversion: the code page a writer took a
// source's codes to be in when the source does not say (a .kvx file, a ROM
// dump, a PSF without a table) and no --codepage was given.
void conv_note_assumed_page(conv_options* options);

// The code page the command line gives (--codepage), else `own_page`, the
// one this tool wrote a BDF, PCF or yaff font for (KVX_CODEPAGE,
// kvx-codepage; "" for none), else CP437: a .kvx font is a VGA font, and
// without an option its codes are CP437's, whatever page a source font's
// codes are in (they are turned into CP437's).
bool conv_codepage_for(const conv_options& options, const std::string& own_page, conv_codepage* out,
                       std::string* error);

// How an X font's glyphs (BDF, PCF) find their codes, once its registry
// is known: by character (ISO10646: each encoding a character that the
// code page must hold) or by code (any other registry, or none; codes of
// a known code page become characters when another page is asked for).
// `kvx_page` is the code page this tool wrote the font for, the default
// to read it in. Sets options->font_page.
struct conv_x_encoding {
    bool by_character = false;
    bool known_page = false;  // the codes are of a code page iconv knows
    conv_codepage page;       // the code page the font is read into
    const conv_options* options = nullptr;
    // Whether the glyph of encoding `code` is read (`alternative`: given
    // as -1 with this alternative, which stands as a code). What it turns
    // away is counted for the notes.
    bool kept(long code, bool alternative) const;
    // The notes on what kept() turned away.
    void note(conv_options* options) const;
    mutable std::vector<int> cut;      // codes cut by --range, --first or --glyphs
    mutable std::vector<long> beyond;  // codes past 32766
    mutable long outside = 0;          // glyphs of characters the code page lacks
};
bool conv_choose_x_encoding(const std::string& registry, const std::string& encoding, const std::string& kvx_page,
                            conv_options* options, conv_x_encoding* out, std::string* error);

// Gives each glyph its code. A glyph's own codes (`code` >= 0: a PSF
// without a table, a BDF in no known code page, a yaff code label) stay as
// they are; the code page's other codes 0-255 take the glyph of their
// character (`chars`), first come first served. Glyphs left with no code
// are dropped. Then --first, --range and --glyphs cut the set, before
// anything is measured. Notes name the codes of the code page left
// without a glyph and the glyphs whose characters it lacks.
bool conv_assign_codes(std::vector<placed_glyph>* glyphs, const conv_codepage& page, conv_options* options,
                       std::string* error);

// Whether `ch` is a control character (U+0000-U+001F, U+007F-U+009F).
inline bool conv_control_char(uint32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

// The glyphs of control characters that a code page's codes took by
// character and that alone would make the cell larger than every other
// glyph needs (Unifont's 16-wide boxes at U+0000 and U+0080-U+009F beside
// its 8-wide glyphs): left out of `glyphs` with a note naming them and
// --keep-controls, which keeps them. `control[i]` is the control
// character glyph i took its code by, else -1. A glyph within the others'
// cell, as every glyph of a font this tool wrote is, stays.
void conv_leave_out_wide_controls(std::vector<placed_glyph>* glyphs, const std::vector<int32_t>& control,
                                  conv_options* options);

// The note conv_leave_out_wide_controls gives: codes `codes` of control
// characters `chars` left out, the cell `cell` (WxH) with them and `others`
// without.
void conv_note_wide_controls(const std::vector<int>& codes, const std::vector<uint32_t>& chars, const std::string& cell,
                             const std::string& others, conv_options* options);

// The code a source's code `code` takes: --range picks the source's codes,
// and with it --first gives the range's first code the code FIRST (a block
// moves down or up: --range 0x2121-0x217E --first 32); --first alone gives
// code 0 the code FIRST; --glyphs N then keeps codes below N. -1 when
// --range or --glyphs leave it out; it may lie past 32766.
long conv_moved_code(const conv_options& options, long code);

// The same cuts for a font read whole in one cell (ROM dumps, sheets,
// .kvx files): --first moves its codes, --range and --glyphs keep part.
bool conv_cut_font(conv_font* font, conv_options* options, std::string* error);

// Codes as a short list of ranges: "0-31, 127, 176-178".
std::string conv_code_list(const std::vector<int>& codes);

// Whether code `code` has a glyph to write: what the source said when it
// said (`present`); for a .kvx font, which cannot say, a glyph with ink, or
// an advance of its own under option 4, or a blank one for a space.
bool conv_has_glyph(const conv_font& font, int code, const conv_codepage& page);

// The cell rows below the baseline a writer gives: --descent, else the
// source's own baseline, else the one found from the digits and capitals.
int conv_writer_descent(const conv_font& font, const conv_options& options);
