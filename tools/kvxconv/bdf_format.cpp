#include "bdf_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

bool fail(std::string* error, int line, const std::string& what) {
    *error = line > 0 ? "line " + std::to_string(line) + ": " + what : what;
    return false;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// One line of the file at a time, and the words and numbers on it. Every
// step moves forward, so reading is linear in the file's size.
class bdf_lines {
public:
    explicit bdf_lines(const std::vector<uint8_t>& bytes)
        : at_(reinterpret_cast<const char*>(bytes.data())), end_(at_ + bytes.size()) {}

    // The next line, without its line break; false at the end of the file.
    bool next() {
        if (at_ == end_) return false;
        const void* nl = std::memchr(at_, '\n', size_t(end_ - at_));
        const char* stop = nl != nullptr ? static_cast<const char*>(nl) : end_;
        line_ = at_;
        line_end_ = stop;
        at_ = stop == end_ ? end_ : stop + 1;
        ++number_;
        return true;
    }
    int line_number() const { return number_; }

    // The line's next word (empty when none is left).
    std::string_view word() {
        while (line_ != line_end_ && is_space(*line_)) ++line_;
        const char* start = line_;
        while (line_ != line_end_ && !is_space(*line_)) ++line_;
        return std::string_view(start, size_t(line_ - start));
    }
    // The line's next number, an optional sign and decimal digits, within
    // +-100000; false when there is none or it is out of that range.
    bool number(long* v) {
        while (line_ != line_end_ && is_space(*line_)) ++line_;
        bool minus = false;
        if (line_ != line_end_ && (*line_ == '-' || *line_ == '+')) minus = *line_++ == '-';
        if (line_ == line_end_ || *line_ < '0' || *line_ > '9') return false;
        long n = 0;
        while (line_ != line_end_ && *line_ >= '0' && *line_ <= '9') {
            if (n <= 100000) n = n * 10 + (*line_ - '0');
            ++line_;
        }
        if (n > 100000) return false;
        *v = minus ? -n : n;
        return true;
    }
    bool numbers(int n, long* v) {
        for (int i = 0; i < n; ++i) {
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

// Codes a .kvx font can take from a BDF file: those a string can hold.
bool bdf_kept(long code) { return code >= 0 && code <= 255; }

}  // namespace

bool BDF_READ(const std::vector<uint8_t>& bytes, conv_options*, conv_font* out, std::string* error) {
    bdf_lines in(bytes);
    bool started = false, ended = false, in_props = false, in_char = false;
    long font_dwidth = -1, box_width = -1, kvx_spacing = -1, kvx_version = -1;
    std::vector<placed_glyph> glyphs;
    std::vector<bool> seen;
    int64_t pixels = 0;  // of every raster kept so far
    placed_glyph g;
    long code = -1, dwidth = -1;
    bool have_code = false, have_bbx = false, have_bitmap = false;
    while (in.next()) {
        const std::string_view key = in.word();
        if (key.empty()) continue;
        const int n = in.line_number();
        if (!started) {
            if (key != "STARTFONT") return fail(error, n, "not a BDF file (no STARTFONT)");
            started = true;
            continue;
        }
        if (key == "COMMENT") continue;
        if (in_props) {
            long v;
            if (key == "ENDPROPERTIES") in_props = false;
            if (key == "KVX_SPACING" && in.number(&v) && v >= 0 && v <= 4) kvx_spacing = v;
            if (key == "KVX_VERSION" && in.number(&v) && v >= 0 && v <= 255) kvx_version = v;
            continue;
        }
        long v[4];
        if (!in_char) {
            if (key == "STARTPROPERTIES") {
                in_props = true;
            } else if (key == "FONTBOUNDINGBOX") {
                if (!in.numbers(4, v)) return fail(error, n, "FONTBOUNDINGBOX needs four numbers");
                box_width = v[0];
            } else if (key == "DWIDTH") {
                if (!in.numbers(1, v)) return fail(error, n, "DWIDTH needs a number");
                font_dwidth = v[0];
            } else if (key == "STARTCHAR") {
                in_char = true;
                g = placed_glyph{};
                code = -1;
                dwidth = -1;
                have_code = have_bbx = have_bitmap = false;
            } else if (key == "ENDFONT") {
                ended = true;
                break;
            }
            continue;
        }
        if (key == "ENCODING") {
            if (!in.numbers(1, v)) return fail(error, n, "ENCODING needs a number");
            code = v[0];
            have_code = true;
            long alt;
            if (code < 0 && in.number(&alt)) code = alt;
        } else if (key == "DWIDTH") {
            if (!in.numbers(1, v)) return fail(error, n, "DWIDTH needs a number");
            dwidth = v[0];
        } else if (key == "BBX") {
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
            if (have_code && !bdf_kept(code)) continue;
            if (g.width > 255 || g.height > 255) {
                return fail(error, n, "a glyph raster of " + std::to_string(g.width) + "x" + std::to_string(g.height) +
                                          " pixels (a .kvx font holds 255 a side)");
            }
            pixels += int64_t(g.width) * g.height;
            if (pixels > CONV_PIXEL_LIMIT) return fail(error, n, CONV_PIXEL_LIMIT_TEXT);
            g.bits.assign(size_t(g.width) * size_t(g.height), 0);
            uint8_t* bits = g.bits.data();
            for (int row = 0; row < g.height; ++row) {
                if (!in.next()) return fail(error, in.line_number() + 1, "the file ends inside a BITMAP");
                const std::string_view digits = in.word();
                if (digits == "ENDCHAR") return fail(error, in.line_number(), "BITMAP has fewer rows than its BBX");
                if (digits.size() * 4 < size_t(g.width)) return fail(error, in.line_number(), "a BITMAP row shorter than its BBX width");
                for (char c : digits) {
                    if (hex_digit(c) < 0) return fail(error, in.line_number(), "a BITMAP row holds something other than hex digits");
                }
                for (int col = 0; col < g.width; col += 4) {
                    const int d = hex_digit(digits[size_t(col / 4)]);
                    for (int b = 0; b < 4 && col + b < g.width; ++b) *bits++ = uint8_t((d >> (3 - b)) & 1);
                }
            }
        } else if (key == "ENDCHAR") {
            in_char = false;
            if (!bdf_kept(code)) continue;
            if (!have_bbx) return fail(error, n, "glyph " + std::to_string(code) + " has no BBX");
            if (!have_bitmap || g.bits.size() != size_t(g.width) * size_t(g.height)) {
                return fail(error, n, "glyph " + std::to_string(code) + " has no BITMAP");
            }
            g.code = int(code);
            const long adv = dwidth >= 0 ? dwidth : font_dwidth >= 0 ? font_dwidth : box_width >= 0 ? box_width : g.width;
            if (adv > 255) return fail(error, n, "glyph " + std::to_string(code) + " advances " + std::to_string(adv) + " (at most 255)");
            if (adv < 0) return fail(error, n, "glyph " + std::to_string(code) + " advances to the left");
            g.advance = int(adv);
            if (seen.size() <= size_t(code)) seen.resize(size_t(code) + 1, false);
            if (seen[size_t(code)]) return fail(error, n, "encoding " + std::to_string(code) + " given twice");
            seen[size_t(code)] = true;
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
