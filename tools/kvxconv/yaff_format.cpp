/*
 * Turns yaff text into a conv_font and back. conv_yaff_parse goes through the text line by line
 * and gathers properties, labels and '.'/'@' rows as they stand; conv_yaff_read then gives them
 * meaning, building one placed glyph for each code of each glyph, which conv_assign_codes and
 * conv_place turn into codes and cells before the spacing is settled. conv_yaff_write goes the
 * other way and writes full cells, with labels before rows and rows before glyph properties, since
 * the parser accepts no other order. Both directions also pass metrics and the code page through
 * the shared conv_options.
 */
#include "yaff_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "conv_codepage.h"
#include "conv_guides.h"

// What a yaff file may hold beyond its glyphs' pixels: each entry costs
// far more memory than its line, so these bound what a file of many short
// lines can make the reader hold (real fonts have a few dozen properties,
// a handful a glyph, and at most the 65536 glyphs of a Unicode plane, twice
// over with their variants).
constexpr size_t yaff_properties_max = 4096, yaff_glyph_properties_max = 64, yaff_glyphs_max = 200000;

// ---- The yaff text: labels, rows and properties -------------------------

namespace {

// Returns an empty string when s is all white space, as a then meets b. The casts matter because
// isspace is undefined for negative char values, which bytes from 80h up can be.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// A glyph label: 0x41, 65 or 'A'. Codes above 10FFFFh are refused.
bool parse_label(const std::string& key, int* code) {
    long value = 0;
    // Tested before the numbers, so '1' in quotes is code 49 while a bare 1 is code 1. Only ASCII
    // is taken here, as a byte from 80h up is no whole character in UTF-8.
    if (key.size() == 3 && key[0] == '\'' && key[2] == '\'' &&
        static_cast<unsigned char>(key[1]) < 0x80) {
        *code = static_cast<unsigned char>(key[1]);
        return true;
    }
    size_t i = 0;
    int base = 10;
    if (key.size() > 2 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X')) {
        base = 16;
        i = 2;
    }
    // Refuses an empty key, which would otherwise pass through the loop untouched and come out as
    // code 0.
    if (i >= key.size()) return false;
    for (; i < key.size(); ++i) {
        const char ch = key[i];
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(ch))) {
            // Folds the letter to lower case first, so F and f both give 15. For 0x41 the loop
            // makes 4, then 4 * 16 + 1 = 65.
            digit = std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10;
        } else {
            return false;
        }
        value = value * base + digit;
        // Checked after each digit, not once at the end, so value stays small enough that the next
        // multiplication cannot overflow however long the key is.
        if (value > 0x10FFFF) return false;
    }
    *code = static_cast<int>(value);
    return true;
}

// A property name is one or more letters, digits, '-', '_' or '.'. Digits may also come first, so
// the parser has to turn away malformed codes before it asks this.
bool valid_key(const std::string& key) {
    if (key.empty()) return false;
    for (char ch : key) {
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.')) {
            return false;
        }
    }
    return true;
}

