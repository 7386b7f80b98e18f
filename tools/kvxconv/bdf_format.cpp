#include "bdf_format.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

bool fail(std::string* error, int line, const std::string& what) {
    *error = line > 0 ? "line " + std::to_string(line) + ": " + what : what;
    return false;
}

bool read_ints(std::istringstream& in, int n, long* v) {
    for (int i = 0; i < n; ++i) {
        if (!(in >> v[i])) return false;
        if (v[i] < -100000 || v[i] > 100000) return false;
    }
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool BDF_READ(const std::vector<uint8_t>& bytes, conv_options*, conv_font* out, std::string* error) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string raw;
    int n = 0;
    bool started = false, ended = false, in_props = false, in_char = false;
    long font_dwidth = -1, box_width = -1, kvx_spacing = -1, kvx_version = -1;
    std::vector<placed_glyph> glyphs;
    placed_glyph g;
    long code = -1, dwidth = -1;
    bool have_bbx = false;
    while (std::getline(in, raw)) {
        ++n;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream line(raw);
        std::string key;
        if (!(line >> key)) continue;
        if (!started) {
            if (key != "STARTFONT") return fail(error, n, "not a BDF file (no STARTFONT)");
            started = true;
            continue;
        }
        if (key == "COMMENT") continue;
        if (in_props) {
            long v;
            if (key == "ENDPROPERTIES") in_props = false;
            if (key == "KVX_SPACING" && (line >> v) && v >= 0 && v <= 4) kvx_spacing = v;
            if (key == "KVX_VERSION" && (line >> v) && v >= 0 && v <= 255) kvx_version = v;
            continue;
        }
        if (!in_char) {
            long v[4];
            if (key == "STARTPROPERTIES") {
                in_props = true;
            } else if (key == "FONTBOUNDINGBOX") {
                if (!read_ints(line, 4, v)) return fail(error, n, "FONTBOUNDINGBOX needs four numbers");
                box_width = v[0];
            } else if (key == "DWIDTH") {
                if (!read_ints(line, 1, v)) return fail(error, n, "DWIDTH needs a number");
                font_dwidth = v[0];
            } else if (key == "STARTCHAR") {
                in_char = true;
                g = placed_glyph{};
                code = -1;
                dwidth = -1;
                have_bbx = false;
            } else if (key == "ENDFONT") {
                ended = true;
                break;
            }
            continue;
        }
        long v[4];
        if (key == "ENCODING") {
            if (!read_ints(line, 1, v)) return fail(error, n, "ENCODING needs a number");
            code = v[0];
            long alt;
            if (code < 0 && (line >> alt)) code = alt;
        } else if (key == "DWIDTH") {
            if (!read_ints(line, 1, v)) return fail(error, n, "DWIDTH needs a number");
            dwidth = v[0];
        } else if (key == "BBX") {
            if (!read_ints(line, 4, v) || v[0] < 0 || v[1] < 0 || v[0] > 4096 || v[1] > 4096) {
                return fail(error, n, "BBX needs a width, a height (0-4096) and two offsets");
            }
            g.width = int(v[0]);
            g.height = int(v[1]);
            g.left = int(v[2]);
            g.bottom = int(v[3]);
            have_bbx = true;
        } else if (key == "BITMAP") {
            if (!have_bbx) return fail(error, n, "BITMAP before BBX");
            g.bits.assign(size_t(g.width) * size_t(g.height), 0);
            for (int row = 0; row < g.height; ++row) {
                std::string hex;
                if (!std::getline(in, hex)) return fail(error, n, "the file ends inside a BITMAP");
                ++n;
                if (!hex.empty() && hex.back() == '\r') hex.pop_back();
                std::string digits;
                std::istringstream(hex) >> digits;
                if (digits == "ENDCHAR") return fail(error, n, "BITMAP has fewer rows than its BBX");
                if (int(digits.size()) * 4 < g.width) return fail(error, n, "a BITMAP row shorter than its BBX width");
                for (int col = 0; col < g.width; ++col) {
                    const int d = hex_digit(digits[size_t(col / 4)]);
                    if (d < 0) return fail(error, n, "a BITMAP row holds something other than hex digits");
                    if ((d >> (3 - col % 4)) & 1) g.bits[size_t(row) * size_t(g.width) + size_t(col)] = 1;
                }
                for (char c : digits) {
                    if (hex_digit(c) < 0) return fail(error, n, "a BITMAP row holds something other than hex digits");
                }
            }
        } else if (key == "ENDCHAR") {
            in_char = false;
            if (code < 0 || code > 255) continue;  // beyond the codes a string can hold
            if (!have_bbx) return fail(error, n, "glyph " + std::to_string(code) + " has no BBX");
            if (g.bits.size() != size_t(g.width) * size_t(g.height)) {
                return fail(error, n, "glyph " + std::to_string(code) + " has no BITMAP");
            }
            g.code = int(code);
            const long adv = dwidth >= 0 ? dwidth : font_dwidth >= 0 ? font_dwidth : box_width >= 0 ? box_width : g.width;
            if (adv > 255) return fail(error, n, "glyph " + std::to_string(code) + " advances " + std::to_string(adv) + " (at most 255)");
            if (adv < 0) return fail(error, n, "glyph " + std::to_string(code) + " advances to the left");
            g.advance = int(adv);
            for (const placed_glyph& other : glyphs) {
                if (other.code == g.code) return fail(error, n, "encoding " + std::to_string(code) + " given twice");
            }
            glyphs.push_back(std::move(g));
        }
    }
    if (!started) return fail(error, 0, "not a BDF file (no STARTFONT)");
    if (in_char || !ended) return fail(error, 0, "the file ends before ENDFONT");
    if (glyphs.empty()) return fail(error, 0, "no glyphs with encodings 0-255");
    std::string why;
    if (!CONV_PLACE(glyphs, int(kvx_spacing), out, nullptr, &why)) return fail(error, 0, why);
    if (kvx_version >= 0) out->version = int(kvx_version);
    return true;
}

