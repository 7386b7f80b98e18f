/*
 * Turns yaff text into a yaff_font in one pass over its lines. An unindented line is a glyph label
 * or a font property, and an indented one belongs to whatever came before it: an open font
 * property or the latest glyph. The font is built in a local object and moved to the caller's only
 * at the end, so a failed parse leaves *out as it was. Reading from a file loads it whole and
 * hands the text to the same parser.
 */
#include "yaff_reader.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// A glyph label: 0x41, 65 or 'A'. Codes above 10FFFFh are refused.
bool parse_label(const std::string& key, int* code) {
    long value = 0;
    // Tested before the digits, so '7' in quotes gives 55, the character's code, while a bare 7
    // gives 7.
    if (key.size() == 3 && key[0] == '\'' && key[2] == '\'' &&
        static_cast<unsigned char>(key[1]) < 0x80) {
        *code = static_cast<unsigned char>(key[1]);
        return true;
    }
    size_t i = 0;
    int base = 10;
    // A lone "0x" is too short for this branch; it is read as decimal and refused at the x.
    if (key.size() > 2 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X')) {
        base = 16;
        i = 2;
    }
    if (i >= key.size()) return false;
    for (; i < key.size(); ++i) {
        const char ch = key[i];
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(ch))) {
            digit = std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10;
        } else {
            return false;
        }
        value = value * base + digit;
        // Checked after every digit, so value never passes 0x10FFFF * 16 + 15 and a long run of
        // digits cannot overflow it.
        if (value > 0x10FFFF) return false;
    }
    *code = static_cast<int>(value);
    return true;
}

bool valid_key(const std::string& key) {
    if (key.empty()) return false;
    for (char ch : key) {
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.')) {
            return false;
        }
    }
    return true;
}

// Returns false in every case so that callers can report and leave in one statement; error may be
// null.
bool fail(std::string* error, int line, const std::string& what) {
    if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

// When a key is given twice the first one counts. A property that is there with an empty value
// returns that empty value, not the fallback.
std::string yaff_font::property(const std::string& key, const std::string& fallback) const {
    for (const auto& [k, v] : properties) {
        if (k == key) return v;
    }
    return fallback;
}

bool yaff_parse(const std::string& text, yaff_font* out, std::string* error) {
    yaff_font font;
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    bool multi_line = false;   // the last font property awaits indented lines
    bool glyph_empty = false;  // the current glyph is "-"
    while (std::getline(in, raw)) {
        ++n;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string t = trim(raw);
        // Only a '#' in the very first column starts a comment; an indented one is read as
        // content. The test for an empty line comes first so that raw[0] exists here and below.
        if (t.empty() || raw[0] == '#') continue;
        const bool indented = raw[0] == ' ' || raw[0] == '\t';
        // Taken anew for each line, because push_back on glyphs may move the elements and leave an
        // older pointer dangling.
        yaff_glyph* glyph = font.glyphs.empty() ? nullptr : &font.glyphs.back();

        if (!indented) {
            multi_line = false;
            const size_t colon = t.find(':');
            if (colon == std::string::npos) return fail(error, n, "expected \"key: value\" or a glyph label");
            const std::string key = trim(t.substr(0, colon));
            const std::string value = trim(t.substr(colon + 1));
            int code;
            const bool is_char = key.size() > 2 && (key[0] == 'u' || key[0] == 'U') && key[1] == '+';
            // A character label goes through the same hex reader: u+0041 becomes 0x0041 and gives
            // 65.
            if (is_char ? parse_label("0x" + key.substr(2), &code) : parse_label(key, &code)) {
                if (!value.empty()) return fail(error, n, "a glyph label takes nothing after its colon");
                // A label opens a new glyph only once the current one has rows or is "-". Thus
                // "0x41:" followed by "u+0041:" makes one glyph with code 65 and character 0x41.
                if (glyph == nullptr || !glyph->rows.empty() || glyph_empty) {
                    yaff_glyph g;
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
            // Without this test a mistyped code such as 0x4G, being only letters and digits, would
            // pass valid_key and be stored as a font property.
            if (!key.empty() && (std::isdigit(static_cast<unsigned char>(key[0])) || key[0] == '\'')) {
                return fail(error, n, "not a glyph code (0x41, 65 or 'A', at most 0x10FFFF): " + key);
            }
            if (key.rfind("u+", 0) == 0 || key.rfind("U+", 0) == 0) {
                return fail(error, n, "not a character (u+0041, at most u+10FFFF): " + key);
            }
            if (key.size() >= 1 && key[0] == '"') {
                return fail(error, n, "labels other than codes and characters (0x41, 65, 'A', u+0041) are not read: " + key);
            }
            if (!valid_key(key)) return fail(error, n, "not a property name or a glyph label: " + key);
            if (glyph != nullptr) return fail(error, n, "font property after the first glyph: " + key);
            font.properties.emplace_back(key, value);
            multi_line = value.empty();
            continue;
        }

        // While a value is open, indented lines are text whatever they hold, colons included. They
        // are joined by line breaks, and skipped blank lines do not close the value.
        if (multi_line) {
            std::string& v = font.properties.back().second;
            v += v.empty() ? t : "\n" + t;
            continue;
        }
        if (glyph == nullptr) return fail(error, n, "indented line before the first glyph label");
        const size_t colon = t.find(':');
        // A colon is enough to tell a property from a row, since rows hold only '.' and '@'.
        if (colon != std::string::npos) {
            if (glyph->rows.empty() && !glyph_empty) return fail(error, n, "glyph property before the glyph's rows");
            const std::string key = trim(t.substr(0, colon));
            if (!valid_key(key)) return fail(error, n, "not a property name: " + key);
            glyph->properties.emplace_back(key, trim(t.substr(colon + 1)));
            continue;
        }
        if (!glyph->properties.empty()) return fail(error, n, "glyph row after the glyph's properties");
        if (t == "-") {
            if (!glyph->rows.empty() || glyph_empty) return fail(error, n, "\"-\" must be a glyph's only row");
            glyph_empty = true;
            continue;
        }
        if (glyph_empty) return fail(error, n, "\"-\" must be a glyph's only row");
        for (char ch : t) {
            if (ch != '.' && ch != '@') return fail(error, n, "glyph rows hold only '.' and '@'");
        }
        // The first row sets the width and later ones must match it, so the test has to come
        // before width is overwritten below.
        if (!glyph->rows.empty() && static_cast<int>(t.size()) != glyph->width) {
            return fail(error, n, "row of " + std::to_string(t.size()) + " pixels in a glyph " +
                                      std::to_string(glyph->width) + " wide");
        }
        glyph->rows.push_back(t);
        glyph->width = static_cast<int>(t.size());
        glyph->height = static_cast<int>(glyph->rows.size());
    }
    // Only the last glyph can end up without rows: an earlier label without any is joined by the
    // next label instead.
    if (!font.glyphs.empty() && font.glyphs.back().rows.empty() && !glyph_empty) {
        return fail(error, font.glyphs.back().line, "glyph label without rows");
    }
    *out = std::move(font);
    return true;
}

// An empty file is no error here: it gives a font without glyphs, which the caller has to check
// for.
bool yaff_read_file(const std::string& path, yaff_font* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = "cannot open " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return yaff_parse(text.str(), out, error);
}
