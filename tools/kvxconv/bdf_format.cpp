/*
 * Converts between BDF text and conv_font in both directions. The reader walks the file once as a
 * small state machine (before STARTFONT, header, property block, glyph), using bdf_lines to split
 * lines into words and numbers. Glyphs that the chosen encoding keeps are collected as
 * placed_glyph rasters, then given codes by conv_assign_codes and laid into the cell by
 * conv_place. The writer first works out metrics, encodings and properties, since the header
 * quotes them, and then prints every glyph as a full cell. What BDF has no field for travels in
 * KVX_ properties, which the reader picks up again. Both sides report trouble through fail and
 * leave remarks in options->notes.
 */
#include "bdf_format.h"

#include "conv_codepage.h"
#include "conv_guides.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

namespace {

// Returns false so that a caller can set the error and leave in one statement. A line of 0 means
// the fault belongs to the file or the options as a whole, and the message then carries no line
// prefix.
bool fail(std::string* error, int line, const std::string& what) {
    *error = line > 0 ? "line " + std::to_string(line) + ": " + what : what;
    return false;
}

// '\r' counts as space, so a file with CRLF line ends yields the same words as one with LF. '\n'
// is absent because next() has already cut the text there.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// One line of the file at a time, and the words and numbers on it. Every
// step moves forward, so reading is linear in the file's size.
class bdf_lines {
public:
    // Only pointers are kept: the byte vector must outlive this object and stay unchanged, and so
    // must it for every string_view handed out by rest() and word().
    explicit bdf_lines(const std::vector<uint8_t>& bytes)
        : at_(reinterpret_cast<const char*>(bytes.data())), end_(at_ + bytes.size()) {}

    // The next line, without its line break; false at the end of the file.
    bool next() {
        // This test also covers an empty file, so memchr is never asked to search zero bytes.
        if (at_ == end_) return false;
        const void* nl = std::memchr(at_, '\n', size_t(end_ - at_));
        const char* stop = nl != nullptr ? static_cast<const char*>(nl) : end_;
        line_ = at_;
        line_end_ = stop;
        // Stepping past the break means a final '\n' leaves at_ equal to end_ and adds no empty
        // line, while a last line without a break is still returned.
        at_ = stop == end_ ? end_ : stop + 1;
        ++number_;
        return true;
    }
    int line_number() const { return number_; }
    // What is left of the line.
    std::string_view rest() const { return std::string_view(line_, size_t(line_end_ - line_)); }