// Always returns false, so that a caller can report and leave in one statement. A null error is
// allowed here, unlike in fail further down.
bool fail_at(std::string* error, int line, const std::string& what) {
    if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

// The first of several properties with the same key wins. A key present with an empty value
// returns that empty value, not the fallback.
std::string conv_yaff_font::property(const std::string& key, const std::string& fallback) const {
    for (const auto& [k, v] : properties) {
        if (k == key) return v;
    }
    return fallback;
}

// A single pass with a little state: the last glyph in the list is the current one, and multi_line
// and glyph_empty say what an indented line may mean. *out is assigned only on success, so a
// refused text leaves the caller's font as it was. A text without glyphs is accepted here;
// conv_yaff_read refuses it.
bool conv_yaff_parse(const std::string& text, conv_yaff_font* out, std::string* error) {
    conv_yaff_font font;
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    bool multi_line = false;   // the last font property awaits indented lines
    bool glyph_empty = false;  // the current glyph is "-"
    while (std::getline(in, raw)) {
        ++n;
        // getline leaves the '\r' of a CR LF line end in place.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string t = trim(raw);
        // Blank lines and comments change no state, so they may stand between a label and its rows
        // or inside a multi-line value. A '#' counts as a comment only in the first column.
        if (t.empty() || raw[0] == '#') continue;
        const bool indented = raw[0] == ' ' || raw[0] == '\t';
        // Taken afresh for each line, since adding a glyph can move the vector's storage and leave
        // an older pointer dangling.
        conv_yaff_glyph* glyph = font.glyphs.empty() ? nullptr : &font.glyphs.back();

        if (!indented) {
            multi_line = false;
            const size_t colon = t.find(':');
            if (colon == std::string::npos) return fail_at(error, n, "expected \"key: value\" or a glyph label");
            const std::string key = trim(t.substr(0, colon));
            const std::string value = trim(t.substr(colon + 1));
            int code;
            const bool is_char = key.size() > 2 && (key[0] == 'u' || key[0] == 'U') && key[1] == '+';
            // A u+ label is parsed by swapping its prefix for 0x, so it has the same digits and
            // the same upper limit as a hex code: u+0041 becomes 0x0041, which is 65.
            if (is_char ? parse_label("0x" + key.substr(2), &code) : parse_label(key, &code)) {
                if (!value.empty()) return fail_at(error, n, "a glyph label takes nothing after its colon");
                // A label opens a new glyph only when the current one already has its rows or its
                // "-". Otherwise it joins the current glyph, which is how 0x41: followed by
                // u+0041: comes to name one glyph twice.
                if (glyph == nullptr || !glyph->rows.empty() || glyph_empty) {
                    if (font.glyphs.size() >= yaff_glyphs_max) {
                        return fail_at(error, n, "more than " + std::to_string(yaff_glyphs_max) + " glyphs");
                    }
                    conv_yaff_glyph g;
                    g.line = n;
                    font.glyphs.push_back(g);
                    glyph = &font.glyphs.back();
                    glyph_empty = false;
                }
                // One more label for the same glyph.
                if (is_char) {
                    glyph->chars.push_back(static_cast<uint32_t>(code));
                } else {
                    glyph->codes.push_back(code);
                }
                continue;
            }
            // Needed because valid_key would let a bad code through: 0x110000 is over the limit,
            // yet holds only letters and digits and would be stored as a property.
            if (!key.empty() && (std::isdigit(static_cast<unsigned char>(key[0])) || key[0] == '\'')) {
                return fail_at(error, n, "not a glyph code (0x41, 65 or 'A', at most 0x10FFFF): " + key);
            }
            if (key.rfind("u+", 0) == 0 || key.rfind("U+", 0) == 0) {
                return fail_at(error, n, "not a character (u+0041, at most u+10FFFF): " + key);
            }
            if (key.size() >= 1 && key[0] == '"') {
                return fail_at(error, n, "labels other than codes and characters (0x41, 65, 'A', u+0041) are not read: " + key);
            }
            if (!valid_key(key)) return fail_at(error, n, "not a property name or a glyph label: " + key);
            // Font properties have to come before all glyphs, so multi-line values and glyph rows,
            // both indented, cannot be confused.
            if (glyph != nullptr) return fail_at(error, n, "font property after the first glyph: " + key);
            if (font.properties.size() >= yaff_properties_max) {
                return fail_at(error, n, "more than " + std::to_string(yaff_properties_max) + " font properties");
            }
            font.properties.emplace_back(key, value);
            // An empty value may continue on indented lines. If none follow, the property simply
            // stays empty.
            multi_line = value.empty();
            continue;
        }

        if (multi_line) {
            std::string& v = font.properties.back().second;
            // Lines are joined by '\n' with none at the front: "a" and then "b" give "a\nb".
            // Indentation is lost, as t is trimmed.
            v += v.empty() ? t : "\n" + t;
            continue;
        }
        if (glyph == nullptr) return fail_at(error, n, "indented line before the first glyph label");
        // Rows consist of '.', '@' or a lone "-", so a colon is enough to tell a glyph property
        // from a row.
        const size_t colon = t.find(':');
        if (colon != std::string::npos) {
            if (glyph->rows.empty() && !glyph_empty) return fail_at(error, n, "glyph property before the glyph's rows");
            const std::string key = trim(t.substr(0, colon));
            if (!valid_key(key)) return fail_at(error, n, "not a property name: " + key);
            if (glyph->properties.size() >= yaff_glyph_properties_max) {
                return fail_at(error, n, "more than " + std::to_string(yaff_glyph_properties_max) + " properties of one glyph");
            }
            glyph->properties.emplace_back(key, trim(t.substr(colon + 1)));
            continue;
        }
        // Closes the glyph's raster once its properties have begun, so its width and height are
        // final by then.
        if (!glyph->properties.empty()) return fail_at(error, n, "glyph row after the glyph's properties");
        if (t == "-") {
            if (!glyph->rows.empty() || glyph_empty) return fail_at(error, n, "\"-\" must be a glyph's only row");
            // The glyph keeps no rows, so this flag is what tells a deliberate glyph without
            // pixels from a label whose rows are absent.
            glyph_empty = true;
            continue;
        }
        if (glyph_empty) return fail_at(error, n, "\"-\" must be a glyph's only row");
        for (char ch : t) {
            if (ch != '.' && ch != '@') return fail_at(error, n, "glyph rows hold only '.' and '@'");
        }
        // The first row sets the width and the later ones must match it, which keeps the raster a
        // rectangle.
        if (!glyph->rows.empty() && static_cast<int>(t.size()) != glyph->width) {
            return fail_at(error, n, "row of " + std::to_string(t.size()) + " pixels in a glyph " +
                                      std::to_string(glyph->width) + " wide");
        }
        glyph->rows.push_back(t);
        glyph->width = static_cast<int>(t.size());
        glyph->height = static_cast<int>(glyph->rows.size());
    }
    // Covers only the last glyph: for an earlier one, a further label would have joined it and a
    // property would have been refused.
    if (!font.glyphs.empty() && font.glyphs.back().rows.empty() && !glyph_empty) {
        return fail_at(error, font.glyphs.back().line, "glyph label without rows");
    }
    // A file cut short ends inside its last glyph: when every other glyph
    // has one size and the last, with no properties of its own to place
    // it, has fewer rows or columns, it is refused rather than taken cut.
    if (font.glyphs.size() >= 3 && !glyph_empty && font.glyphs.back().properties.empty()) {
        // For example, after glyphs of 8 x 16, a last one of 8 x 10 is refused. A last glyph
        // larger than the others passes, and so does any last glyph when the others differ among
        // themselves.
        const conv_yaff_glyph& last = font.glyphs.back();
        // The size of the others, glyphs of no pixels ("-") aside.
        const auto sized = std::find_if(font.glyphs.begin(), font.glyphs.end() - 1,
                                        [](const conv_yaff_glyph& g) { return g.height > 0; });
        // When all the others are without pixels, last stands in for itself, so the comparison
        // below finds nothing smaller and the file is accepted.
        const conv_yaff_glyph& first = sized != font.glyphs.end() - 1 ? *sized : last;
        const bool same = std::all_of(font.glyphs.begin(), font.glyphs.end() - 1, [&](const conv_yaff_glyph& g) {
            return g.height == 0 || (g.width == first.width && g.height == first.height);
        });
        if (same && first.height > 0 && (last.height < first.height || last.width < first.width)) {
            return fail_at(error, last.line, "the file ends inside this glyph: " + std::to_string(last.width) + " x " +
                                                 std::to_string(last.height) + " where every other is " +
                                                 std::to_string(first.width) + " x " + std::to_string(first.height) +
                                                 " (cut short?)");
        }
    }
    *out = std::move(font);
    return true;
}

// Opened in binary, so the bytes reach the parser unchanged on each platform; the parser strips
// '\r' itself.
bool conv_yaff_read_file(const std::string& path, conv_yaff_font* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = "cannot open " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return conv_yaff_parse(text.str(), out, error);
}

// ---- Fonts from yaff and to yaff -------------------------------------------

namespace {

// Writes through error without a check, so it must not be null on the paths that use this.
bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// Base 0 takes decimal, 0x hex and, after a leading zero, octal. The whole string must be used up,
// and a number too big for long is clamped by strtol and then fails the range test unless that
// range reaches the limits of long. On failure *out is untouched, so callers can set a default
// first.
bool to_int(const std::string& s, long lo, long hi, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Unlike property(), tells a key that is absent (null) from one with an empty value. The pointer
// is good only while props is not changed.
const std::string* find(const std::vector<std::pair<std::string, std::string>>& props, const std::string& key) {
    for (const auto& [k, v] : props) {
        if (k == key) return &v;
    }
    return nullptr;
}

// The metrics in effect for one glyph: its own properties over the font's.
struct metrics {
    // In pixels: left and right are added to the raster's width to make the advance, and up is
    // where its lowest row stands relative to the baseline, negative when below.
    long left = 0, right = 0, up = 0;
};

// Overwrites only the fields whose properties are present. That is what makes inheritance work:
// the caller passes in a copy of the font's metrics and the glyph's own values replace some of
// them.
bool read_metrics(const std::vector<std::pair<std::string, std::string>>& props, metrics* m, std::string* error) {
    constexpr long limit = 10000;
    if (const std::string* v = find(props, "offset")) {
        std::istringstream in(*v);
        if (!(in >> m->left >> m->up) || m->left < -limit || m->left > limit || m->up < -limit || m->up > limit) {
            return fail(error, "offset must be two numbers");
        }
    }
    // The order decides between properties for the same field: these come after offset and so
    // override it, and tracking overrides right-bearing.
    const std::pair<const char*, long*> fields[] = {
        {"left-bearing", &m->left}, {"right-bearing", &m->right}, {"tracking", &m->right}, {"shift-up", &m->up}};
    for (const auto& [key, field] : fields) {
        const std::string* v = find(props, key);
        if (v != nullptr && !to_int(*v, -limit, limit, field)) return fail(error, std::string(key) + " must be a number");
    }
    return true;
}

}  // namespace

bool conv_yaff_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error) {
    conv_yaff_font yaff;
    if (!conv_yaff_parse(std::string(bytes.begin(), bytes.end()), &yaff, error)) return false;
    if (yaff.glyphs.empty()) return fail(error, "no glyphs");
    metrics base;
    // A font that places its glyphs by no shift-up of its own stands them
    // on its descent: the rows it names below the baseline.
    long named_descent = 0;
    // With "descent: 4" and no shift-up or offset, base.up becomes -4, so a glyph's lowest row
    // lies 4 rows below the baseline. A glyph may still give its own shift-up.
    if (find(yaff.properties, "shift-up") == nullptr && find(yaff.properties, "offset") == nullptr &&
        to_int(yaff.property("descent"), 0, 255, &named_descent)) {
        base.up = -named_descent;
    }
    if (!read_metrics(yaff.properties, &base, error)) return false;
    std::vector<placed_glyph> glyphs;
    int64_t pixels = 0;  // of every raster made so far, one for each label
    for (size_t index = 0; index < yaff.glyphs.size(); ++index) {
        const conv_yaff_glyph& y = yaff.glyphs[index];
        metrics m = base;
        if (!read_metrics(y.properties, &m, error)) return fail(error, "line " + std::to_string(y.line) + ": " + *error);
        std::vector<int> codes = y.codes;
        // The -1 makes the loop below run once for a glyph with only u+ labels, leaving
        // conv_assign_codes to find its code from chars.
        if (codes.empty()) codes.push_back(-1);  // found by its character
        for (int code : codes) {
            // Each label gets a raster of its own, so a glyph with three codes counts three times.
            // The sum is tested before the resize below, so the limit holds before the memory is
            // taken.
            pixels += int64_t(y.width) * y.height;
            if (pixels > conv_pixel_limit) return fail(error, "line " + std::to_string(y.line) + ": " + conv_pixel_limit_text);
            placed_glyph g;
            g.code = code;
            g.chars = y.chars;
            // Remembers which yaff glyph this came from, so its kvx-advance can be found again
            // after the list has been through conv_assign_codes.
            g.source = int(index);
            g.width = y.width;
            g.height = y.height;
            g.left = int(m.left);
            g.bottom = int(m.up);
            // A glyph 8 wide with left 0 and right-bearing -3 advances 5. A strongly negative
            // bearing would take the sum below zero, so it is held at 0.
            g.advance = int(m.left + y.width + m.right);
            if (g.advance < 0) g.advance = 0;
            g.bits.resize(size_t(g.width) * size_t(g.height));
            for (int row = 0; row < g.height; ++row) {
                for (int col = 0; col < g.width; ++col) g.bits[size_t(row) * size_t(g.width) + size_t(col)] = y.ink(col, row);
            }
            glyphs.push_back(std::move(g));
        }
    }
    long value;
    // Has to be set before conv_codepage_for below, which is passed it. The numbers that follow
    // are optional: one that is absent or out of range leaves its option as it was.
    options->font_page = yaff.property("kvx-codepage");
    if (to_int(yaff.property("kvx-character-num"), 0, 32767, &value)) options->font_count = int(value);
    if (to_int(yaff.property("ascent"), 0, 255, &value)) options->font_ascent = int(value);
    if (to_int(yaff.property("descent"), 0, 255, &value)) options->font_descent = int(value);
    if (to_int(yaff.property("cap-height"), 1, 255, &value)) options->cap_height = int(value);
    conv_codepage page;
    if (!conv_codepage_for(*options, options->font_page, &page, error)) return false;
    if (!conv_assign_codes(&glyphs, page, options, error)) return false;
    // conv_assign_codes works on the list in place, and it may come back empty if nothing belongs
    // to the page.
    if (glyphs.empty()) return fail(error, "no glyphs with codes of " + page.name);
    // A spacing of -1 means the file names none; the font then keeps what conv_place chose, unless
    // the full-cell case below applies.
    long spacing = -1, version = 1;
    const std::string given = yaff.property("kvx-spacing");
    if (!given.empty() && !to_int(given, 0, 4, &spacing)) return fail(error, "kvx-spacing must be 0-4");
    if (!to_int(yaff.property("kvx-version", "1"), 0, 255, &version)) return fail(error, "kvx-version must be 0-255");
    conv_font f;
    int baseline = 0;
    if (!conv_place(glyphs, -1, &f, &baseline, error)) return false;
    if (f.width < 1 || f.height < 1) return fail(error, "no glyph has pixels (a .kvx font's glyphs are 1-255 a side)");
    // The rows of the cell below the baseline: a cell 16 high with its baseline at 12 has a
    // descent of 4.
    options->cell_descent = f.height - baseline;
    f.version = int(version);
    bool full_cells = true;
    // True when each raster with pixels fills the whole cell. Such glyphs say nothing of their ink
    // width by their size, hence the special case for "proportional".
    for (const placed_glyph& g : glyphs) full_cells = full_cells && (g.bits.empty() || (g.width == f.width && g.height == f.height));
    if (spacing < 0 && full_cells && yaff.property("spacing") == "proportional") {
        spacing = Normal_Space;  // full cells whose advances follow their ink
    }
    if (spacing >= 0) {
        // The option named, and under option 4 each glyph's kvx-advance or
        // else its ink width + 1; codes without a glyph advance 0, as
        // conv_place gives them.
        f.spacing = Normal_Space;
        std::vector<int> fallback;
        // f.spacing is set to Normal_Space just for this call, so the advances are measured from
        // the ink; the option the file named replaces it right after.
        if (!conv_advances(f, &fallback, error)) return false;
        f.spacing = int(spacing);
        f.advances.clear();
        if (spacing == Font_Defined_Space) {
            for (size_t c = 0; c < fallback.size(); ++c) {
                const bool glyph = c < f.present.size() && f.present[c] != 0;
                // Advances are stored as bytes, so wider ones are held at 255.
                f.advances.push_back(glyph ? uint8_t(std::min(fallback[c], 255)) : uint8_t(0));
            }
            for (size_t index = 0; index < yaff.glyphs.size(); ++index) {
                const conv_yaff_glyph& y = yaff.glyphs[index];
                const std::string* v = find(y.properties, "kvx-advance");
                long a;
                if (v == nullptr) continue;
                if (!to_int(*v, 0, 255, &a)) return fail(error, "line " + std::to_string(y.line) + ": kvx-advance must be 0-255");
                // A yaff glyph with several codes was placed once for each, so the value goes to
                // all of them.
                for (const placed_glyph& g : glyphs) {
                    if (g.source == int(index)) f.advances[size_t(g.code)] = uint8_t(a);
                }
            }
        }
    }
    *out = std::move(f);
    return true;
}

// Writes each glyph as a full cell and puts its advance in right-bearing, so conv_yaff_read gets
// the same advance back. The kvx- properties carry what plain yaff metrics do not: the spacing
// option, version, code page and character count.
bool conv_yaff_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error) {
    if (font.bits_per_pixel != 1) return fail(error, "yaff holds 1-bit fonts only (write 8-bit fonts as .kvx or PNG)");
    if (font.width < 1 || font.height < 1) return fail(error, "yaff cannot hold glyphs with no pixels");
    if (font.count < 1) return fail(error, "yaff cannot hold a font of no glyphs");
    conv_writer_start start;
    if (!conv_writer_open(font, conv_yaff_format, options, &start, error)) return false;
    const conv_codepage& page = start.page;
    const std::vector<int>& adv = start.advances;
    const int descent = conv_writer_descent(font, *options);
    std::vector<int> codes;
    for (int c = 0; c < font.count; ++c) {
        if (conv_has_glyph(font, c, page)) codes.push_back(c);
    }
    // Guards codes[0] and codes.back() below, as a font with a count above 0 may still have no
    // glyph to write.
    if (codes.empty()) return fail(error, "yaff cannot hold a font of no glyphs");
    bool same = true;
    for (int c : codes) same = same && adv[size_t(c)] == adv[size_t(codes[0])];
    const int common = adv[size_t(codes[0])];
    std::string s;
    auto line = [&s](const std::string& l) { s += l + "\n"; };
    line("# Written by kvxconv: every glyph a full " + std::to_string(font.width) + "x" + std::to_string(font.height) +
         " cell, its advance as right-bearing.");
    if (!options->name.empty()) line("name: " + options->name);
    // In a font 8 wide, advances all 8 give character-cell, all 7 give monospace with one
    // right-bearing of -1 for the font, and mixed ones give proportional with a right-bearing for
    // each glyph.
    line(std::string("spacing: ") + (same && common == font.width ? "character-cell" : same ? "monospace" : "proportional"));
    line("cell-size: " + std::to_string(font.width) + " " + std::to_string(font.height));
    // The ascent and descent recorded from the source are written only when both are known and
    // options->descent is not set. They may differ from the cell's own split, which is why
    // shift-up is always written from descent: on reading, it takes precedence over the named
    // descent.
    const bool source_metrics = options->descent < 0 && options->font_ascent >= 0 && options->font_descent >= 0;
    line("ascent: " + std::to_string(source_metrics ? options->font_ascent : font.height - descent));
    line("descent: " + std::to_string(source_metrics ? options->font_descent : descent));
    line("shift-up: " + std::to_string(-descent));
    const kvx_guides guides = conv_guides_of(font, *options);
    // The rows from the capitals' top row to the baseline: in a cell 16 high with descent 4 and
    // capitals from row 2, this is 16 - 4 - 2 = 10.
    if (guides.capitals >= 0) line("cap-height: " + std::to_string(font.height - descent - guides.capitals));
    if (same && common != font.width) line("right-bearing: " + std::to_string(common - font.width));
    if (!page.none) line("encoding: " + page.name);
    line("kvx-spacing: " + std::to_string(font.spacing));
    line("kvx-version: " + std::to_string(font.version));
    if (!page.none) line("kvx-codepage: " + page.name);
    if (!page.none) options->named_page = page.name;
    // The reader cannot tell from the labels that codes follow the last glyph: with a count of 256
    // and a last glyph at 254, the 256 has to be written.
    if (codes.back() + 1 != font.count) line("kvx-character-num: " + std::to_string(font.count));
    char label[24];
    for (int c : codes) {
        line("");
        std::snprintf(label, sizeof label, "0x%02x:", c);
        line(label);
        // Placed directly under the code label, with no row between, so the parser adds it to the
        // same glyph. Codes without a character get the code label alone.
        if (page.char_of(c) >= 0) {
            std::snprintf(label, sizeof label, "u+%04x:", unsigned(page.char_of(c)));
            line(label);
        }
        for (int row = 0; row < font.height; ++row) {
            std::string r = "    ";
            for (int col = 0; col < font.width; ++col) r += font.ink(c, col, row) ? '@' : '.';
            line(r);
        }
        // Written after the rows because the parser refuses a glyph property before them. An
        // advance of 5 in a cell 8 wide gives -3.
        if (!same) line("    right-bearing: " + std::to_string(adv[size_t(c)] - font.width));
        if (font.spacing == Font_Defined_Space) line("    kvx-advance: " + std::to_string(adv[size_t(c)]));
    }
    out->assign(s.begin(), s.end());
    return true;
}

// Spacing and advances are declared as kept because the writer stores them in kvx-spacing and
// kvx-advance, and conv_yaff_read takes them from there.
const conv_format conv_yaff_format = {
    .name = "yaff",
    .endings = "yaff",
    .help = "  yaff  .yaff              yaff text, 1-bit fonts (read, write)\n",
    .read = conv_read_bytes<conv_yaff_read>,
    .write = conv_write_bytes<conv_yaff_write>,
    .keeps_spacing = true,
    .keeps_advances = true,
};
