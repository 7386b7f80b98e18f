/*
 * Runs programs through the shell and gives the tests a second opinion on their results. PSF and
 * BDF files are decoded here, by code written apart from the font core, into reference fonts that
 * list ink pixels and advances. The same frame layout is then drawn twice, once from a reference
 * and once through Lettra, and the frames are compared pixel by pixel. Character tables read from
 * system files relate glyph codes to Unicode. Reproducible pattern fonts serve as input, and a
 * direct comparison of two loaded fonts names the first difference it finds.
 */
#include "conv_fixture.h"

#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "conv_codepage.h"
#include "kvx_record.h"
#include "test_paths.h"

// Wraps s in single quotes, inside which the shell expands nothing. A single quote has to close
// the string, stand escaped and reopen it, so it's becomes 'it'\''s'.
std::string conv_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

namespace {
// Gives each run in this process its own file names. The process id in the name keeps test
// programs running at the same time apart.
int run_counter = 0;
}  // namespace

// Output and errors go to two files, so that a test can check one stream without the other. Both
// files are removed once read.
conv_run_result conv_run(const std::string& command) {
    const std::string dir = ::testing::TempDir();
    const std::string base = dir + "/kvxconv-run-" + std::to_string(getpid()) + "-" + std::to_string(run_counter++);
    // The parentheses make the redirections cover the entire command. Without them a pipeline such
    // as ls | grep would have just its last program's output caught.
    const int raw = std::system(("( " + command + " ) >" + conv_quote(base + ".out") + " 2>" + conv_quote(base + ".err")).c_str());
    conv_run_result r;
    // The value from system() is a wait status, not an exit code. A shell that did not end
    // normally gives -1, which no exit code can equal.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = kvx_read_text(base + ".out");
    r.err = kvx_read_text(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return r;
}

conv_run_result conv_run_kvxconv(const std::vector<std::string>& args) {
    std::string cmd = conv_quote(KVXCONV_PROGRAM);
    // Arguments are quoted one by one, so a path with spaces stays one argument.
    for (const std::string& a : args) cmd += " " + conv_quote(a);
    return conv_run(cmd);
}

bool conv_have_program(const std::string& name) { return conv_run("command -v " + conv_quote(name)).status == 0; }

// gzread hands over the contents of an uncompressed file unchanged, so callers need not know which
// kind they have. A file that cannot be opened gives an empty result.
std::vector<uint8_t> conv_read_maybe_gz(const std::string& path) {
    std::vector<uint8_t> bytes;
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    uint8_t chunk[65536];
    // The count is signed because gzread returns -1 on an error. Zero and -1 both end the loop,
    // and what was read before is kept.
    int n;
    while ((n = gzread(f, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    gzclose(f);
    return bytes;
}

// Decodes both PSF versions into one byte per pixel plus a list of characters per glyph. Errors
// are recorded as test failures and an incomplete result is returned, so callers carry on with few
// or no glyphs.
conv_psf_file conv_decode_psf(const std::vector<uint8_t>& b) {
    conv_psf_file p;
    auto le32 = [&b](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    size_t start, count, charsize;
    bool table, psf2;
    // PSF1 has a 4-byte header: two magic bytes, a mode and the height. Mode bit 0 selects 512
    // glyphs instead of 256 and bit 1 announces a Unicode table. Glyphs are 8 wide, so the height
    // is also the size of a glyph in bytes.
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        psf2 = false;
        count = (b[2] & 1) ? 512 : 256;
        table = (b[2] & 2) != 0;
        charsize = b[3];
        p.width = 8;
        p.height = b[3];
        start = 4;
    } else if (b.size() >= 32 && b[0] == 0x72 && b[1] == 0xB5) {
        psf2 = true;
        // The glyphs start where the header says it ends, so a header longer than 32 bytes is read
        // correctly too.
        start = le32(8);
        table = (le32(12) & 1) != 0;
        count = le32(16);
        charsize = le32(20);
        p.height = int(le32(24));
        p.width = int(le32(28));
    } else {
        ADD_FAILURE() << "not a PSF file";
        return p;
    }
    const size_t row_bytes = size_t(p.width + 7) / 8;
    // This check comes before any pixel is read, because the loops below index the bytes without
    // further tests.
    if (start + count * charsize > b.size()) {
        ADD_FAILURE() << "PSF shorter than its glyphs";
        return p;
    }
    for (size_t c = 0; c < count; ++c) {
        std::vector<uint8_t> g(size_t(p.width) * size_t(p.height));
        for (int row = 0; row < p.height; ++row) {
            for (int col = 0; col < p.width; ++col) {
                // The leftmost pixel is the highest bit. Column 10 of a row lies in byte 10 / 8 =
                // 1 and is shifted down by 7 - 10 % 8 = 5.
                g[size_t(row) * size_t(p.width) + size_t(col)] =
                    (b[start + c * charsize + size_t(row) * row_bytes + size_t(col) / 8] >> (7 - col % 8)) & 1;
            }
        }
        p.glyphs.push_back(std::move(g));
    }
    if (!table) return p;
    // The table follows the last glyph directly and holds one entry per glyph, in glyph order. The
    // loop also stops at the end of the data, which leaves later glyphs without characters.
    size_t at = start + count * charsize;
    for (size_t c = 0; c < count && at < b.size(); ++c) {
        // After a sequence marker the rest of the entry describes combinations of several
        // characters. These are read past, to reach the next entry, but not stored.
        bool sequence = false;
        if (psf2) {
            while (at < b.size() && b[at] != 0xFF) {
                if (b[at] == 0xFE) {
                    sequence = true;
                    ++at;
                    continue;
                }
                uint32_t cp = b[at];
                // The lead byte tells how many bytes follow, and the mask removes its length bits.
                // E2 98 BA has two more: E2 & 0F = 2, then 2 << 6 | 18 = 98 and 98 << 6 | 3A =
                // 263A, all in hex.
                int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
                if (more) cp &= 0x3F >> more;
                ++at;
                while (more-- > 0 && at < b.size()) cp = cp << 6 | (b[at++] & 0x3F);
                if (!sequence) p.unicode[int(c)].push_back(cp);
            }
            // Steps over the FF that closes the entry. Without this the next glyph would find the
            // terminator at once and get no characters.
            ++at;
        } else {
            while (at + 1 < b.size()) {
                // PSF1 stores 16-bit units, low byte first, with FFFF as the end of an entry and
                // FFFE as the start of sequences.
                const uint32_t v = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
                at += 2;
                if (v == 0xFFFF) break;
                if (v == 0xFFFE) sequence = true;
                else if (!sequence) p.unicode[int(c)].push_back(v);
            }
        }
    }
    return p;
}

// A PSF font has one width for all glyphs, so that width is also each glyph's advance. Blank
// glyphs still get an entry, with no ink.
conv_ref_font conv_psf_reference(const conv_psf_file& psf) {
    conv_ref_font r;
    r.width = psf.width;
    r.height = psf.height;
    for (size_t c = 0; c < psf.glyphs.size(); ++c) {
        conv_ref_glyph& g = r.glyphs[int(c)];
        g.advance = psf.width;
        for (int row = 0; row < psf.height; ++row) {
            for (int col = 0; col < psf.width; ++col) {
                if (psf.glyphs[c][size_t(row) * size_t(psf.width) + size_t(col)]) g.ink.emplace_back(col, row);
            }
        }
    }
    return r;
}

namespace {
// Reads the glyphs first and places them afterwards, because the cell is known only when all boxes
// have been seen. A negative cell_width asks for the smallest cell that fits; otherwise the given
// cell and FONT_ASCENT decide. With codes set, ENCODING values are characters to look up in that
// map.
conv_ref_font decode_bdf(const std::string& text, int cell_width, int cell_height, const std::map<uint32_t, int>* codes) {
    // INT_MIN marks a font that gave no FONT_ASCENT, as 0 is a possible ascent.
    int ascent = INT_MIN;
    int* font_ascent = &ascent;
    struct raw {
        int advance, w, h, x, y;
        std::vector<std::pair<int, int>> ink;  // (col, row) in the raster
    };
    // Keyed by code, so a later glyph with the same code replaces the earlier one.
    std::map<int, raw> glyphs;
    std::istringstream in(text);
    std::string line;
    int code = -1, advance = 0, w = 0, h = 0, x = 0, y = 0;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "FONT_ASCENT" && font_ascent != nullptr) l >> *font_ascent;
        bool alternative = false;
        if (key == "ENCODING") {
            l >> code;
            int alt;
            // "ENCODING -1 n" gives a code outside the font's own character set. Such an n is used
            // directly and is not looked up as a character.
            if (code < 0 && (l >> alt)) code = alt, alternative = true;
            if (codes != nullptr && !alternative) {
                // A character outside the map sets the code to -1, and the range check after the
                // bitmap then drops the glyph. Its rows are still read, which keeps the reader in
                // step.
                const auto found = codes->find(uint32_t(code));
                code = found == codes->end() ? -1 : found->second;
            }
        }
        if (key == "DWIDTH") l >> advance;
        if (key == "BBX") l >> w >> h >> x >> y;
        if (key != "BITMAP") continue;
        raw g{advance, w, h, x, y, {}};
        // The rows are taken from the same stream here, so the outer loop goes on with the line
        // after them.
        for (int row = 0; row < h && std::getline(in, line); ++row) {
            if (line.rfind("ENDCHAR", 0) == 0) break;
            for (int col = 0; col < w; ++col) {
                // A hex digit covers four columns, the leftmost in its highest bit. Column 5 is in
                // digit 1, bit 3 - 5 % 4 = 2. The padding digits at the end of a row are not
                // looked at.
                const int digit = std::stoi(line.substr(size_t(col / 4), 1), nullptr, 16);
                if ((digit >> (3 - col % 4)) & 1) g.ink.emplace_back(col, row);
            }
        }
        if (code >= 0 && code <= (codes != nullptr ? 32766 : 255)) glyphs[code] = g;
    }
    // The left edge starts at 0 and not at the first glyph's edge, so the cell includes the pen
    // position even if all ink lies to its right. A glyph at x = -1, 5 wide, gives a width of 4 -
    // (-1) = 5 and an origin of 1.
    int min_x = 0, max_x = INT_MIN, top = INT_MIN, bottom = INT_MAX;
    for (const auto& [c, g] : glyphs) {
        min_x = std::min(min_x, g.x);
        max_x = std::max(max_x, g.x + g.w);
        // A box without rows, as a space may have, must not stretch the cell up or down.
        if (g.h > 0) {
            top = std::max(top, g.y + g.h);
            bottom = std::min(bottom, g.y);
        }
    }
    conv_ref_font r;
    r.width = max_x - min_x;
    r.height = top - bottom;
    r.origin = -min_x;
    if (cell_width >= 0) {
        EXPECT_NE(ascent, INT_MIN) << "no FONT_ASCENT";
        r.width = cell_width;
        r.height = cell_height;
        r.origin = 0;
        // In a given cell the baseline lies FONT_ASCENT rows below the top, whatever the glyphs
        // reach.
        top = ascent;
    }
    for (const auto& [c, g] : glyphs) {
        conv_ref_glyph& out = r.glyphs[c];
        out.advance = g.advance;
        // BDF counts up from the baseline and frames count down from the top. With top 8, a box 5
        // high at y = -2 ends at 3, so its first row lands in row 8 - 3 = 5.
        for (auto [col, row] : g.ink) out.ink.emplace_back(g.x + col, top - (g.y + g.h) + row);
    }
    return r;
}

}  // namespace

conv_ref_font conv_decode_bdf(const std::string& text) { return decode_bdf(text, -1, -1, nullptr); }
conv_ref_font conv_decode_bdf_in_cell(const std::string& text, int width, int height) {
    return decode_bdf(text, width, height, nullptr);
}
// This form and the cell form below take a map from characters to codes, for fonts whose ENCODING
// lines are Unicode.
conv_ref_font conv_decode_bdf(const std::string& text, const std::map<uint32_t, int>& codes) {
    return decode_bdf(text, -1, -1, &codes);
}
conv_ref_font conv_decode_bdf_in_cell(const std::string& text, int width, int height, const std::map<uint32_t, int>& codes) {
    return decode_bdf(text, width, height, &codes);
}

// Returns an empty map when the file is not installed, and tests use that to skip.
std::map<int, uint32_t> conv_x_encoding_file(const std::string& name) {
    std::map<int, uint32_t> chars;
    const std::string path = "/usr/share/fonts/X11/encodings/" + name + ".enc.gz";
    if (!kvx_file_exists(path)) return chars;
    const std::vector<uint8_t> bytes = conv_read_maybe_gz(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    bool unicode = false;
    for (int c = 0; c < 128; ++c) chars[c] = uint32_t(c);  // what the file leaves out is ASCII
    while (std::getline(in, line)) {
        // An encoding file can hold several mappings with different targets. Lines count only
        // inside one whose header mentions unicode, since the others hold numbers that are not
        // characters.
        if (line.rfind("STARTMAPPING", 0) == 0) unicode = line.find("unicode") != std::string::npos;
        if (line.rfind("ENDMAPPING", 0) == 0) unicode = false;
        if (!unicode || line.rfind("0x", 0) != 0) continue;
        std::istringstream l(line);
        std::string code, ch;
        l >> code >> ch;
        if (ch.rfind("0x", 0) != 0) continue;
        // Entries of the file overwrite the ASCII values set beforehand, so the file wins where
        // both speak.
        chars[std::stoi(code, nullptr, 16)] = uint32_t(std::stoul(ch, nullptr, 16));
    }
    return chars;
}

// Codes 1-31 and 127 are control characters in the encoding files but pictures on a PC screen:
// code 1 is the white smiling face, U+263A.
const std::map<int, uint32_t>& conv_pc_pictures_expected() {
    static const std::map<int, uint32_t> pictures = {
        {1, 0x263A},  {2, 0x263B},  {3, 0x2665},  {4, 0x2666},  {5, 0x2663},  {6, 0x2660},  {7, 0x2022},
        {8, 0x25D8},  {9, 0x25CB},  {10, 0x25D9}, {11, 0x2642}, {12, 0x2640}, {13, 0x266A}, {14, 0x266B},
        {15, 0x263C}, {16, 0x25BA}, {17, 0x25C4}, {18, 0x2195}, {19, 0x203C}, {20, 0x00B6}, {21, 0x00A7},
        {22, 0x25AC}, {23, 0x21A8}, {24, 0x2191}, {25, 0x2193}, {26, 0x2192}, {27, 0x2190}, {28, 0x221F},
        {29, 0x2194}, {30, 0x25B2}, {31, 0x25BC}, {127, 0x2302}};
    return pictures;
}

std::map<int, uint32_t> conv_pc_encoding_file(const std::string& name) {
    std::map<int, uint32_t> chars = conv_x_encoding_file(name);
    // The empty map is returned before the pictures are added. Otherwise an absent file would give
    // a map of 32 entries and the tests that check for empty would not skip.
    if (chars.empty()) return chars;
    for (const auto& [code, ch] : conv_pc_pictures_expected()) chars[code] = ch;
    return chars;
}

// Collects the characters listed for each code, in file order, since one glyph may serve several.
// An absent file gives an empty map.
std::map<int, std::vector<uint32_t>> conv_console_map(const std::string& name) {
    std::map<int, std::vector<uint32_t>> map;
    const std::string path = "/usr/share/consoletrans/" + name + ".sfm.gz";
    if (!kvx_file_exists(path)) return map;
    const std::vector<uint8_t> bytes = conv_read_maybe_gz(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        // Removes the comment first, so that a U+ number mentioned in it is not read as an entry.
        // Without a # the whole line is kept.
        line = line.substr(0, line.find('#'));
        std::istringstream l(line);
        std::string code, ch;
        // Lines whose code is a range, such as 0x00-0x7f, are passed over, and so is anything that
        // does not start with a hex code.
        if (!(l >> code) || code.rfind("0x", 0) != 0 || code.find('-') != std::string::npos) continue;
        const int c = std::stoi(code, nullptr, 16);
        while (l >> ch) {
            if (ch.rfind("U+", 0) == 0 && ch.find('-') == std::string::npos) map[c].push_back(uint32_t(std::stoul(ch.substr(2), nullptr, 16)));
        }
    }
    return map;
}

std::map<uint32_t, int> conv_codes_of(const std::map<int, uint32_t>& chars) {
    std::map<uint32_t, int> codes;
    // emplace keeps an existing entry, and the map is walked in rising order, so a character with
    // two codes gets the lower one.
    for (const auto& [code, ch] : chars) codes.emplace(ch, code);
    return codes;
}

int32_t conv_cp437_char(int code) {
    // The code page is opened at the first call and kept for later ones. If opening fails, the
    // test failure is recorded once, during that call.
    static const conv_codepage page = [] {
        conv_codepage p;
        std::string error;
        if (!conv_codepage_open("CP437", &p, &error)) ADD_FAILURE() << error;
        return p;
    }();
    return page.char_of(code);
}

namespace {

// Where Putch puts each glyph in the grid, and how many fit in a frame.
struct grid {
    int cols, rows;
    // One pixel is left between cells. An 8 x 8 font has 320 / 9 = 35 columns and 200 / 9 = 22
    // rows, 770 glyphs a frame. At least one cell is kept, so a font larger than the frame does
    // not lead to a division by zero.
    grid(int w, int h) : cols(std::max(1, 320 / (w + 1))), rows(std::max(1, 200 / (h + 1))) {}
};

constexpr int per_line = 12;

}  // namespace

// Draws each glyph alone at a grid place fixed by its code. In an 8 x 8 font code 40 is in column
// 5 of row 1, so at (45, 9). Advances play no part, so a difference here means wrong pixels.
std::vector<kvx_frame> conv_putch_frames(Lettra& font, bool transparent) {
    const int w = font.font.h.width, h = font.font.h.height, n = font.font.h.character_num;
    const grid g(w, h);
    std::vector<kvx_frame> frames;
    font.Set_Clear(transparent ? 1 : 0);
    for (int c = 0; c < n; ++c) {
        const int slot = c % (g.cols * g.rows);
        if (slot == 0) frames.emplace_back();
        // The target is set for every glyph, after a frame may have been added, because growing
        // the vector can move the frames.
        font.Redirect_Output(frames.back().pixels.data());
        font.Putch(int16_t((slot % g.cols) * (w + 1)), int16_t((slot / g.cols) * (h + 1)), int16_t(c), 0x0F01);
    }
    return frames;
}

std::vector<kvx_frame> conv_putch_frames(const conv_ref_font& font) {
    const grid g(font.width, font.height);
    // The count runs to the highest code, not to the number of glyphs. Codes without a glyph keep
    // an empty place, so the rest stay where the font core draws them.
    const int n = font.glyphs.empty() ? 0 : font.glyphs.rbegin()->first + 1;
    std::vector<kvx_frame> frames;
    for (int c = 0; c < n; ++c) {
        const int slot = c % (g.cols * g.rows);
        if (slot == 0) frames.emplace_back();
        const auto found = font.glyphs.find(c);
        if (found == font.glyphs.end()) continue;
        for (auto [x, y] : found->second.ink) {
            // Ink may lie left of the pen, so the origin is added to keep it inside the cell.
            frames.back().at((slot % g.cols) * (font.width + 1) + font.origin + x, (slot / g.cols) * (font.height + 1) + y) = 1;
        }
    }
    return frames;
}

std::vector<int> conv_codes(const conv_ref_font& font) {
    std::vector<int> codes;
    for (const auto& [c, g] : font.glyphs) codes.push_back(c);
    return codes;
}

namespace {

// Lines of up to per_line codes 1-255, as many lines as fit a frame.
std::vector<std::vector<int>> string_lines(const std::vector<int>& codes) {
    std::vector<std::vector<int>> lines;
    for (int c : codes) {
        if (c < 1 || c > 255) continue;
        if (lines.empty() || lines.back().size() == size_t(per_line)) lines.emplace_back();
        lines.back().push_back(c);
    }
    return lines;
}

}  // namespace

// Draws whole strings, so that a wrong advance shows as a shift of all later glyphs in the line.
// An empty list stands for every code of the font.
std::vector<kvx_frame> conv_putstr_frames(Lettra& font, const std::vector<int>& wanted, bool transparent) {
    const int h = font.font.h.height;
    std::vector<int> codes = wanted;
    if (codes.empty()) {
        for (int c = 0; c < font.font.h.character_num; ++c) codes.push_back(c);
    }
    const int per_frame = std::max(1, 200 / (h + 1));
    std::vector<kvx_frame> frames;
    font.Set_Clear(transparent ? 1 : 0);
    const auto lines = string_lines(codes);
    for (size_t line = 0; line < lines.size(); ++line) {
        if (line % size_t(per_frame) == 0) frames.emplace_back();
        std::vector<uint8_t> str(lines[line].begin(), lines[line].end());
        // Putstr is given no length, so the string needs its closing zero.
        str.push_back(0);
        font.Redirect_Output(frames.back().pixels.data());
        font.Putstr(0, int16_t((int(line) % per_frame) * (h + 1)), str.data(), 0x0F01);
    }
    return frames;
}

std::vector<kvx_frame> conv_putstr_frames(const conv_ref_font& font) {
    const int per_frame = std::max(1, 200 / (font.height + 1));
    std::vector<kvx_frame> frames;
    const auto lines = string_lines(conv_codes(font));
    for (size_t line = 0; line < lines.size(); ++line) {
        if (line % size_t(per_frame) == 0) frames.emplace_back();
        int pen = 0;
        const int top = (int(line) % per_frame) * (font.height + 1);
        for (int c : lines[line]) {
            const conv_ref_glyph& g = font.glyphs.at(c);
            for (auto [x, y] : g.ink) {
                // The position is computed as an offset into 320 x 200 = 64000 bytes. Ink past the
                // right edge therefore continues on the next row: column 323 of row 0 becomes
                // column 3 of row 1. Offsets outside the frame are dropped.
                const long at = long(top + y) * 320 + pen + font.origin + x;
                if (at >= 0 && at < 64000) frames.back().pixels[size_t(at)] = 1;
            }
            pen += g.advance;
        }
    }
    return frames;
}

::testing::AssertionResult conv_same_frames(const std::string& name, const std::vector<kvx_frame>& expected,
                                            const std::vector<kvx_frame>& actual) {
    // The counts are compared first, since the loop below indexes both lists by the same number.
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure() << name << ": " << expected.size() << " frames expected, " << actual.size()
                                             << " drawn";
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        // The frame number becomes part of the name, and the first frame that differs ends the
        // comparison.
        auto r = kvx_frames_equal(name + "-" + std::to_string(i), expected[i], actual[i]);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

// Builds the font through the font core and lets it write the file, so the file has the core's own
// format. The ASSERTs end this function but not the calling test.
void conv_built_font::save(const std::string& path) {
    KVX_Font f{};
    f.h = h;
    f.k.kern = kern;
    f.k.kern_string = kern == Font_Defined_Space ? table.data() : nullptr;
    f.character = block.data();
    f.palette.color_num = uint8_t(palette.size());
    f.palette.color_offset = color_offset;
    f.palette.color = palette.empty() ? nullptr : palette.data();
    Lettra font(nullptr);
    font.Create(&f);
    // Create gives no result that is checked here; a font it did not take shows as a different
    // glyph count.
    ASSERT_EQ(font.font.h.character_num, h.character_num) << "the font core refused the font";
    ASSERT_EQ(font.Save(path.c_str()), 1) << path;
}

// Makes a font that depends on nothing but its arguments, so a test can build it again and get the
// same pixels.
conv_built_font conv_pattern_font(int width, int height, int bits, int count, uint8_t kern, uint32_t seed) {
    conv_built_font f;
    f.h = {1, uint8_t(height), uint8_t(width), uint8_t(bits), int16_t(count), uint8_t(bits == 8 ? 3 : 0)};
    f.kern = kern;
    f.block.assign(size_t(kvx_glyph_block_bytes(f.h)), 0);
    uint32_t r = seed;
    // Unsigned arithmetic wraps the same way everywhere, which keeps the sequence identical on all
    // platforms. Seed 3 gives 3310558080, whose upper 16 bits are 50515. That leaves 0 when
    // divided by 5, so the first pixel of a 1-bit font is ink.
    auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 16; };
    const size_t pixels = size_t(width) * size_t(height) * size_t(count);
    for (size_t p = 0; p < pixels; ++p) {
        const uint32_t v = next();
        if (bits == 8) {
            f.block[p] = v % 3 == 0 ? uint8_t(3) : uint8_t(v % 256);  // the clear pixel about a third of the time
        } else if (v % 5 < 2) {
            // Pixels run on without padding between rows or glyphs. In a 7 x 9 font glyph 1 starts
            // at pixel 63, the lowest bit of byte 7. About two in five are ink.
            f.block[p / 8] |= uint8_t(0x80 >> (p % 8));
        }
    }
    // Blank glyphs now and then, to reach the blank-glyph widths.
    for (int c = 5; c < count; c += 17) {
        for (size_t p = size_t(c) * size_t(width) * size_t(height); p < size_t(c + 1) * size_t(width) * size_t(height); ++p) {
            if (bits == 8) f.block[p] = 3;
            else f.block[p / 8] &= uint8_t(~(0x80 >> (p % 8)));
        }
    }
    if (kern == Font_Defined_Space) {
        // Advances run from 0 to width + 3, so some glyphs overlap the next and some leave a gap.
        // Code 2 gets 0 for certain, as the random values may not include it.
        for (int c = 0; c < count; ++c) f.table.push_back(uint8_t(next() % uint32_t(width + 4)));
        if (count > 2) f.table[2] = 0;
    }
    if (bits == 8) {
        f.color_offset = 250;  // runs past 255 to 0
        // With i up to 9 the values stay within 0-63: entry 9 is (54, 18, 53).
        for (int i = 0; i < 10; ++i) f.palette.push_back({uint8_t(i * 6), uint8_t(63 - i * 5), uint8_t((i * 13) % 64)});
    }
    return f;
}

::testing::AssertionResult conv_same_font(Lettra& a, Lettra& b, bool all_fields) {
    const KVX_Font& x = a.font;
    const KVX_Font& y = b.font;
    if (x.character == nullptr || y.character == nullptr) return ::testing::AssertionFailure() << "an object holds no font";
    if (x.h.width != y.h.width || x.h.height != y.h.height || x.h.bits_per_pixel != y.h.bits_per_pixel ||
        x.h.character_num != y.h.character_num) {
        return ::testing::AssertionFailure() << "size " << int(y.h.width) << "x" << int(y.h.height) << "x"
                                             << int(y.h.bits_per_pixel) << " of " << y.h.character_num << ", expected "
                                             << int(x.h.width) << "x" << int(x.h.height) << "x" << int(x.h.bits_per_pixel)
                                             << " of " << x.h.character_num;
    }
    if (x.h.bits_per_pixel == 8 && x.h.clear_pixel != y.h.clear_pixel) return ::testing::AssertionFailure() << "clear pixel differs";
    if (all_fields && x.h.version != y.h.version) return ::testing::AssertionFailure() << "version differs";
    const size_t pixels = size_t(x.h.width) * x.h.height * size_t(x.h.character_num);
    for (size_t p = 0; p < pixels; ++p) {
        // Single pixels are compared instead of bytes, so unused bits at the end of a 1-bit block
        // cannot make equal fonts differ.
        const int u = x.h.bits_per_pixel == 8 ? x.character[p] : (x.character[p / 8] >> (7 - p % 8)) & 1;
        const int v = y.h.bits_per_pixel == 8 ? y.character[p] : (y.character[p / 8] >> (7 - p % 8)) & 1;
        if (u != v) {
            // Turns the running number back into a place: in a 7 x 9 font pixel 130 is glyph 130 /
            // 63 = 2 with 4 left over, so column 4 of row 0.
            const size_t per = size_t(x.h.width) * x.h.height;
            return ::testing::AssertionFailure() << "glyph " << p / per << " pixel (" << (p % per) % x.h.width << ", "
                                                 << (p % per) / x.h.width << ") is " << v << ", expected " << u;
        }
    }
    if (all_fields) {
        if (x.k.kern != y.k.kern) return ::testing::AssertionFailure() << "spacing " << int(y.k.kern) << ", expected " << int(x.k.kern);
        // The advance table is read only for this spacing kind; save() leaves the pointer null for
        // the others.
        if (x.k.kern == Font_Defined_Space) {
            for (int c = 0; c < x.h.character_num; ++c) {
                if (x.k.kern_string[c] != y.k.kern_string[c]) {
                    return ::testing::AssertionFailure() << "advance of " << c << " is " << int(y.k.kern_string[c])
                                                         << ", expected " << int(x.k.kern_string[c]);
                }
            }
        }
    }
    // The palette matters to 8-bit fonts alone. Its length is compared before the entries, so the
    // loop stays within both lists.
    if (x.h.bits_per_pixel == 8) {
        if (x.palette.color_num != y.palette.color_num || x.palette.color_offset != y.palette.color_offset) {
            return ::testing::AssertionFailure() << "palette of " << int(y.palette.color_num) << " at "
                                                 << int(y.palette.color_offset) << ", expected " << int(x.palette.color_num)
                                                 << " at " << int(x.palette.color_offset);
        }
        for (int i = 0; i < x.palette.color_num; ++i) {
            const RGB_color_typ& p = x.palette.color[i];
            const RGB_color_typ& q = y.palette.color[i];
            if (p.red != q.red || p.green != q.green || p.blue != q.blue) return ::testing::AssertionFailure() << "palette entry " << i << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}