    // The line's next word (empty when none is left).
    std::string_view word() {
        while (line_ != line_end_ && is_space(*line_)) ++line_;
        const char* start = line_;
        while (line_ != line_end_ && !is_space(*line_)) ++line_;
        // The view starts where the word did and line_ now stands just behind it, so word(),
        // number() and rest() can be mixed and each carries on from the last.
        return std::string_view(start, size_t(line_ - start));
    }
    // The line's next number, an optional sign and decimal digits, within
    // +-limit (100000 for sizes and offsets; encodings run to 31 bits);
    // false when there is none or it is out of that range.
    bool number(long* v, long limit = 100000) {
        while (line_ != line_end_ && is_space(*line_)) ++line_;
        bool minus = false;
        if (line_ != line_end_ && (*line_ == '-' || *line_ == '+')) minus = *line_++ == '-';
        // A sign with no digit behind it fails here, with the sign already consumed. *v is written
        // only on success, so a caller's earlier value survives a failure.
        if (line_ == line_end_ || *line_ < '0' || *line_ > '9') return false;
        long n = 0;
        while (line_ != line_end_ && *line_ >= '0' && *line_ <= '9') {
            // Once n passes the limit it stops growing, but the remaining digits are still
            // consumed. With the default limit n can reach at most 100000 * 10 + 9 = 1000009,
            // however long the digit string is, and is then refused below.
            if (n <= limit) n = n * 10 + (*line_ - '0');
            ++line_;
        }
        if (n > limit) return false;
        *v = minus ? -n : n;
        return true;
    }
    bool numbers(int n, long* v) {
        for (int i = 0; i < n; ++i) {
            // Values read before the failing one stay in v, so the array is only meaningful when
            // the whole call succeeds.
            if (!number(&v[i])) return false;
        }
        return true;
    }

private:
    const char* at_;
    const char* end_;
    const char* line_ = nullptr;
    const char* line_end_ = nullptr;
    int number_ = 0;
};

// A property's string value: the text between its quotes (or its word).
std::string quoted(std::string_view rest) {
    const size_t open = rest.find('"');
    // Without quotes the first word is the value: a rest of " ISO8859 " gives "ISO8859", without
    // the blanks around it.
    if (open == std::string_view::npos) {
        size_t a = 0;
        while (a < rest.size() && is_space(rest[a])) ++a;
        size_t b = a;
        while (b < rest.size() && !is_space(rest[b])) ++b;
        return std::string(rest.substr(a, b - a));
    }
    const size_t close = rest.find('"', open + 1);
    // A missing closing quote is tolerated: the value then runs to the end of the line.
    return std::string(rest.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

}  // namespace

// Fills *out from the glyphs kept, and returns false with *error set otherwise. options is both
// input and output: it steers which glyphs are kept and receives the font's metrics, count and
// notes. Those are stored while the file is being read, so they may have changed even when the
// call fails.
bool conv_bdf_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error) {
    bdf_lines in(bytes);
    bool started = false, ended = false, in_props = false, in_char = false, chosen = false;
    std::string registry, encoding, kvx_page;
    conv_x_encoding choice;
    bool alternative = false;
    int decided = -1;  // whether the glyph is kept, once asked: 0 or 1
    long font_dwidth = -1, box_width = -1, kvx_spacing = -1, kvx_version = -1;
    std::vector<placed_glyph> glyphs;
    std::set<long> seen;  // encodings of the glyphs kept (alternatives apart)
    int64_t pixels = 0;  // of every raster kept so far
    placed_glyph g;
    long code = -1, dwidth = -1;
    // These flags belong to the current glyph and are cleared at STARTCHAR. They are needed beside
    // the values because -1 can be written in the file, so it cannot by itself mean "absent".
    bool have_code = false, have_bbx = false, have_bitmap = false, have_dwidth = false;
    constexpr long encoding_limit = 0x7FFFFFFF;
    long lowest = encoding_limit, highest = -1;  // the encodings of the glyphs (alternatives apart)
    std::vector<int> no_advance;                 // codes whose DWIDTH is 0
    while (in.next()) {
        const std::string_view key = in.word();
        if (key.empty()) continue;
        const int n = in.line_number();
        if (!started) {
            // The first line that is not blank has to be STARTFONT; even a COMMENT ahead of it is
            // refused. The version number after it is not looked at.
            if (key != "STARTFONT") return fail(error, n, "not a BDF file (no STARTFONT)");
            started = true;
            continue;
        }
        // Tested before the state checks, so a comment may stand in the header, among the
        // properties or between the keywords of a glyph.
        if (key == "COMMENT") continue;
        // A property with a malformed or out-of-range number is ignored, not an error, so the
        // defaults stay in force. in.number comes before the range tests in each condition because
        // v has no value until it succeeds.
        if (in_props) {
            long v;
            if (key == "ENDPROPERTIES") in_props = false;
            if (key == "KVX_SPACING" && in.number(&v) && v >= 0 && v <= 4) kvx_spacing = v;
            if (key == "KVX_VERSION" && in.number(&v) && v >= 0 && v <= 255) kvx_version = v;
            if (key == "KVX_CHARACTER_NUM" && in.number(&v) && v >= 0 && v <= 32767) options->font_count = int(v);
            if (key == "FONT_ASCENT" && in.number(&v) && v >= 0 && v <= 255) options->font_ascent = int(v);
            if (key == "FONT_DESCENT" && in.number(&v) && v >= 0 && v <= 255) options->font_descent = int(v);
            if (key == "CAP_HEIGHT" && in.number(&v) && v >= 1 && v <= 255) options->cap_height = int(v);
            if (key == "CHARSET_REGISTRY") registry = quoted(in.rest());
            if (key == "CHARSET_ENCODING") encoding = quoted(in.rest());
            if (key == "KVX_CODEPAGE") kvx_page = quoted(in.rest());
            continue;
        }
        long v[4];
        if (!in_char) {
            if (key == "STARTPROPERTIES") {
                in_props = true;
            } else if (key == "FONT") {
                // -foundry-family-...-registry-encoding: the registry the
                // CHARSET_ properties name, for files that have only this.
                std::vector<std::string> fields(1);
                // The rest of the line still has the blank after FONT, which lands in field 0
                // ahead of the first '-'. A full name has 14 dashes and so splits into 15 fields,
                // with the registry in 13 and the encoding in 14: "...-ISO8859-1" gives "ISO8859"
                // and "1".
                for (char ch : in.rest()) {
                    if (ch == '-') fields.emplace_back();
                    else fields.back() += ch;
                }
                // Only an empty registry is filled from the name, and a CHARSET_REGISTRY property
                // overwrites whatever is there, so the property wins whichever comes first.
                if (fields.size() == 15 && registry.empty()) {
                    registry = fields[13];
                    encoding = fields[14];
                    while (!encoding.empty() && is_space(encoding.back())) encoding.pop_back();
                }
            } else if (key == "FONTBOUNDINGBOX") {
                if (!in.numbers(4, v)) return fail(error, n, "FONTBOUNDINGBOX needs four numbers");
                box_width = v[0];
            } else if (key == "DWIDTH") {
                if (!in.numbers(1, v)) return fail(error, n, "DWIDTH needs a number");
                font_dwidth = v[0];
            } else if (key == "STARTCHAR") {
                // The choice waits for the first STARTCHAR because it needs the registry, encoding
                // and code page from the header. It is made once, so properties that come after a
                // glyph no longer affect it.
                if (!chosen) {
                    chosen = true;
                    std::string why;
                    if (!conv_choose_x_encoding(registry, encoding, kvx_page, options, &choice, &why)) {
                        return fail(error, 0, why);
                    }
                }
                in_char = true;
                alternative = false;
                // A fresh glyph is required: the previous one may have been moved into glyphs, or
                // dropped with its fields half filled.
                g = placed_glyph{};
                code = -1;
                dwidth = -1;
                have_code = have_bbx = have_bitmap = have_dwidth = false;
                decided = -1;
            } else if (key == "ENDFONT") {
                ended = true;
                // Whatever follows ENDFONT is not read. The keyword is only recognised between
                // glyphs, so a last glyph without ENDCHAR ends up as "the file ends before
                // ENDFONT".
                break;
            }
            continue;
        }
        if (key == "ENCODING") {
            if (!in.number(&code, encoding_limit)) return fail(error, n, "ENCODING needs a number");
            have_code = true;
            long alt;
            // "ENCODING -1 200" marks a glyph outside the font's character set with its own
            // number: code becomes 200 and alternative is set. Such numbers stay out of lowest and
            // highest, which describe the proper encodings in the error messages.
            if (code < 0 && in.number(&alt, encoding_limit)) {
                code = alt;
                alternative = true;
            }
            if (!alternative) {
                lowest = std::min(lowest, code);
                highest = std::max(highest, code);
            }
        } else if (key == "DWIDTH") {
            if (!in.numbers(1, v)) return fail(error, n, "DWIDTH needs a number");
            dwidth = v[0];
            have_dwidth = true;
        } else if (key == "BBX") {
            // The bound here is wider than the 255 a .kvx font allows, because the glyph may yet
            // be dropped. The tighter limit is applied at BITMAP, once that is known.
            if (!in.numbers(4, v) || v[0] < 0 || v[1] < 0 || v[0] > 4096 || v[1] > 4096) {
                return fail(error, n, "BBX needs a width, a height (0-4096) and two offsets");
            }
            g.width = int(v[0]);
            g.height = int(v[1]);
            g.left = int(v[2]);
            g.bottom = int(v[3]);
            have_bbx = true;
        } else if (key == "BITMAP") {
            if (!have_bbx) return fail(error, n, "BITMAP before BBX");
            have_bitmap = true;
            // A glyph that is dropped keeps its rows unread: they are lines
            // of hex digits, which no keyword below is.
            if (have_code) decided = choice.kept(code, alternative) ? 1 : 0;
            // decided is still -1 when ENCODING has not been seen yet. The raster is then read in
            // full and the question is put at ENDCHAR instead.
            if (decided == 0) continue;
            if (g.width > 255 || g.height > 255) {
                return fail(error, n, "a glyph raster of " + std::to_string(g.width) + "x" + std::to_string(g.height) +
                                          " pixels (a .kvx font holds 255 a side)");
            }
            pixels += int64_t(g.width) * g.height;
            // The running total is checked before the raster is allocated, so many glyphs of
            // permitted size cannot together use unbounded memory.
            if (pixels > conv_pixel_limit) return fail(error, n, conv_pixel_limit_text);
            g.bits.assign(size_t(g.width) * size_t(g.height), 0);
            uint8_t* bits = g.bits.data();
            for (int row = 0; row < g.height; ++row) {
                if (!in.next()) return fail(error, in.line_number() + 1, "the file ends inside a BITMAP");
                const std::string_view digits = in.word();
                if (digits == "ENDCHAR") return fail(error, in.line_number(), "BITMAP has fewer rows than its BBX");
                // Only too few digits is an error. Rows are usually padded to whole bytes, so
                // extra digits are accepted and, once checked to be hex, ignored.
                if (digits.size() * 4 < size_t(g.width)) return fail(error, in.line_number(), "a BITMAP row shorter than its BBX width");
                for (char c : digits) {
                    if (conv_hex_digit(c) < 0) return fail(error, in.line_number(), "a BITMAP row holds something other than hex digits");
                }
                // Each digit holds four pixels, leftmost in its highest bit, and g.bits takes one
                // byte per pixel. For a width of 6, "A8" gives 1010 and then 10: the inner bound
                // drops the two padding bits, so bits moves on by exactly width bytes per row.
                for (int col = 0; col < g.width; col += 4) {
                    const int d = conv_hex_digit(digits[size_t(col / 4)]);
                    for (int b = 0; b < 4 && col + b < g.width; ++b) *bits++ = uint8_t((d >> (3 - b)) & 1);
                }
            }
        } else if (key == "ENDCHAR") {
            in_char = false;
            if (decided < 0) decided = choice.kept(code, alternative) ? 1 : 0;
            if (decided == 0) continue;
            if (!have_bbx) return fail(error, n, "glyph " + std::to_string(code) + " has no BBX");
            // The size is compared as well, since a second BBX after BITMAP would leave a raster
            // that no longer matches the glyph's dimensions. A glyph of no pixels passes with
            // empty bits, provided it has a BITMAP line.
            if (!have_bitmap || g.bits.size() != size_t(g.width) * size_t(g.height)) {
                return fail(error, n, "glyph " + std::to_string(code) + " has no BITMAP");
            }
            g.code = int(code);
            // When encodings are characters, the number goes into chars and code stays -1 for
            // conv_assign_codes to deal with. An alternative number is already a font code and is
            // kept as one.
            if (choice.by_character && !alternative) {
                g.code = -1;
                g.chars.push_back(uint32_t(code));
            }
            // The advance comes from the first source present: the glyph's DWIDTH, the font's
            // DWIDTH, the bounding box width, the raster's own width. With no DWIDTH anywhere and
            // "FONTBOUNDINGBOX 8 16 0 -4", each glyph advances by 8.
            const long adv = have_dwidth ? dwidth : font_dwidth != -1 ? font_dwidth : box_width >= 0 ? box_width : g.width;
            if (adv > 255) return fail(error, n, "glyph " + std::to_string(code) + " advances " + std::to_string(adv) + " (at most 255)");
            if (adv < 0) {
                return fail(error, n, "glyph " + std::to_string(code) + " advances to the left (DWIDTH " +
                                          std::to_string(adv) + "): a .kvx font's advances are 0-255");
            }
            if (adv == 0 && have_dwidth && code <= 32766) no_advance.push_back(int(code));
            g.advance = int(adv);
            // The offset lies above the last Unicode character, 0x10FFFF, so "ENCODING 65" and
            // "ENCODING -1 65" are entered as 65 and 2097217 and do not count as duplicates.
            if (!seen.insert(code + (alternative ? 0x200000 : 0)).second) {
                return fail(error, n, "encoding " + std::to_string(code) + " given twice");
            }
            glyphs.push_back(std::move(g));
        }
    }
    if (!started) return fail(error, 0, "not a BDF file (no STARTFONT)");
    if (in_char || !ended) return fail(error, 0, "the file ends before ENDFONT");
    std::string why;
    // A font without a single STARTCHAR has not made the choice yet, and the steps below read
    // choice.
    if (!chosen && !conv_choose_x_encoding(registry, encoding, kvx_page, options, &choice, &why)) return fail(error, 0, why);
    choice.note(options);
    if (!no_advance.empty()) {
        std::sort(no_advance.begin(), no_advance.end());
        options->notes.push_back("glyphs " + conv_code_list(no_advance) +
                                 " advance 0 (DWIDTH 0): kept so, each drawn over the one after it");
    }
    if (!conv_assign_codes(&glyphs, choice.page, options, &why)) return fail(error, 0, why);
    // Tested after conv_assign_codes, which is given the vector to change. The messages differ by
    // cause, so that the user learns which option would bring glyphs in.
    if (glyphs.empty()) {
        if (choice.by_character) {
            char range[64] = "";
            // The parenthesis opened here is closed by the text appended in the return below; both
            // depend on highest >= 0 and have to change together.
            if (highest >= 0) std::snprintf(range, sizeof range, " (the font's run U+%04lX-U+%04lX", lowest, highest);
            return fail(error, 0, "no glyphs of characters in " + choice.page.name + range +
                                      (highest >= 0 ? ": --unicode U+FIRST-U+LAST takes up to 256 of them)" : ""));
        }
        if (!choice.cut.empty() || (highest >= 0 && lowest <= 32766)) {
            return fail(error, 0, "no glyphs left: the font's encodings run " + std::to_string(lowest) + "-" +
                                      std::to_string(highest) + ", none of them within what --range, --first and "
                                      "--glyphs keep");
        }
        return fail(error, 0, "no glyphs with encodings 0-32766" +
                                  (highest > 32766 ? " (the font's run " + std::to_string(lowest) + "-" +
                                                         std::to_string(highest) + ": --range FIRST-LAST --first 0 "
                                                         "brings a block of them down)"
                                                   : std::string()));
    }
    int baseline = 0;
    if (!conv_place(glyphs, int(kvx_spacing), out, &baseline, &why, &options->notes)) return fail(error, 0, why);
    // The baseline is counted in rows from the top, so the rest of the cell lies below it: a
    // height of 16 with the baseline at 12 gives a descent of 4.
    options->cell_descent = out->height - baseline;
    if (kvx_version >= 0) out->version = int(kvx_version);
    return true;
}

// Writes the font as BDF text into *out, which is assigned only at the very end, so a failure
// leaves it untouched. options supplies the name, charset and metrics, and receives notes and
// named_page.
bool conv_bdf_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error) {
    if (font.bits_per_pixel != 1) return fail(error, 0, "BDF holds 1-bit fonts only (write 8-bit fonts as .kvx or PNG)");
    if (font.width < 1 || font.height < 1) return fail(error, 0, "BDF cannot hold glyphs with no pixels");
    if (font.count < 1) return fail(error, 0, "BDF cannot hold a font of no glyphs");
    conv_writer_start start;
    if (!conv_writer_open(font, conv_bdf_format, options, &start, error)) return false;
    // page and adv refer into start, which therefore has to live as long as they are used.
    const conv_codepage& page = start.page;
    const std::vector<int>& adv = start.advances;
    std::vector<int> codes;
    for (int c = 0; c < font.count; ++c) {
        // Codes without a glyph are left out of the file. codes is in ascending order, which the
        // duplicate rule and the KVX_CHARACTER_NUM test below rely on.
        if (conv_has_glyph(font, c, page)) codes.push_back(c);
    }
    if (codes.empty()) return fail(error, 0, "BDF cannot hold a font of no glyphs");
    const int descent = conv_writer_descent(font, *options);
    // The ascent and descent read from a source font are passed on only if both are known and no
    // descent was set in the options. They affect just the two properties; the glyph boxes below
    // use the cell's own descent.
    const bool source_metrics = options->descent < 0 && options->font_ascent >= 0 && options->font_descent >= 0;
    const int ascent = source_metrics ? options->font_ascent : font.height - descent;
    const int font_descent = source_metrics ? options->font_descent : descent;
    long total = 0;
    bool same = true;
    for (int c : codes) {
        total += adv[size_t(c)];
        same = same && adv[size_t(c)] == adv[size_t(codes[0])];
    }
    // AVERAGE_WIDTH is in tenths of a pixel: advances of 6, 7 and 8 give 21 * 10 / 3 = 70.
    const long average = std::lround(double(total) * 10.0 / double(codes.size()));
    // "C" needs every advance to equal the cell width; equal advances of another size give "M",
    // and differing ones "P".
    const char* spacing = same && adv[size_t(codes[0])] == font.width ? "C" : same ? "M" : "P";
    // The encodings: each code's character (ISO10646-1), or the codes
    // themselves under the code page's registry or the one --charset names.
    // A code with no character there is written unencoded (-1) with the
    // code as its alternative, which this tool reads back.
    std::string registry = "ISO10646", encoding = "1";
    bool unicode = !page.none;
    const std::string charset = options->charset;
    if (charset == "codepage" && !page.none) {
        const std::string r = conv_codepage_registry(page.name);
        const size_t dash = r.rfind('-');
        registry = r.substr(0, dash);
        encoding = r.substr(dash + 1);
        unicode = false;
    } else if (!charset.empty() && charset != "unicode" && charset != "codepage") {
        const size_t dash = charset.rfind('-');
        // Both halves must be non-empty, so "ISO8859", "-1" and "ISO8859-" are all refused. The
        // split is at the last dash, which lets the registry contain dashes itself.
        if (dash == std::string::npos || dash == 0 || dash + 1 == charset.size()) {
            return fail(error, 0, "--charset takes REGISTRY-ENCODING (such as ISO8859-1), unicode or codepage");
        }
        registry = charset.substr(0, dash);
        encoding = charset.substr(dash + 1);
        unicode = false;
    }
    const bool code_page_registry = !unicode && charset == "codepage";
    std::vector<long> encodings(size_t(font.count), -1);
    std::vector<int> unencoded;
    std::map<long, int> used;
    for (int c : codes) {
        long e = unicode ? page.char_of(c) : (code_page_registry && c > 255 ? -1 : c);
        // If two codes draw the same character, the lower one keeps it and the later is written
        // unencoded. Otherwise the file would hold one encoding twice, which conv_bdf_read
        // rejects.
        if (e >= 0 && !used.emplace(e, c).second) e = -1;
        encodings[size_t(c)] = e;
        if (e < 0) unencoded.push_back(c);
    }
    if (unicode || code_page_registry) options->named_page = page.name;
    if (!unencoded.empty()) {
        options->notes.push_back("codes " + conv_code_list(unencoded) + " have no character in " +
                                 (unicode ? page.name : registry + "-" + encoding) +
                                 ": written unencoded (ENCODING -1 and the code)");
    }
    const std::string family = options->name.empty() ? "kvx" : options->name;
    for (char c : family) {
        // A '-' would add a field to the FONT name, a quote would end the FAMILY_NAME string
        // early, and a line break would split the line.
        if (c == '-' || c == '"' || c < ' ') return fail(error, 0, "a font name may not hold '-', '\"' or control characters");
    }
    std::vector<std::string> props = {
        "FOUNDRY \"kvxconv\"", "FAMILY_NAME \"" + family + "\"", "WEIGHT_NAME \"Medium\"", "SLANT \"R\"",
        "SETWIDTH_NAME \"Normal\"", "ADD_STYLE_NAME \"\"", "PIXEL_SIZE " + std::to_string(font.height),
        "POINT_SIZE " + std::to_string(font.height * 10), "RESOLUTION_X 75", "RESOLUTION_Y 75",
        std::string("SPACING \"") + spacing + "\"", "AVERAGE_WIDTH " + std::to_string(average),
        "CHARSET_REGISTRY \"" + registry + "\"", "CHARSET_ENCODING \"" + encoding + "\"",
        "FONT_ASCENT " + std::to_string(ascent), "FONT_DESCENT " + std::to_string(font_descent)};
    const kvx_guides guides = conv_guides_of(font, *options);
    // capitals is a row counted from the top, and a negative value means there is none. With a
    // height of 16, a descent of 4 and capitals starting at row 2, the cap height is 16 - 4 - 2 =
    // 10.
    if (guides.capitals >= 0) props.push_back("CAP_HEIGHT " + std::to_string(font.height - descent - guides.capitals));
    if (conv_has_glyph(font, ' ', page) && encodings[' '] >= 0) props.push_back("DEFAULT_CHAR " + std::to_string(encodings[' ']));
    props.push_back("KVX_SPACING " + std::to_string(font.spacing));
    props.push_back("KVX_VERSION " + std::to_string(font.version));
    if (!page.none) props.push_back("KVX_CODEPAGE \"" + page.name + "\"");
    // Blank codes at the end would be lost, as only drawn glyphs are written. If the last glyph is
    // 126 in a font of 256 codes, this records the 256.
    if (codes.back() + 1 != font.count) props.push_back("KVX_CHARACTER_NUM " + std::to_string(font.count));

    std::string s;
    auto line = [&s](const std::string& l) { s += l + "\n"; };
    const std::string h = std::to_string(font.height);
    line("STARTFONT 2.1");
    line("FONT -kvxconv-" + family + "-Medium-R-Normal--" + h + "-" + std::to_string(font.height * 10) + "-75-75-" +
         spacing + "-" + std::to_string(average) + "-" + registry + "-" + encoding);
    line("SIZE " + h + " 75 75");
    line("FONTBOUNDINGBOX " + std::to_string(font.width) + " " + h + " 0 " + std::to_string(-descent));
    // The count is taken from props, so every property has to be added before this point.
    line("STARTPROPERTIES " + std::to_string(props.size()));
    for (const std::string& p : props) line(p);
    line("ENDPROPERTIES");
    line("CHARS " + std::to_string(codes.size()));
    const int row_bytes = (font.width + 7) / 8;
    char buf[16];
    for (int c : codes) {
        std::snprintf(buf, sizeof buf, "%04X", c);
        line(std::string("STARTCHAR C") + buf);
        const long e = encodings[size_t(c)];
        line(e >= 0 ? "ENCODING " + std::to_string(e) : "ENCODING -1 " + std::to_string(c));
        // SWIDTH is in thousandths of the font's size: an advance of 8 at a height of 16 gives
        // 500.
        line("SWIDTH " + std::to_string(std::lround(adv[size_t(c)] * 1000.0 / font.height)) + " 0");
        line("DWIDTH " + std::to_string(adv[size_t(c)]) + " 0");
        // Each glyph is written as the whole cell, blank margins included, so its position in the
        // cell survives without a box of its own.
        line("BBX " + std::to_string(font.width) + " " + h + " 0 " + std::to_string(-descent));
        line("BITMAP");
        for (int row = 0; row < font.height; ++row) {
            std::string hex;
            for (int b = 0; b < row_bytes; ++b) {
                int v = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int col = b * 8 + bit;
                    // Columns past the width stay 0 as padding. For a width of 6 with ink in
                    // columns 0 and 5, the byte is 0x80 | 0x04 = 0x84, printed as "84".
                    if (col < font.width && font.ink(c, col, row)) v |= 0x80 >> bit;
                }
                std::snprintf(buf, sizeof buf, "%02X", v);
                hex += buf;
            }
            line(hex);
        }
        line("ENDCHAR");
    }
    line("ENDFONT");
    out->assign(s.begin(), s.end());
    return true;
}

// Ties the two functions above into the converter's format interface through the byte-buffer
// adapters. conv_bdf_write also passes this object to conv_writer_open, so its declaration has to
// precede that function.
const conv_format conv_bdf_format = {
    .name = "bdf",
    .endings = "bdf",
    .help = "  bdf   .bdf               BDF 2.1, 1-bit fonts (read, write)\n",
    .read = conv_read_bytes<conv_bdf_read>,
    .write = conv_write_bytes<conv_bdf_write>,
    .keeps_advances = true,
};
