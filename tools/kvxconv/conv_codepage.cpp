/*
 * Works out which character each glyph code stands for, and gives a font's glyphs their final
 * codes from that. conv_codepage_open fills a table of 256 codes from the page "none", a block of
 * Unicode, a map file or iconv, and the registry functions translate between page names and X
 * registry names. conv_choose_x_encoding settles the page and font_page, conv_assign_codes then
 * places the glyphs by code or by character, and conv_cut_font applies to the finished font what
 * is left of --range, --first and --glyphs. The steps share conv_options: codes_moved and first =
 * -1 record that codes have moved, so that a shift is not applied twice.
 */
#include "conv_codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <set>

#include "conv_mapping.h"

#include "kvx_record.h"

namespace {

// Writes through `error` without a check, so callers must pass a real string. The false it returns
// lets a caller report and leave in one statement.
bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

std::string upper(std::string s) {
    // The cast matters: toupper is undefined for negative values, which a signed char holds for
    // bytes from 0x80 up.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Upper case without the separators people put in code page names.
std::string squeeze(const std::string& s) {
    // "iso_8859-1" and "ISO 8859-1" both become "ISO88591". The result is for comparing and for
    // prefix tests; it is not a name to hand to iconv, since the separators are gone.
    std::string out;
    for (char c : upper(s)) {
        if (c != '-' && c != '_' && c != ' ') out += c;
    }
    return out;
}

// The empty string is not a number here, so a bare "CP" or "WINDOWS" does not pass as a page with
// a number.
bool digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// One input through iconv to UTF-32: the characters it gives, or none.
std::vector<uint32_t> convert(iconv_t cd, const char* bytes, size_t n) {
    // Puts the converter back in its initial state, since one descriptor serves hundreds of probes
    // and a failed or half-read input must not colour the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Room for 8 input bytes, with no check on `n`: the callers pass 1 or 2. The 32 output bytes
    // hold 8 UTF-32 characters.
    char in_buf[8];
    std::copy(bytes, bytes + n, in_buf);
    char out_buf[32];
    char* in = in_buf;
    char* out = out_buf;
    size_t in_left = n, out_left = sizeof out_buf;
    // An invalid byte, or a lead byte still waiting for its trail byte, gives an empty list, which
    // callers read as "no character".
    if (iconv(cd, &in, &in_left, &out, &out_left) == size_t(-1) || in_left != 0) return {};
    char* flush_out = out;
    // Some converters hold a character back in case a combining mark follows. This call with no
    // input makes them write it; without it such a code would seem to have no character.
    iconv(cd, nullptr, nullptr, &flush_out, &out_left);
    std::vector<uint32_t> chars;
    for (const char* p = out_buf; p + 4 <= flush_out; p += 4) {
        // The bytes are put together by hand, lowest first, to match the "UTF-32LE" the converter
        // is opened with, whatever the byte order of the machine.
        chars.push_back(uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
                        uint32_t(uint8_t(p[3])) << 24);
    }
    return chars;
}

bool same_page(const std::string& a, const std::string& b) { return squeeze(a) == squeeze(b); }

// Characters that draw as nothing: a blank glyph for one of them is a glyph.
bool space_character(int32_t ch) {
    // conv_has_glyph asks this last, for a cell without ink or advance: at one of these characters
    // an empty cell still counts as a glyph.
    return ch == 0x20 || ch == 0xA0 || (ch >= 0x2000 && ch <= 0x200B) || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

}  // namespace

namespace {

// A character that a screen font map may list for a code beside its own.
bool alias_character(uint32_t ch) { return ch >= 0x20 && !(ch >= 0x7F && ch < 0xA0) && ch != 0xFFFF; }

// Adds the aliases the map lists for each code whose character it lists
// (so a map made for another layout adds nothing to a code it differs on).
// `given`: the map is the code page itself (--codepage FILE), every
// character it lists kept, control characters too; else the console's
// map of a code page, whose control characters are iconv's, not the PC's.
void add_aliases(const conv_code_chars& map, bool given, conv_codepage* page) {
    for (int code = 0; code < 256; ++code) {
        const std::vector<uint32_t>& listed = map[size_t(code)];
        const int32_t own = page->chars[size_t(code)];
        // A code without a character of its own gets no aliases. For the console's map the code's
        // own character must also be in the list, as proof that map and page agree on this code.
        if (own < 0 || (!given && std::find(listed.begin(), listed.end(), uint32_t(own)) == listed.end())) continue;
        for (uint32_t ch : listed) {
            // A character that already has a code of its own in the page is no alias elsewhere, so
            // page->codes must be complete before this runs.
            if (int32_t(ch) == own || (!given && !alias_character(ch)) || page->codes.count(ch) != 0) continue;
            // When two codes list the same further character, the lower code gets it, as codes are
            // walked upwards and emplace keeps the first entry.
            if (!page->alias_codes.emplace(ch, code).second) continue;  // one glyph a character
            page->aliases[size_t(code)].push_back(ch);
        }
    }
}

// A code page given as a file: each code the characters its map lists.
bool open_file(const std::string& name, conv_codepage* page, std::string* error) {
    conv_code_chars map;
    if (!conv_mapping_read(name, &map, error)) return false;
    int known = 0;
    for (int code = 0; code < 256; ++code) {
        const std::vector<uint32_t>& listed = map[size_t(code)];
        if (listed.empty()) continue;
        // The first character that is not a control character becomes the code's own, else simply
        // the first listed. A list of U+0001, U+263A gives U+263A, and add_aliases later adds
        // U+0001 as an alias, since `given` is true.
        uint32_t ch = listed[0];
        for (uint32_t c : listed) {
            if (alias_character(c)) {
                ch = c;
                break;
            }
        }
        // The lower code keeps the character. The later code stays at -1 and is not counted as
        // known, and add_aliases then passes it over, even if its list held other characters.
        if (page->codes.count(ch) != 0) continue;  // a character has one code
        page->chars[size_t(code)] = int32_t(ch);
        page->codes.emplace(ch, code);
        ++known;
    }
    if (known < 32) return fail(error, name + " gives characters to " + std::to_string(known) + " codes (a code page needs 32 or more)");
    add_aliases(map, true, page);
    return true;
}

}  // namespace

// Takes "U+" and one to six hex digits, in either case, and returns the first character of the
// block, or -1 when the name is not of that form or lies past U+10FFFF. "U+0400" gives 1024. Six
// digits are at most 0xFFFFFF, so strtol cannot overflow.
long conv_unicode_block(const std::string& name) {
    if (name.size() < 3 || name.size() > 8 || (name[0] != 'U' && name[0] != 'u') || name[1] != '+') return -1;
    if (name.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) return -1;
    const long v = std::strtol(name.c_str() + 2, nullptr, 16);
    return v <= 0x10FFFF ? v : -1;
}

namespace {
bool open_iconv_page(const std::string& name, conv_codepage* out, std::string* error);
}  // namespace

// Tries the forms in a fixed order: "none", a Unicode block, a file, then iconv. The page is built
// in a local and moved to `out` at the end, so a failure leaves `out` as it was. page.name keeps
// the spelling the caller gave, which the notes then show.
bool conv_codepage_open(const std::string& name, conv_codepage* out, std::string* error) {
    conv_codepage page;
    page.name = name;
    page.chars.fill(-1);
    if (squeeze(name) == "NONE") {
        // The table stays at -1 throughout and `codes` stays empty; callers test `none` and take
        // codes as plain numbers.
        page.none = true;
        *out = std::move(page);
        return true;
    }
    // "U+0400": a block of Unicode, code c the character U+0400 + c (--unicode).
    const long block = conv_unicode_block(name);
    if (block >= 0) {
        // For "U+0400" code 16 is U+0410. A block that starts near the end of Unicode stops at
        // U+10FFFF, and its remaining codes have no character.
        for (long c = 0; c < 256 && block + c <= 0x10FFFF; ++c) {
            page.chars[size_t(c)] = int32_t(block + c);
            page.codes.emplace(uint32_t(block + c), int(c));
        }
        *out = std::move(page);
        return true;
    }
    std::error_code ec;
    // A slash alone makes the name a path, so a missing file is reported as such. A name with only
    // a dot is a path just when such a file exists; otherwise it goes on to iconv.
    if (name.find('/') != std::string::npos || (name.find('.') != std::string::npos && std::filesystem::is_regular_file(name, ec))) {
        if (!open_file(name, &page, error)) return false;
        *out = std::move(page);
        return true;
    }
    // A code page iconv gives is worked out once a run (iconv's 384
    // conversions and the console's map file read and parsed): a few are
    // kept by name. A reader asks for one at every font.
    static std::map<std::string, conv_codepage> kept;
    // The key is the name as spelled, so "cp437" and "CP437" take two places. Pages from files do
    // not come this way and are read again at each call.
    const auto found = kept.find(name);
    if (found != kept.end()) {
        *out = found->second;
        return true;
    }
    if (!open_iconv_page(name, &page, error)) return false;
    // Failures are not kept, and nothing is thrown out: once 16 pages are held, further ones are
    // worked out at each call.
    if (kept.size() < 16) kept.emplace(name, page);
    *out = std::move(page);
    return true;
}

namespace {

bool open_iconv_page(const std::string& name, conv_codepage* out, std::string* error) {
    conv_codepage& page = *out;
    // "cp437-controls": the code page with iconv's control characters.
    std::string iconv_name = name;
    bool controls = false;
    const std::string s = squeeze(name);
    // The length test leaves the bare word "controls" alone, as no page name would remain.
    // "cp437-controls" loses its last 8 characters and then the dash, which leaves "cp437" for
    // iconv.
    if (s.size() > 8 && s.compare(s.size() - 8, 8, "CONTROLS") == 0) {
        controls = true;
        iconv_name = name.substr(0, name.size() - 8);
        while (!iconv_name.empty() && (iconv_name.back() == '-' || iconv_name.back() == '_' || iconv_name.back() == ' ')) {
            iconv_name.pop_back();
        }
    }
    // The byte order is named because plain "UTF-32" may put a byte order mark first, which would
    // count as a character and spoil the tests for exactly one.
    iconv_t cd = iconv_open("UTF-32LE", iconv_name.c_str());
    if (cd == iconv_t(-1)) return fail(error, "iconv knows no code page " + iconv_name);
    bool multibyte = false;
    // Tries each high byte as a lead byte with the trail byte 0xA1. In a page of one byte a
    // character the pair gives two characters or an error; a single character means that two bytes
    // were read as one.
    for (int lead = 0x80; lead < 0x100 && !multibyte; ++lead) {
        const char pair[2] = {char(lead), char(0xA1)};
        multibyte = convert(cd, pair, 2).size() == 1;
    }
    int known = 0;
    for (int code = 0; code < 256 && !multibyte; ++code) {
        const char byte = char(code);
        const std::vector<uint32_t> chars = convert(cd, &byte, 1);
        // A byte that gives no character, or more than one, keeps -1, so the code counts as
        // undefined in this page.
        if (chars.size() != 1) continue;
        page.chars[size_t(code)] = int32_t(chars[0]);
        ++known;
    }
    iconv_close(cd);
    // The descriptor is closed before this return, so neither outcome leaks it. Fewer than 96
    // defined codes is refused, as is a page whose bytes combine.
    if (multibyte || known < 96) return fail(error, name + " is not a code page of one byte a character");
    // The DOS code pages: the PC draws its graphic characters at the codes
    // iconv gives control characters.
    if (conv_dos_page(iconv_name) && !controls) {
        for (size_t i = 0; i < conv_pc_pictures().size(); ++i) {
            const int code = conv_picture_code(i);
            const int32_t had = page.chars[size_t(code)];
            // Only undefined codes and control characters are replaced; where iconv gives a
            // printable character at a picture's code, that one stays.
            if (had < 0 || had < 0x20 || had == 0x7F) page.chars[size_t(code)] = int32_t(conv_pc_pictures()[i]);
        }
        page.pictures = true;
    }
    for (int code = 0; code < 256; ++code) {
        // Built after the pictures are in, so that looking up a picture finds its code, and before
        // add_aliases, which reads it. A character found at two codes belongs to the lower one.
        if (page.chars[size_t(code)] >= 0) page.codes.emplace(uint32_t(page.chars[size_t(code)]), code);
    }
    // The further characters a glyph stands for, from the console's map.
    const std::string map_file = conv_mapping_file(iconv_name);
    conv_code_chars map;
    std::string why;
    // The console's map is an extra: when it is missing or cannot be read the page still opens,
    // without aliases, and the reason is dropped.
    if (!map_file.empty() && conv_mapping_read(map_file, &map, &why)) add_aliases(map, false, &page);
    return true;
}

}  // namespace

// The order of the rows counts when a page has several registries: conv_codepage_registry takes
// the first row, so "TIS-620" is written as "TIS620-0", while in the other direction each of the
// TIS rows leads back to that page.
const std::vector<conv_registry_alias>& conv_registry_aliases() {
    // Registries of Debian's X fonts (xfonts-terminus-dos, xfonts-cyrillic,
    // xfonts-intl-*, xfonts-base) whose names iconv does not take as they
    // stand. IBM-CPnnn, MICROSOFT-CPnnnn, ISO8859-n and KOI8-x are read by rule.
    static const std::vector<conv_registry_alias> aliases = {
        {"Bulgarian-MIK", "MIK"},
        {"Paratype-PT154", "PT154"},
        {"Ukrainian-RUSCII", "RUSCII"},
        {"KOI8-RU", "KOI8-RU"},
        {"Microsoft-WIN3.1", "CP1252"},
        {"TIS620-0", "TIS-620"},
        {"TIS620.2529-1", "TIS-620"},
        {"TIS620.2533-0", "TIS-620"},
        {"TIS620.2533-1", "TIS-620"},
        {"VISCII1.1-1", "VISCII"},
        {"ARMSCII-8", "ARMSCII-8"},
        {"GEORGIAN-ACADEMY", "GEORGIAN-ACADEMY"},
        {"GEORGIAN-PS", "GEORGIAN-PS"},
        {"ISIRI-3342", "ISIRI-3342"},
        {"ASCII-0", "ASCII"},
        {"ISO646.1991-IRV", "ASCII"},
        {"HP-ROMAN8", "HP-ROMAN8"},
        {"APPLE-ROMAN", "MACINTOSH"},
        {"DEC-MCS", "DEC-MCS"},
    };
    return aliases;
}

// From a page name to the X registry and encoding: the table first, then rules by prefix. "cp437"
// gives "IBM-CP437", "cp1251" gives "MICROSOFT-CP1251", "ISO-8859-15" gives "ISO8859-15" and
// "koi8-r" gives "KOI8-R". The table must come first, since the rules would also match some of its
// pages, such as CP1252.
std::string conv_codepage_registry(const std::string& name) {
    const std::string s = squeeze(name);
    for (const conv_registry_alias& a : conv_registry_aliases()) {
        if (squeeze(a.page) == s) return a.registry;
    }
    for (const char* ibm : {"CP", "IBM"}) {
        const std::string p = ibm;
        // Exactly three digits make an IBM page; four digits after "CP" fall through to the
        // MICROSOFT rule below.
        if (s.rfind(p, 0) == 0 && digits(s.substr(p.size())) && s.size() - p.size() == 3) return "IBM-CP" + s.substr(p.size());
    }
    if (s.rfind("CP", 0) == 0 && digits(s.substr(2)) && s.size() == 6) return "MICROSOFT-" + s;
    if (s.rfind("WINDOWS", 0) == 0 && digits(s.substr(7))) return "MICROSOFT-CP" + s.substr(7);
    if (s.rfind("ISO8859", 0) == 0 && digits(s.substr(7))) return "ISO8859-" + s.substr(7);
    if (s.rfind("KOI8", 0) == 0 && s.size() > 4) return "KOI8-" + s.substr(4);
    const std::string u = upper(name);
    const size_t dash = u.rfind('-');
    // The result needs a registry and an encoding with a dash between them. A name without an
    // inner dash gets "-0", so "mik2" would become "MIK2-0", while "foo-bar" becomes "FOO-BAR".
    if (dash == std::string::npos || dash == 0 || dash + 1 == u.size()) return u + "-0";
    return u;
}

// The way back: a page name that conv_codepage_open takes, "unicode" for ISO10646, or "" when no
// page is known. "IBM" with "CP437" gives "CP437", "MICROSOFT" with "1251" gives "CP1251".
// "unicode" is a mark for callers to test and is not opened here.
std::string conv_codepage_of_registry(const std::string& registry, const std::string& encoding) {
    const std::string r = squeeze(registry), e = squeeze(encoding);
    if (r == "ISO10646") return "unicode";
    std::string page;
    for (const conv_registry_alias& a : conv_registry_aliases()) {
        // Both sides are joined and squeezed, so it does not matter where a registry name's dashes
        // fall.
        if (squeeze(a.registry) == r + e) page = a.page;
    }
    if (!page.empty()) {
    } else if (r == "IBM" || r == "MICROSOFT") {
        page = e.rfind("CP", 0) == 0 ? e : "CP" + e;
    } else if (r == "ISO8859") {
        page = "ISO-8859-" + e;
    } else if (r == "KOI8") {
        page = "KOI8-" + e;
    } else {
        page = upper(registry) + "-" + upper(encoding);
    }
    conv_codepage probe;
    std::string why;
    // conv_codepage_open would take a name with a slash as a path, and these strings come from a
    // registry, not from --codepage.
    if (page.find('/') != std::string::npos) return "";
    // Opening the page is the test of whether it exists. The work is not lost: a page from iconv
    // is kept and found again when it is opened for use.
    return conv_codepage_open(page, &probe, &why) ? page : "";
}

void conv_note_assumed_page(conv_options* options) {
    // Silent when there is no page to name, when the page is known or has been spoken of
    // (page_known), or when the user chose one.
    if (options->named_page.empty() || options->page_known || !options->codepage.empty()) return;
    options->notes.push_back("the source does not say which code page its codes are in: they are taken as " +
                             options->named_page + "'s (give --codepage NAME for another)");
}

bool conv_codepage_for(const conv_options& options, const std::string& own_page, conv_codepage* out,
                       std::string* error) {
    // The user's --codepage wins over the source's own page, and CP437 is the last resort.
    const std::string name = !options.codepage.empty() ? options.codepage : !own_page.empty() ? own_page : "CP437";
    return conv_codepage_open(name, out, error);
}

// Turns 1, 2, 3, 7 into "1-3, 7". Runs are found only between neighbours, so the codes must be in
// ascending order; callers sort them first or collect them upwards. An empty list gives "".
std::string conv_code_list(const std::vector<int>& codes) {
    std::string s;
    for (size_t i = 0; i < codes.size();) {
        size_t j = i;
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
        if (!s.empty()) s += ", ";
        s += std::to_string(codes[i]);
        if (j > i) s += "-" + std::to_string(codes[j]);
        i = j + 1;
    }
    return s;
}

bool conv_choose_x_encoding(const std::string& registry, const std::string& encoding, const std::string& kvx_page,
                            conv_options* options, conv_x_encoding* out, std::string* error) {
    conv_x_encoding x;
    // Only the pointer is kept, and `kept` reads the cuts through it, so the options must outlive
    // the encoding.
    x.options = options;
    std::string font_page = registry.empty() ? "" : conv_codepage_of_registry(registry, encoding);
    // The font's own registry does not choose the target page. A KOI8-R font without --codepage or
    // kvx_page gets CP437 as its page and KOI8-R as font_page, and conv_assign_codes then carries
    // its glyphs across by character.
    if (!conv_codepage_for(*options, kvx_page, &x.page, error)) return false;
    // The font's numbers are Unicode characters, to be looked up in the page, unless the page is
    // "none", where they serve as codes themselves.
    x.by_character = font_page == "unicode" && !x.page.none;
    if (!x.page.none && font_page.empty() && kvx_page.empty() && options->codepage.empty()) {
        options->notes.push_back((registry.empty() ? std::string("the font names no registry")
                                                   : "the registry " + registry + "-" + encoding +
                                                         " is no code page kvxconv knows") +
                                 ": its codes are taken as " + x.page.name + "'s (give --codepage NAME for another)");
    }
    options->page_known = true;  // known, or said
    // Codes of no known code page, or characters taken as codes, stand as they are.
    if (font_page == "unicode" || x.page.none) font_page.clear();
    x.known_page = !font_page.empty();
    options->font_page = font_page;
    *out = std::move(x);
    return true;
}

// Gives a code its place after --first, --range and --glyphs, or -1 when it is cut. With both
// --range 1024-1279 and --first 0, code 1040 becomes 1040 + 0 - 1024 = 16. With --first alone the
// code moves up by that much. --glyphs is tested on the moved code. The upper limit of 32766 is
// left to the callers.
long conv_moved_code(const conv_options& options, long code) {
    if (options.first >= 0 && options.range_first >= 0) {
        if (code < options.range_first || code > options.range_last) return -1;
        code += options.first - options.range_first;
    } else {
        if (options.first > 0) code += options.first;
        if ((options.range_first >= 0 && code < options.range_first) ||
            (options.range_last >= 0 && code > options.range_last)) {
            return -1;
        }
    }
    if (options.glyphs >= 0 && code >= options.glyphs) return -1;
    return code;
}

// Says whether a glyph is worth reading, and records each refusal in `cut`, `beyond` or `outside`
// for `note` to report, so asking twice about one glyph can count it twice.
bool conv_x_encoding::kept(long code, bool alternative) const {
    if (code < 0) return false;
    if (code > 0x10FFFF) {
        beyond.push_back(code);
        return false;
    }
    // The code a glyph will have, as far as the cuts are concerned.
    auto cut_off = [this](long c) {
        const long moved = conv_moved_code(*options, c);
        if (moved < 0) cut.push_back(int(c));
        if (moved > 32766) beyond.push_back(c);
        return moved < 0 || moved > 32766;
    };
    if (by_character && !alternative) {
        // Here `code` is a character: the cuts apply to the code the page gives it, not to its
        // Unicode number.
        const int c = page.code_of(uint32_t(code));
        if (c < 0) ++outside;
        return c >= 0 && !cut_off(c);
    }
    return (known_page && !alternative) || !cut_off(code);  // a known page's codes are cut once they are the page's
}

void conv_x_encoding::note(conv_options* options) const {
    // The lists fill in the order the font gives its glyphs; conv_code_list needs them ascending
    // to find runs.
    std::sort(cut.begin(), cut.end());
    cut.erase(std::unique(cut.begin(), cut.end()), cut.end());
    if (!cut.empty()) options->notes.push_back("codes " + conv_code_list(cut) + " dropped, as --range or --glyphs ask");
    if (!beyond.empty()) {
        std::sort(beyond.begin(), beyond.end());
        std::vector<int> shown;
        for (long b : beyond) shown.push_back(int(b));
        options->notes.push_back("codes " + conv_code_list(shown) +
                                 " dropped: a .kvx font holds codes 0-32766 (--range and --first move a block down)");
    }
    if (outside > 0) {
        options->notes.push_back(std::to_string(outside) + " glyphs of characters outside " + page.name + " dropped");
    }
}

// Gives each glyph its final code in `page`. Codes from another page first become characters,
// glyphs that have a code keep it, and free codes of the page are filled by character. Then codes
// are moved and cut, oversized control glyphs go, and the rest is sorted by code. A code given
// twice is an error, and the glyphs may by then be partly changed, so a caller should not go on
// with them.
bool conv_assign_codes(std::vector<placed_glyph>* glyphs, const conv_codepage& page, conv_options* options,
                       std::string* error) {
    // Codes the source gives in a code page other than the one asked for
    // become the characters they stand for there.
    if (!page.none && !options->font_page.empty() && options->font_page != "unicode" &&
        !same_page(options->font_page, page.name)) {
        conv_codepage source;
        if (!conv_codepage_open(options->font_page, &source, error)) return false;
        for (placed_glyph& g : *glyphs) {
            // A KOI8-R glyph at 0xC1 stands for U+0430. That character goes to the front of its
            // list and its code is cleared, so for CP866 the search below puts it at 0xA0. Codes
            // above 255 lie outside the source page and stay as they are.
            const int32_t ch = source.char_of(g.code);
            if (g.code < 0 || g.code > 255) continue;
            if (ch >= 0 && std::find(g.chars.begin(), g.chars.end(), uint32_t(ch)) == g.chars.end()) {
                g.chars.insert(g.chars.begin(), uint32_t(ch));
            }
            g.code = -1;
        }
    }
    // Glyphs that hold a code come first, then those placed by character. `control` runs beside
    // `out` and is filled up with -1 where it is shorter.
    std::vector<placed_glyph> out;
    std::vector<int32_t> control;  // per glyph of `out`: the control character it took its code by, else -1
    std::set<int> taken;
    for (placed_glyph& g : *glyphs) {
        // With the page "none" a glyph known only by its characters takes the number of the first
        // as its code, if a .kvx font can hold it.
        if (g.code < 0 && page.none && !g.chars.empty() && g.chars[0] <= 32766) g.code = int(g.chars[0]);
        if (g.code < 0) continue;
        if (!taken.insert(g.code).second) return fail(error, "glyph code " + std::to_string(g.code) + " given twice");
        out.push_back(g);
    }
    bool by_character = false;
    if (!page.none) {
        std::map<uint32_t, size_t> glyph_of;  // character -> first glyph drawing it
        for (size_t i = 0; i < glyphs->size(); ++i) {
            // emplace keeps the first glyph, so when two draw the same character the earlier one
            // in the source is used.
            for (uint32_t ch : (*glyphs)[i].chars) glyph_of.emplace(ch, i);
        }
        by_character = !glyph_of.empty();
        std::vector<bool> used(glyphs->size(), false);
        std::vector<int> missing;
        for (int code = 0; code < 256 && by_character; ++code) {
            // A code the source gave outright is not replaced by a glyph found through its
            // character.
            if (taken.count(code) != 0) continue;
            const int32_t ch = page.chars[size_t(code)];
            const auto found = ch < 0 ? glyph_of.end() : glyph_of.find(uint32_t(ch));
            if (found == glyph_of.end()) {
                if (conv_moved_code(*options, code) >= 0) missing.push_back(code);  // of the codes kept
                continue;
            }
            // Copied, not moved: a glyph with several characters may fill several codes, and the
            // count of `outside` below still reads the originals.
            placed_glyph g = (*glyphs)[found->second];
            used[found->second] = true;
            g.code = code;
            taken.insert(code);
            out.push_back(std::move(g));
            control.resize(out.size(), -1);
            if (conv_control_char(uint32_t(ch))) control.back() = ch;
        }
        size_t outside = 0;
        for (size_t i = 0; i < glyphs->size(); ++i) {
            const placed_glyph& g = (*glyphs)[i];
            // Counts glyphs that had characters but found no place; those with neither code nor
            // character vanish without being counted.
            if (!used[i] && g.code < 0 && !g.chars.empty()) ++outside;
        }
        if (by_character && !missing.empty()) {
            options->notes.push_back("codes of " + page.name + " without a glyph: " + conv_code_list(missing));
        }
        if (outside > 0) {
            options->notes.push_back(std::to_string(outside) + " glyphs of characters outside " + page.name +
                                     " dropped");
        }
    }
    options->by_character = options->by_character || by_character;
    options->page_known = options->page_known || by_character || !options->font_page.empty();
    options->read_page = page.name;
    // The cuts.
    std::vector<int> cut, beyond;
    std::vector<placed_glyph> kept;
    std::vector<int32_t> kept_control;
    // The glyphs that came with their own codes may have no entry yet, and the loop reads
    // control[i] for each glyph of `out`.
    control.resize(out.size(), -1);
    for (size_t i = 0; i < out.size(); ++i) {
        placed_glyph& g = out[i];
        const long moved = conv_moved_code(*options, g.code);
        if (moved < 0) {
            cut.push_back(g.code);
        } else if (moved > 32766) {
            beyond.push_back(g.code);
        } else {
            g.code = int(moved);
            kept.push_back(std::move(g));
            kept_control.push_back(control[i]);
        }
    }
    // With this and codes_moved set, conv_cut_font knows that --first and --range are done;
    // otherwise it would shift and cut the same font a second time.
    options->first = -1;  // moved once
    options->codes_moved = true;
    std::sort(cut.begin(), cut.end());
    std::sort(beyond.begin(), beyond.end());
    if (!cut.empty()) options->notes.push_back("codes " + conv_code_list(cut) + " dropped, as --range or --glyphs ask");
    if (!beyond.empty()) {
        options->notes.push_back("codes " + conv_code_list(beyond) +
                                 " dropped: a .kvx font holds codes 0-32766 (--range and --first move a block down)");
    }
    // Must come before the sort, as kept_control matches the glyphs by position, and after the
    // cuts, so that dropped glyphs do not count towards the cell.
    conv_leave_out_wide_controls(&kept, kept_control, options);
    std::sort(kept.begin(), kept.end(), [](const placed_glyph& a, const placed_glyph& b) { return a.code < b.code; });
    *glyphs = std::move(kept);
    return true;
}

namespace {

// The cell a set of glyphs needs, as conv_place measures it: from the pen
// position (or a raster left of it) to the rightmost raster edge, and
// between the lowest and highest rows of the rasters that have rows.
struct glyph_box {
    // `left` starts at 0, so the box reaches at least to the pen. A glyph at left -1 with width 8
    // gives -1 to 7, a cell 8 wide. `bottom` at INT_MAX means that no glyph with rows has been
    // added.
    int left = 0, right = INT_MIN, bottom = INT_MAX, top = INT_MIN;
    void add(const placed_glyph& g) {
        left = std::min(left, g.left);
        right = std::max(right, g.left + g.width);
        if (g.height > 0) bottom = std::min(bottom, g.bottom), top = std::max(top, g.bottom + g.height);
    }
    bool holds(const placed_glyph& g) const {
        // A glyph without rows needs only to fit in width, and while the box has no rows the
        // height is not tested.
        return g.left >= left && g.left + g.width <= right &&
               (g.height == 0 || bottom == INT_MAX || (g.bottom >= bottom && g.bottom + g.height <= top));
    }
    std::string size() const {
        // Needs at least one glyph added before: `right` is INT_MIN until then, and the
        // subtraction would overflow.
        return std::to_string(right - left) + "x" + std::to_string(bottom == INT_MAX ? 0 : top - bottom);
    }
};

}  // namespace

void conv_note_wide_controls(const std::vector<int>& codes, const std::vector<uint32_t>& chars, const std::string& cell,
                             const std::string& others, conv_options* options) {
    if (codes.empty()) return;
    const bool one = codes.size() == 1;
    // The characters as runs: "U+0000, U+0080-U+009F".
    std::string names;
    // The same grouping as conv_code_list, in the characters' own notation. The characters come in
    // the order of their codes, so a run shows only where both climb together.
    for (size_t i = 0; i < chars.size();) {
        size_t j = i;
        while (j + 1 < chars.size() && chars[j + 1] == chars[j] + 1) ++j;
        char run[32];
        if (j == i) std::snprintf(run, sizeof run, "U+%04X", unsigned(chars[i]));
        else std::snprintf(run, sizeof run, "U+%04X-U+%04X", unsigned(chars[i]), unsigned(chars[j]));
        names += (names.empty() ? "" : ", ") + std::string(run);
        i = j + 1;
    }
    options->notes.push_back(std::string(one ? "code " : "codes ") + conv_code_list(codes) + " (" +
                             (one ? "the control character " : "the control characters ") + names + ") left out: " +
                             (one ? "its glyph" : "their glyphs") + " alone would make the cell " + cell +
                             " where the others need " + others + " (--keep-controls keeps " + (one ? "it" : "them") +
                             ")");
}

void conv_leave_out_wide_controls(std::vector<placed_glyph>* glyphs, const std::vector<int32_t>& control,
                                  conv_options* options) {
    // Without one entry of `control` for each glyph there is no telling which are control
    // characters, so all glyphs stay.
    if (options->keep_controls || control.size() != glyphs->size()) return;
    glyph_box others, all;
    bool any_other = false;
    for (size_t i = 0; i < glyphs->size(); ++i) {
        all.add((*glyphs)[i]);
        // `others` is the cell the ordinary glyphs need and decides what goes; `all` only supplies
        // the size quoted in the note.
        if (control[i] < 0) others.add((*glyphs)[i]), any_other = true;
    }
    // A font of nothing but control characters has no ordinary cell to measure against, so it is
    // kept whole.
    if (!any_other) return;
    std::vector<std::pair<int, uint32_t>> out;  // code, character
    std::vector<placed_glyph> kept;
    for (size_t i = 0; i < glyphs->size(); ++i) {
        // A control glyph that fits the others' cell costs nothing and stays. If the others need
        // 8x16, one that is 16 wide goes, while an 8x8 one within the same rows is kept.
        if (control[i] >= 0 && !others.holds((*glyphs)[i])) out.emplace_back((*glyphs)[i].code, uint32_t(control[i]));
    }
    if (out.empty()) return;
    for (size_t i = 0; i < glyphs->size(); ++i) {
        if (control[i] < 0 || others.holds((*glyphs)[i])) kept.push_back(std::move((*glyphs)[i]));
    }
    // Pairs sort by code and carry their characters along, so the two lists split from them stay
    // in step.
    std::sort(out.begin(), out.end());
    std::vector<int> codes;
    std::vector<uint32_t> chars;
    for (const auto& [code, ch] : out) codes.push_back(code), chars.push_back(ch);
    conv_note_wide_controls(codes, chars, all.size(), others.size(), options);
    *glyphs = std::move(kept);
}

// Applies the cuts and moves to a finished font, keeping pixels, present, advances and count in
// step. A --range without --first blanks the codes below it, so the others keep their numbers;
// with --first the block itself moves. Fails when nothing is left in the range or the result is
// too big for a .kvx font.
bool conv_cut_font(conv_font* font, conv_options* options, std::string* error) {
    const uint8_t blank = font->bits_per_pixel == 8 ? uint8_t(font->clear_pixel) : uint8_t(0);
    const size_t cell = size_t(font->width) * size_t(font->height);
    if (font->present.size() != size_t(font->count)) font->present.assign(size_t(font->count), 1);
    // Remembered now because range_first is cleared below, while the choice of the final count
    // still needs to know that a range was given.
    const bool ranged = options->range_first >= 0;
    if (options->codes_moved) {
        // The reader moved and cut its codes (conv_assign_codes): only
        // --glyphs, in the codes they have now, is left.
        options->range_first = options->range_last = -1;
    } else if (options->first >= 0 && options->range_first >= 0) {
        // --range picks the source's codes, and --first gives the first of
        // them its code: the block moves down or up.
        std::vector<int> cut;
        for (int c = 0; c < font->count; ++c) {
            if ((c < options->range_first || c > options->range_last) && font->present[size_t(c)] != 0) cut.push_back(c);
        }
        if (!cut.empty()) options->notes.push_back("codes " + conv_code_list(cut) + " dropped, as --range or --glyphs ask");
        // With 1280 glyphs and --range 1024-1279 this gives 1024 to 1280, so 256 glyphs remain.
        // Both ends are held to the glyph count, which keeps the erasures below within the arrays.
        const int from = std::min(options->range_first, font->count);
        const int to = std::min(options->range_last + 1, font->count);
        if (from >= to) {
            return fail(error, "no glyphs within --range " + std::to_string(options->range_first) + "-" +
                                   std::to_string(options->range_last) + ": the font's codes are 0-" +
                                   std::to_string(font->count - 1));
        }
        // The tail goes before the head: erasing the head first would shift the cells and make
        // `to` point at the wrong one.
        font->pixels.erase(font->pixels.begin() + std::ptrdiff_t(cell * size_t(to)), font->pixels.end());
        font->pixels.erase(font->pixels.begin(), font->pixels.begin() + std::ptrdiff_t(cell * size_t(from)));
        font->present.erase(font->present.begin() + to, font->present.end());
        font->present.erase(font->present.begin(), font->present.begin() + from);
        if (font->spacing == Font_Defined_Space) {
            font->advances.erase(font->advances.begin() + to, font->advances.end());
            font->advances.erase(font->advances.begin(), font->advances.begin() + from);
        }
        font->count = to - from;
        // Cleared because the codes now start at 0 and the old numbers would cut the wrong glyphs
        // further down.
        options->range_first = options->range_last = -1;
    }
    if (options->first > 0) {
        if (font->count + options->first > 32767) {
            return fail(error, "--first " + std::to_string(options->first) + " moves codes past 32766");
        }
        // Empty cells marked as not present go in front, so that with --first 32 the old code 0
        // becomes 32. Advances are kept only for Font_Defined_Space, so they are moved only then.
        font->pixels.insert(font->pixels.begin(), cell * size_t(options->first), blank);
        font->present.insert(font->present.begin(), size_t(options->first), 0);
        if (font->spacing == Font_Defined_Space) font->advances.insert(font->advances.begin(), size_t(options->first), 0);
        font->count += options->first;
        options->first = -1;  // moved once
    }
    // The glyph count to end with. --glyphs sets it outright and can shorten or pad the font;
    // font_count can only pad, and not when a range was given.
    int end = font->count;
    if (options->range_last >= 0) end = std::min(end, options->range_last + 1);
    if (options->glyphs >= 0) end = options->glyphs;
    else if (!ranged && options->font_count > end) end = options->font_count;
    if (end > font->count) {
        // Checked before the glyphs are made: a font padded past what a
        // .kvx font holds goes no further.
        KVX_Font_Header padded{};
        padded.width = uint8_t(std::clamp(font->width, 0, 255));
        padded.height = uint8_t(std::clamp(font->height, 0, 255));
        padded.bits_per_pixel = uint8_t(font->bits_per_pixel);
        padded.character_num = int16_t(end);
        if (!kvx_header_storable(padded)) {
            return fail(error, std::to_string(end) + " glyphs of " + std::to_string(font->width) + "x" +
                                   std::to_string(font->height) + " need a glyph block of " +
                                   std::to_string(kvx_glyph_block_bytes(padded)) + " bytes (a .kvx font holds 32767)");
        }
    }
    std::vector<int> cut;
    for (int c = 0; c < std::min(font->count, end); ++c) {
        // Only glyphs that were present are noted, but the cell stays as a blank so that later
        // codes do not slide down.
        if (options->range_first >= 0 && c < options->range_first && font->present[size_t(c)] != 0) {
            cut.push_back(c);
            font->present[size_t(c)] = 0;
            std::fill(font->pixels.begin() + std::ptrdiff_t(cell * size_t(c)),
                      font->pixels.begin() + std::ptrdiff_t(cell * size_t(c + 1)), blank);
        }
    }
    // Runs after the loop below `end`, so `cut` is ascending as conv_code_list needs, and before
    // the resize, which drops the `present` entries read here.
    for (int c = end; c < font->count; ++c) {
        if (font->present[size_t(c)] != 0) cut.push_back(c);
    }
    if (end != font->count) {
        // One resize serves both ways: it drops the cells past `end` or adds cells of the blank
        // pixel, which for 8-bit fonts is the clear pixel and not always 0.
        font->pixels.resize(cell * size_t(end), blank);
        font->present.resize(size_t(end), 0);
        if (font->spacing == Font_Defined_Space) font->advances.resize(size_t(end), 0);
        font->count = end;
    }
    if (!cut.empty()) {
        options->notes.push_back("codes " + conv_code_list(cut) + " dropped, as --range or --glyphs ask");
    }
    return true;
}

bool conv_has_glyph(const conv_font& font, int code, const conv_codepage& page) {
    if (code < 0 || code >= font.count) return false;
    // 0 and 1 settle the question at once. The value 2, or a `present` list of the wrong length,
    // leaves it to the cell: ink, then a nonzero advance, then whether the character is a space.
    if (font.present.size() == size_t(font.count) && font.present[size_t(code)] != 2) return font.present[size_t(code)] != 0;
    for (int row = 0; row < font.height; ++row) {
        for (int col = 0; col < font.width; ++col) {
            if (font.ink(code, col, row)) return true;
        }
    }
    if (font.spacing == Font_Defined_Space && size_t(code) < font.advances.size() && font.advances[size_t(code)] != 0) {
        return true;
    }
    return code == ' ' || space_character(page.char_of(code));
}

int conv_writer_descent(const conv_font& font, const conv_options& options) {
    // --descent is held to the cell height, whereas a cell_descent taller than the cell is ignored
    // and the descent is left to conv_descent.
    if (options.descent >= 0) return std::min(options.descent, font.height);
    if (options.cell_descent >= 0 && options.cell_descent <= font.height) return options.cell_descent;
    return conv_descent(font, -1);
}
