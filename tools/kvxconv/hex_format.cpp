/*
 * Reads glyphs from lines of hex text. each_line hands the lines that count to a callback: the
 * recogniser stops after the first, the reader goes through all. The encoding is chosen before any
 * line is read, so a glyph it does not keep is dropped before its bitmap is unpacked. The kept
 * glyphs then get their codes and are placed in the font's cell.
 */
#include "hex_format.h"

#include "conv_codepage.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// A glyph's 16 rows are 14 above the baseline and 2 below it.
constexpr int hex_rows = 16, hex_descent = 2;

// One line, without its line break: true with `code` and `digits` (the
// bitmap's span in `line`) when it has the form CODE:BITMAP.
struct hex_line {
    // The bitmap is kept as an offset into the line, so it means something only together with the
    // line it was parsed from.
    long code = -1;
    size_t bitmap = 0, digits = 0;
};

// The digit loop may take a seventh digit, which is how a code that is too long is told from one
// of six. *out is written only when the whole line fits the form.
bool parse_line(const uint8_t* line, size_t length, hex_line* out) {
    size_t i = 0;
    long code = 0;
    while (i < length && i < 7 && conv_hex_digit(line[i]) >= 0) code = code * 16 + conv_hex_digit(line[i++]);
    if (i < 4 || i > 6 || i >= length || line[i] != ':') return false;
    const size_t start = ++i;
    while (i < length && conv_hex_digit(line[i]) >= 0) ++i;
    const size_t digits = i - start;
    while (i < length && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // The four lengths are 16 rows of 2, 4, 6 or 8 digits. Anything else after the digits, apart
    // from trailing blanks, makes the line invalid.
    if (i != length || (digits != 32 && digits != 64 && digits != 96 && digits != 128)) return false;
    *out = hex_line{code, start, digits};
    return true;
}

// Calls `each(line, length, number)` for every line that is not blank or a
// comment; stops at the first false.
template <typename Each>
bool each_line(const std::vector<uint8_t>& b, Each each) {
    // Counts every line, skipped ones too, so the number in an error is the one an editor shows.
    size_t number = 0;
    for (size_t at = 0; at < b.size();) {
        size_t end = at;
        while (end < b.size() && b[end] != '\n') ++end;
        ++number;
        size_t length = end - at;
        while (length > 0 && (b[at + length - 1] == '\r' || b[at + length - 1] == ' ')) --length;
        if (length > 0 && b[at] != '#' && !each(b.data() + at, length, number)) return false;
        // Steps over the line break. After a last line without one, this lands past the end and
        // the loop stops.
        at = end + 1;
    }
    return true;
}

}  // namespace

bool conv_hex_magic(const std::vector<uint8_t>& b) {
    bool first = false, seen = false;
    // The callback returns false to stop at the first line that counts, so each_line's own result
    // says nothing here. In a file of comments alone, `seen` stays false.
    each_line(b, [&](const uint8_t* line, size_t length, size_t) {
        hex_line l;
        first = parse_line(line, length, &l);
        seen = true;
        return false;
    });
    return seen && first;
}

bool conv_hex_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error) {
    conv_x_encoding choice;
    if (!conv_choose_x_encoding("ISO10646", "1", "", options, &choice, error)) return false;
    std::vector<placed_glyph> glyphs;
    int64_t pixels = 0;
    size_t lines = 0;
    std::string why;
    const bool read = each_line(bytes, [&](const uint8_t* line, size_t length, size_t number) {
        hex_line l;
        if (!parse_line(line, length, &l)) {
            why = "line " + std::to_string(number) + " is not CODE:BITMAP (4-6 hex digits, a colon, 32, 64, 96 or 128 hex digits)";
            return false;
        }
        // Counted before the filter, so a file whose glyphs are all outside the code page is not
        // reported as having none.
        ++lines;
        if (!choice.kept(l.code, false)) return true;
        placed_glyph g;
        // When glyphs are chosen by character the code is left at -1 and the character is recorded
        // instead, for conv_assign_codes to work from.
        g.code = choice.by_character ? -1 : int(l.code);
        if (choice.by_character) g.chars.push_back(uint32_t(l.code));
        // Each digit is 4 pixels and they are shared by 16 rows: 64 digits are 256 pixels, so 16
        // wide.
        g.width = int(l.digits / 4);
        g.height = hex_rows;
        g.bottom = -hex_descent;
        g.advance = g.width;
        // Adds up kept glyphs only, and is tested before the glyph's bits are allocated, so a long
        // file cannot grow past the limit.
        pixels += int64_t(g.width) * g.height;
        if (pixels > conv_pixel_limit) {
            why = conv_pixel_limit_text;
            return false;
        }
        g.bits.assign(size_t(g.width) * hex_rows, 0);
        const int row_digits = g.width / 4;
        for (int row = 0; row < hex_rows; ++row) {
            for (int d = 0; d < row_digits; ++d) {
                // Rows follow one another without a gap. In a glyph 16 wide, row 2 starts at digit
                // 8, and the top bit of a digit is its leftmost pixel.
                const int v = conv_hex_digit(line[l.bitmap + size_t(row * row_digits + d)]);
                for (int bit = 0; bit < 4; ++bit) g.bits[size_t(row * g.width + d * 4 + bit)] = (v >> (3 - bit)) & 1;
            }
        }
        glyphs.push_back(std::move(g));
        return true;
    });
    // Both places where the callback returns false set `why` first, so there is a reason to give.
    if (!read) return fail(error, why);
    if (lines == 0) return fail(error, "a .hex file with no glyph");
    choice.note(options);
    if (!conv_assign_codes(&glyphs, choice.page, options, error)) return false;
    if (glyphs.empty()) {
        return fail(error, choice.by_character ? "no glyphs of characters in " + choice.page.name
                                               : "no glyphs with codes 0-32766");
    }
    options->font_ascent = hex_rows - hex_descent;
    options->font_descent = hex_descent;
    int baseline = 0;
    if (!conv_place(glyphs, -1, out, &baseline, error, &options->notes)) return false;
    // The rows below the baseline in the cell as placed, which may differ from the 2 of the
    // source: a cell 16 high with its baseline at 14 gives 2.
    options->cell_descent = out->height - baseline;
    return true;
}

const conv_format conv_hex_format = {
    .name = "hex",
    .endings = "hex",
    .help = "  hex   .hex               GNU Unifont's hex glyphs (read)\n",
    .recognise = conv_hex_magic,
    .read = conv_read_bytes<conv_hex_read>,
    .refusal = "Unifont .hex files are read only (kvxconv writes BDF, which hex2bdf's users read)",
};