bool BDF_WRITE(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error) {
    if (font.bits_per_pixel != 1) return fail(error, 0, "BDF holds 1-bit fonts only (write 8-bit fonts as .kvx or PNG)");
    if (font.width < 1 || font.height < 1) return fail(error, 0, "BDF cannot hold glyphs with no pixels");
    if (font.count < 1) return fail(error, 0, "BDF cannot hold a font of no glyphs");
    std::vector<int> adv;
    if (!CONV_ADVANCES(font, &adv, error)) return false;
    const int descent = CONV_DESCENT(font, options->descent);
    const int ascent = font.height - descent;
    long total = 0;
    bool same = true;
    for (int a : adv) {
        total += a;
        same = same && a == adv[0];
    }
    const long average = std::lround(double(total) * 10.0 / double(adv.size()));
    const char* spacing = same && adv[0] == font.width ? "C" : same ? "M" : "P";
    std::string registry = "ISO10646", encoding = "1";
    if (!options->charset.empty()) {
        const size_t dash = options->charset.rfind('-');
        if (dash == std::string::npos || dash == 0 || dash + 1 == options->charset.size()) {
            return fail(error, 0, "--charset takes REGISTRY-ENCODING, such as ISO8859-1");
        }
        registry = options->charset.substr(0, dash);
        encoding = options->charset.substr(dash + 1);
    }
    const std::string family = options->name.empty() ? "kvx" : options->name;
    for (char c : family) {
        if (c == '-' || c == '"' || c < ' ') return fail(error, 0, "a font name may not hold '-', '\"' or control characters");
    }
    std::string s;
    auto line = [&s](const std::string& l) { s += l + "\n"; };
    const std::string h = std::to_string(font.height);
    line("STARTFONT 2.1");
    line("FONT -kvxconv-" + family + "-Medium-R-Normal--" + h + "-" + std::to_string(font.height * 10) + "-75-75-" +
         spacing + "-" + std::to_string(average) + "-" + registry + "-" + encoding);
    line("SIZE " + h + " 75 75");
    line("FONTBOUNDINGBOX " + std::to_string(font.width) + " " + h + " 0 " + std::to_string(-descent));
    line("STARTPROPERTIES 19");
    line("FOUNDRY \"kvxconv\"");
    line("FAMILY_NAME \"" + family + "\"");
    line("WEIGHT_NAME \"Medium\"");
    line("SLANT \"R\"");
    line("SETWIDTH_NAME \"Normal\"");
    line("ADD_STYLE_NAME \"\"");
    line("PIXEL_SIZE " + h);
    line("POINT_SIZE " + std::to_string(font.height * 10));
    line("RESOLUTION_X 75");
    line("RESOLUTION_Y 75");
    line(std::string("SPACING \"") + spacing + "\"");
    line("AVERAGE_WIDTH " + std::to_string(average));
    line("CHARSET_REGISTRY \"" + registry + "\"");
    line("CHARSET_ENCODING \"" + encoding + "\"");
    line("FONT_ASCENT " + std::to_string(ascent));
    line("FONT_DESCENT " + std::to_string(descent));
    line("DEFAULT_CHAR " + std::to_string(font.count > 32 ? 32 : 0));
    line("KVX_SPACING " + std::to_string(font.spacing));
    line("KVX_VERSION " + std::to_string(font.version));
    line("ENDPROPERTIES");
    line("CHARS " + std::to_string(font.count));
    const int row_bytes = (font.width + 7) / 8;
    char buf[16];
    for (int c = 0; c < font.count; ++c) {
        std::snprintf(buf, sizeof buf, "%04X", c);
        line(std::string("STARTCHAR C") + buf);
        line("ENCODING " + std::to_string(c));
        line("SWIDTH " + std::to_string(std::lround(adv[size_t(c)] * 1000.0 / font.height)) + " 0");
        line("DWIDTH " + std::to_string(adv[size_t(c)]) + " 0");
        line("BBX " + std::to_string(font.width) + " " + h + " 0 " + std::to_string(-descent));
        line("BITMAP");
        for (int row = 0; row < font.height; ++row) {
            std::string hex;
            for (int b = 0; b < row_bytes; ++b) {
                int v = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int col = b * 8 + bit;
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
