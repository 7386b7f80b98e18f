/*
 * Converts between PC Screen Font bytes and the program's conv_font. Reading checks the header and
 * the glyph data's length before it touches a pixel, then goes one of two ways: with a usable
 * Unicode table, glyphs are moved to the codes that a code page gives their characters; otherwise
 * glyph n simply becomes code n. Writing makes the same choice in reverse and produces version 2
 * only. Both directions build their result in a local object and move it to the output last, so a
 * failure leaves the output as it was, though notes may already have been added to the options.
 */
#include "psf_format.h"

#include "conv_codepage.h"
#include "conv_psf_table.h"

namespace {

// Little-endian whatever the host's byte order. It checks no bounds: the caller must know that at
// + 4 bytes exist, as the 32-byte test on the PSF2 header ensures.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void put32(std::vector<uint8_t>* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}

// Returns false so that a caller can set the message and leave in one statement.
bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// Appends one character as 1 to 4 bytes of UTF-8: U+2588 becomes E2 96 88. No Unicode character
// yields a byte FF, which leaves that value free to end a glyph's entry in the table.
void put_utf8(std::vector<uint8_t>* b, uint32_t ch) {
    if (ch < 0x80) {
        b->push_back(uint8_t(ch));
    } else if (ch < 0x800) {
        b->push_back(uint8_t(0xC0 | ch >> 6));
        b->push_back(uint8_t(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        b->push_back(uint8_t(0xE0 | ch >> 12));
        b->push_back(uint8_t(0x80 | ((ch >> 6) & 0x3F)));
        b->push_back(uint8_t(0x80 | (ch & 0x3F)));
    } else {
        b->push_back(uint8_t(0xF0 | ch >> 18));
        b->push_back(uint8_t(0x80 | ((ch >> 12) & 0x3F)));
        b->push_back(uint8_t(0x80 | ((ch >> 6) & 0x3F)));
        b->push_back(uint8_t(0x80 | (ch & 0x3F)));
    }
}

}  // namespace

bool conv_psf_read(const std::vector<uint8_t>& b, conv_options* options, conv_font* out, std::string* error) {
    // 64 bits wide because PSF2 fields are 32-bit values from the file: the products and sums
    // below could wrap in 32 bits and pass the size checks wrongly.
    uint64_t count, charsize, height, width, start;
    bool table = false, psf1 = false;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        psf1 = true;
        table = (b[2] & 2) != 0;
        count = (b[2] & 1) ? 512 : 256;
        // PSF1 glyphs are 8 pixels wide, one byte a row, so the one byte gives both the height and
        // the bytes per glyph.
        charsize = height = b[3];
        width = 8;
        start = 4;
    } else if (b.size() >= 32 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86) {
        if (le32(b, 4) != 0) return fail(error, "PSF2 version " + std::to_string(le32(b, 4)) + " is not known");
        // The glyphs begin where the header says it ends, so a header longer than 32 bytes is
        // accepted and its extra part skipped.
        start = le32(b, 8);
        count = le32(b, 16);
        charsize = le32(b, 20);
        height = le32(b, 24);
        width = le32(b, 28);
        if (start < 32) return fail(error, "PSF2 header size below 32");
        table = (le32(b, 12) & 1) != 0;
        // Rows are padded to whole bytes: 12x24 needs 2 * 24 = 48. The pixel loops step by row
        // bytes and rely on this to stay inside one glyph.
        if (charsize != height * ((width + 7) / 8)) return fail(error, "PSF2 glyph size does not match its width and height");
    } else {
        return fail(error, "not a PSF file (no PSF1 or PSF2 magic number)");
    }
    if (width < 1 || height < 1 || width > 255 || height > 255) {
        return fail(error, "PSF glyphs of " + std::to_string(width) + "x" + std::to_string(height) +
                               " (a .kvx font holds 1-255 a side)");
    }
    if (count > 32767) return fail(error, "PSF font of " + std::to_string(count) + " glyphs (a .kvx font holds at most 32767)");
    // Every pixel read below depends on this check. Bytes after the glyphs are allowed, since the
    // Unicode table lies there.
    if (start + count * charsize > b.size()) return fail(error, "PSF file shorter than its glyphs");
    if (!conv_pixels_fit(int64_t(width), int64_t(height), int64_t(count), error)) return false;
    conv_codepage page;
    if (table && !conv_codepage_for(*options, "", &page, error)) return false;
    if (table && page.none) {
        options->notes.push_back("the PSF's Unicode table is not used (--codepage none): glyph n is code n");
        table = false;
    }
    std::vector<std::vector<uint32_t>> chars;
    if (table) {
        // The table starts directly after the last glyph; chars receives a list of characters for
        // each glyph, indexed by its position in the file.
        if (!conv_psf_table_at(b, size_t(start + count * charsize), psf1, count, &chars, error)) return false;
        // A table that names no character is no table.
        bool any = false;
        for (const auto& list : chars) any = any || !list.empty();
        table = any;
    }
    if (table) {
        // A Unicode font: each code of the code page takes the glyph of its character.
        std::vector<placed_glyph> glyphs;
        const uint64_t row_bytes = (width + 7) / 8;
        size_t unnamed = 0;
        for (uint64_t c = 0; c < count; ++c) {
            placed_glyph g;
            // -1 marks a code not yet decided; conv_assign_codes settles it later from the
            // characters, unless the picture rule below fixes it first.
            g.code = -1;
            g.width = int(width);
            g.height = int(height);
            g.advance = int(width);
            g.chars = std::move(chars[size_t(c)]);
            g.bits.assign(size_t(width * height), 0);
            bool ink = false;
            for (uint64_t row = 0; row < height; ++row) {
                const size_t at = size_t(start + c * charsize + row * row_bytes);
                for (uint64_t col = 0; col < width; ++col) {
                    // The leftmost pixel is the highest bit: column 10 is in the row's second
                    // byte, shifted down by 5.
                    g.bits[size_t(row * width + col)] = (b[at + col / 8] >> (7 - col % 8)) & 1;
                    ink = ink || g.bits[size_t(row * width + col)] != 0;
                }
            }
            // A VGA font draws pictures at the codes a code page gives to
            // control characters (smileys, arrows at 1-31 in CP437): a glyph
            // with ink at such a place whose characters (if the table names
            // any) the code page has no code for stays at its place.
            const int32_t own = page.char_of(int(c));
            if (c < 256 && own >= 0 && (own < 0x20 || own == 0x7F) && ink) {
                bool elsewhere = false;
                for (uint32_t ch : g.chars) elsewhere = elsewhere || page.code_of(ch) >= 0;
                if (!elsewhere) g.code = int(c);
            }
            if (g.code < 0 && g.chars.empty()) {
                unnamed += ink ? 1 : 0;  // blank glyphs without a character are padding
                continue;
            }
            glyphs.push_back(std::move(g));
        }
        if (unnamed > 0) {
            options->notes.push_back(std::to_string(unnamed) + " glyphs with ink but without a character in the PSF's Unicode table dropped");
        }
        // At least one glyph is in the list here, because the table names some character. An empty
        // list afterwards therefore means that none found a code in this page.
        if (!conv_assign_codes(&glyphs, page, options, error)) return false;
        if (glyphs.empty()) return fail(error, "no glyph of the PSF draws a character of " + page.name);
        conv_font f;
        if (!conv_place(glyphs, Mono_Script, &f, nullptr, error)) return false;
        *out = std::move(f);
        return true;
    }
    // Without a table the position is the code. Only ink is stored, so the loop relies on reset
    // leaving the pixels at 0.
    conv_font f;
    f.reset(int(width), int(height), 1, int(count));
    f.spacing = Mono_Script;
    const uint64_t row_bytes = (width + 7) / 8;
    for (uint64_t c = 0; c < count; ++c) {
        for (uint64_t row = 0; row < height; ++row) {
            const size_t at = size_t(start + c * charsize + row * row_bytes);
            for (uint64_t col = 0; col < width; ++col) {
                if ((b[at + col / 8] >> (7 - col % 8)) & 1) f.pixels[f.index(int(c), int(col), int(row))] = 1;
            }
        }
    }
    *out = std::move(f);
    return true;
}

bool conv_psf_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error) {
    if (font.bits_per_pixel != 1) return fail(error, "PSF holds 1-bit fonts only (write 8-bit fonts as .kvx or PNG)");
    if (font.width < 1 || font.height < 1) return fail(error, "PSF cannot take glyphs " + std::to_string(font.width) + " wide and " + std::to_string(font.height) + " high");
    if (font.count < 1) return fail(error, "PSF cannot hold a font of no glyphs");
    conv_writer_start start;
    if (!conv_writer_open(font, conv_psf_format, options, &start, error)) return false;
    const conv_codepage& page = start.page;
    if (font.spacing != Mono_Script) {
        options->notes.push_back(std::string("PSF has a fixed cell: the advances of spacing option ") +
                                 std::to_string(font.spacing) + " (" + conv_spacing_name(font.spacing) +
                                 ") are not kept, the console steps by the width");
    }
    // With a Unicode table the glyphs are found by character, so codes
    // without a glyph are left out; a code with a glyph but no character in
    // the code page keeps the glyphs in code order, with no table.
    std::vector<int> codes, no_char;
    // Collects the codes that have a glyph, and among them those the page has no character for; a
    // single one of the latter rules out the table.
    for (int c = 0; c < font.count; ++c) {
        if (!conv_has_glyph(font, c, page)) continue;
        codes.push_back(c);
        if (page.char_of(c) < 0) no_char.push_back(c);
    }
    const bool table = !page.none && no_char.empty() && !codes.empty();
    if (!table) {
        // Without a table a reader has only the position to go by, so blank codes are written too:
        // leaving out code 5 would shift every later glyph down by one.
        codes.clear();
        for (int c = 0; c < font.count; ++c) codes.push_back(c);
        if (!page.none) {
            options->notes.push_back("no Unicode table written: codes " + conv_code_list(no_char) +
                                     " have no character in " + page.name + "; glyph n is code n");
        }
    }
    const uint32_t row_bytes = uint32_t(font.width + 7) / 8;
    // The header's eight 32-bit fields, in the order the reader expects: magic, version, header
    // size, flags, glyph count, bytes per glyph, height, width.
    std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
    put32(&b, 0);
    put32(&b, 32);
    put32(&b, table ? 1 : 0);
    put32(&b, uint32_t(codes.size()));
    put32(&b, row_bytes * uint32_t(font.height));
    put32(&b, uint32_t(font.height));
    put32(&b, uint32_t(font.width));
    for (int c : codes) {
        for (int row = 0; row < font.height; ++row) {
            for (uint32_t byte = 0; byte < row_bytes; ++byte) {
                uint8_t v = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int col = int(byte) * 8 + bit;
                    // The width test comes first, so ink is not asked about columns outside the
                    // cell and padding bits stay 0. At width 9 the second byte is either 0x80 or
                    // 0.
                    if (col < font.width && font.ink(c, col, row)) v |= uint8_t(0x80 >> bit);
                }
                b.push_back(v);
            }
        }
    }
    // Entries follow the same order as the glyphs, as they are matched by position alone. The cast
    // of char_of cannot meet a negative value, because a table is written only when no_char is
    // empty.
    if (table) {
        // Each glyph's character and the others it stands for.
        for (int c : codes) {
            put_utf8(&b, uint32_t(page.char_of(c)));
            for (uint32_t alias : page.aliases[size_t(c)]) put_utf8(&b, alias);
            b.push_back(0xFF);
        }
        // Set only when a table was written, since without one the code page has no effect on the
        // file's bytes.
        options->named_page = page.name;
    }
    *out = std::move(b);
    return true;
}

const conv_format conv_psf_format = {
    .name = "psf",
    .endings = "psf psfu",
    .help = "  psf   .psf .psfu         PC Screen Font 2 (read, write), PSF 1 (read)\n",
    .read = conv_read_bytes<conv_psf_read>,
    .write = conv_write_bytes<conv_psf_write>,
};
