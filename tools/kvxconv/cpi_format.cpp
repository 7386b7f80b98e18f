/*
 * Finds the screen fonts in a DOS code-page font file and turns one of them into a converter font.
 * all_fonts walks the file and records each screen font with the offset of its glyphs, copying no
 * pixels; the listing and the reading both start from that list. The reading then narrows it by
 * code page and by height to a single font, unpacks that font's bits, and hands the glyphs on to
 * be given codes and placed. A failure at any step puts one sentence in *error and travels up as
 * false.
 */
#include "cpi_format.h"

#include <cstring>

#include "conv_codepage.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// Little-endian access to the file's bytes. u16 and u32 check nothing themselves, so a has()
// covering the same bytes must come first. The vector is held by reference and has to outlive the
// reader.
struct reader {
    const std::vector<uint8_t>& b;
    // Compares n with what is left instead of adding at + n, which could wrap around for a huge
    // offset. With 100 bytes, has(98, 4) asks whether 4 <= 2 and is false.
    bool has(size_t at, size_t n) const { return at <= b.size() && n <= b.size() - at; }
    uint32_t u16(size_t at) const { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }
    uint32_t u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }
};

constexpr size_t entry_size = 28;

// A screen font found in the file, with where its glyphs lie.
struct found_font {
    conv_cpi_font font;
    // Counted from the start of the file, in both the FONT and FONT.NT forms, so the reading can
    // use it without knowing the entry it came from.
    size_t glyphs = 0;  // offset of the first glyph
};

// A console .cp file: one entry (its size field says 28 or 32, but the
// info header follows at 28 in both), then a FONT info header (version 1,
// or 0 as some of them have it).
bool is_cp_file(const std::vector<uint8_t>& b) {
    const reader r{b};
    // Needs 34 bytes: the 28 of the entry and the 6 of the info header behind it. The device type
    // must be 1, a screen.
    if (!r.has(0, entry_size + 6) || (r.u16(0) != entry_size && r.u16(0) != 32) || r.u16(6) != 1) return false;
    // The form has no signature, so the eight bytes of the device name must be printable ASCII as
    // a further sign that this is such a file.
    for (size_t i = 8; i < 16; ++i) {
        if (b[i] < 0x20 || b[i] > 0x7E) return false;
    }
    return r.u16(entry_size) <= 1;
}

// The screen fonts of the info header at `at`, of code page `codepage`.
bool read_fonts(const reader& r, size_t at, int codepage, const std::string& device, std::vector<found_font>* out,
                std::string* error) {
    // Appends to *out and never clears it, since all_fonts calls this once for each screen entry
    // and gathers the fonts of all of them. On failure the fonts found so far stay in the list.
    if (!r.has(at, 6)) return fail(error, "a code page's font header lies past the file's end");
    const uint32_t version = r.u16(at);
    if (version > 1) return fail(error, "code page " + std::to_string(codepage) + ": font data of version " +
                                             std::to_string(version) + " (version 1 is read)");
    const uint32_t fonts = r.u16(at + 2);
    // From here `at` is the cursor: it stands on a font's header at the top of each round.
    at += 6;
    for (uint32_t i = 0; i < fonts; ++i) {
        if (!r.has(at, 6)) return fail(error, "code page " + std::to_string(codepage) + " cut inside a font's header");
        found_font f;
        f.font.codepage = codepage;
        f.font.device = device;
        f.font.height = int(r.b[at]);
        f.font.width = int(r.b[at + 1]);
        f.font.count = int(r.u16(at + 4));
        f.glyphs = at + 6;
        if (f.font.height < 1 || f.font.width < 1) {
            return fail(error, "code page " + std::to_string(codepage) + ": a font of " + std::to_string(f.font.width) +
                                   "x" + std::to_string(f.font.height) + " glyphs");
        }
        // Rows are padded to whole bytes, so a width of 9 takes 2 bytes a row; 256 glyphs of 8x16
        // take 256 * 16 * 1 = 4096. The largest values the fields can hold, 65535 * 255 * 32,
        // still fit in 32 bits.
        const size_t bytes = size_t(f.font.count) * size_t(f.font.height) * size_t((f.font.width + 7) / 8);
        if (!r.has(f.glyphs, bytes)) {
            return fail(error, "code page " + std::to_string(codepage) + ": its " + std::to_string(f.font.height) +
                                   "-row font runs past the file's end");
        }
        out->push_back(f);
        // The next font's header follows directly on these glyphs, so the size just checked is
        // also what leads to it.
        at = f.glyphs + bytes;
    }
    return true;
}

// Reads 8 bytes unchecked: callers have already made sure that the whole 28-byte entry lies in the
// file.
std::string device_name(const reader& r, size_t at) {
    std::string name(reinterpret_cast<const char*>(r.b.data() + at), 8);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    // The name goes into the listing, so bytes outside printable ASCII become question marks.
    // Where char is signed, bytes from 80h up are negative and are caught by the first comparison,
    // otherwise by the second.
    for (char& c : name) {
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    return name;
}

bool all_fonts(const std::vector<uint8_t>& b, std::vector<found_font>* out, std::string* error) {
    const reader r{b};
    out->clear();
    // Tried first, as a .cp file has no signature to look for. The info header is taken at 28 even
    // when the size field says 32.
    if (is_cp_file(b)) return read_fonts(r, entry_size, int(r.u16(16)), device_name(r, 8), out, error);
    if (r.has(0, 8) && b[0] == 0x7F && std::memcmp(b.data() + 1, "DRFONT ", 7) == 0) {
        return fail(error, "a DR-DOS code-page file (DRFONT): the FONT and FONT.NT forms are read");
    }
    // 23 bytes reach to the end of the 4-byte offset at 19, the last header field read below.
    if (!r.has(0, 23) || b[0] != 0xFF) return fail(error, "not a DOS code-page font file (no FONT header)");
    const bool nt = std::memcmp(b.data() + 1, "FONT.NT", 7) == 0;
    if (!nt && std::memcmp(b.data() + 1, "FONT   ", 7) != 0) {
        return fail(error, "not a DOS code-page font file (no FONT header)");
    }
    const size_t info = r.u32(19);
    if (!r.has(info, 2)) return fail(error, "a code-page file whose font info lies past its end");
    const uint32_t pages = r.u16(info);
    size_t at = info + 2;
    for (uint32_t i = 0; i < pages; ++i) {
        if (!r.has(at, entry_size)) return fail(error, "a code-page file cut inside its code page entry " + std::to_string(i + 1));
        const uint32_t next = r.u32(at + 2);
        const uint32_t device = r.u16(at + 6);
        const int codepage = int(r.u16(at + 16));
        // A FONT.NT offset counts from its own entry, a FONT offset from the start of the file.
        // For an entry at 25 whose info header lies at 53, FONT.NT stores 28 and FONT stores 53.
        const size_t header = nt ? at + r.u32(at + 24) : r.u32(at + 24);
        // Entries of other devices are passed over without a look at their info header, so a bad
        // offset there does not stop the reading.
        if (device == 1 && !read_fonts(r, header, codepage, device_name(r, at + 8), out, error)) return false;
        // Leaves before the link is used: the last entry's next offset may hold anything.
        if (i + 1 == pages) break;
        const size_t following = nt ? at + next : next;
        // Entries are in the order of the file: a chain that turns back
        // (or stands still) is damaged, and would never end.
        if (following <= at) return fail(error, "a code-page file whose entries do not follow one another");
        at = following;
    }
    // Reached when every entry was for another device, or when the screen entries held no fonts.
    if (out->empty()) return fail(error, "a code-page file with no screen font");
    return true;
}

std::string heights_of(const std::vector<found_font>& fonts) {
    std::string list;
    for (const found_font& f : fonts) list += (list.empty() ? "" : ", ") + std::to_string(f.font.height);
    return list;
}

// Gives pairs such as "437 at 16, 850 at 16", for errors that must show which pages and heights
// can be asked for.
std::string list_of(const std::vector<found_font>& fonts) {
    std::string list;
    for (const found_font& f : fonts) {
        list += (list.empty() ? "" : ", ") + std::to_string(f.font.codepage) + " at " + std::to_string(f.font.height);
    }
    return list;
}

}  // namespace

bool conv_cpi_magic(const std::vector<uint8_t>& b) {
    // Looser than all_fonts on purpose of the outcome: a DRFONT file is recognised here too, so
    // that it reaches the reader and gets its own refusal there. The size test covers both
    // comparisons.
    if (b.size() >= 8 && (b[0] == 0xFF || b[0] == 0x7F) &&
        (std::memcmp(b.data() + 1, "FONT", 4) == 0 || std::memcmp(b.data() + 1, "DRFONT", 6) == 0)) {
        return true;
    }
    return is_cp_file(b);
}

bool conv_cpi_list(const std::vector<uint8_t>& bytes, std::vector<conv_cpi_font>* fonts, std::string* error) {
    std::vector<found_font> found;
    // On failure *fonts keeps what it held, as it is cleared only after the walk has succeeded.
    if (!all_fonts(bytes, &found, error)) return false;
    fonts->clear();
    for (const found_font& f : found) fonts->push_back(f.font);
    return true;
}

bool conv_cpi_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error) {
    std::vector<found_font> found;
    if (!all_fonts(bytes, &found, error)) return false;
    // The code page: --page, else the file's only one.
    std::vector<found_font> of_page;
    for (const found_font& f : found) {
        // Without --page the first font's code page is taken for now, and the test below refuses
        // the file if there are others. found[0] is touched only inside the loop, so an empty list
        // does no harm.
        if (options->page >= 0 ? f.font.codepage == options->page : f.font.codepage == found[0].font.codepage) {
            of_page.push_back(f);
        }
    }
    if (of_page.empty()) return fail(error, "no code page " + std::to_string(options->page) + " in the file (it has " + list_of(found) + ")");
    // Fewer fonts than were found means that some belong to another code page, and then the user
    // has to choose.
    if (options->page < 0 && of_page.size() != found.size()) {
        bool several = false;
        for (const found_font& f : found) several = several || f.font.codepage != found[0].font.codepage;
        if (several) return fail(error, "a code-page file of several code pages (" + list_of(found) + "): pick one with --page");
    }
    const found_font* pick = nullptr;
    for (const found_font& f : of_page) {
        // Without --size a font is picked only when it is the page's single one. With --size the
        // first of that height wins, should there be two.
        if (options->size < 0 ? of_page.size() == 1 : f.font.height == options->size) {
            // Points into of_page, which must not change from here on.
            pick = &f;
            break;
        }
    }
    if (pick == nullptr) {
        return fail(error, options->size < 0
                               ? "code page " + std::to_string(of_page[0].font.codepage) + " has fonts " +
                                     heights_of(of_page) + " rows high: pick one with --size"
                               : "no font " + std::to_string(options->size) + " rows high of code page " +
                                     std::to_string(of_page[0].font.codepage) + " (it has " + heights_of(of_page) + ")");
    }
    const conv_cpi_font& f = pick->font;
    // Width and height were single bytes in the file, so it is the 16-bit glyph count that can go
    // past its limit here.
    if (f.width > 255 || f.height > 255 || f.count > 32767) {
        return fail(error, "a code-page font of " + std::to_string(f.count) + " glyphs of " + std::to_string(f.width) +
                               "x" + std::to_string(f.height) + " (a .kvx font holds 255 a side)");
    }
    // Checked before the loop below sets aside a byte for each pixel.
    if (!conv_pixels_fit(f.width, f.height, f.count, error)) return false;
    std::vector<placed_glyph> glyphs;
    const size_t row_bytes = size_t(f.width + 7) / 8;
    for (int c = 0; c < f.count; ++c) {
        placed_glyph g;
        g.code = c;
        g.width = f.width;
        g.height = f.height;
        g.advance = f.width;
        g.bits.assign(size_t(f.width) * size_t(f.height), 0);
        for (int row = 0; row < f.height; ++row) {
            // Glyphs lie one after the other, each f.height rows of row_bytes. In an 8x16 font,
            // row 3 of glyph 65 starts 65 * 16 + 3 = 1043 bytes after the first glyph.
            const uint8_t* line = bytes.data() + pick->glyphs + (size_t(c) * size_t(f.height) + size_t(row)) * row_bytes;
            // Unpacks to one byte a pixel, 0 or 1, leftmost bit first: column 9 is in line[1],
            // shifted right by 6.
            for (int col = 0; col < f.width; ++col) g.bits[size_t(row * f.width + col)] = (line[col / 8] >> (7 - col % 8)) & 1;
        }
        glyphs.push_back(std::move(g));
    }
    // The code page's own name, when iconv knows it.
    conv_codepage source;
    std::string ignored;
    const std::string own = "CP" + std::to_string(f.codepage);
    // A failure here is no error: font_page is emptied, a note is left, and the conversion goes
    // on. This is settled before the options go to conv_codepage_for and conv_assign_codes.
    if (conv_codepage_open(own, &source, &ignored)) {
        options->font_page = own;
    } else {
        options->font_page.clear();
        options->notes.push_back("code page " + std::to_string(f.codepage) +
                                 " is not known here: the font's codes are kept as they are");
    }
    conv_codepage page;
    if (!conv_codepage_for(*options, "", &page, error)) return false;
    if (!conv_assign_codes(&glyphs, page, options, error)) return false;
    // conv_assign_codes may succeed and still leave no glyphs, so the list is tested again before
    // it is placed.
    if (glyphs.empty()) return fail(error, "no glyph of the code-page font has a code in " + page.name);
    if (!conv_place(glyphs, Mono_Script, out, nullptr, error)) return false;
    return true;
}

namespace {

// Appends one line for each font, with its page and height spelled as the --page and --size
// options that pick it.
bool list_row(const std::vector<uint8_t>& bytes, std::string* out, std::string* error) {
    std::vector<conv_cpi_font> fonts;
    if (!conv_cpi_list(bytes, &fonts, error)) return false;
    for (const conv_cpi_font& f : fonts) {
        *out += "font: code page " + std::to_string(f.codepage) + " (--page " + std::to_string(f.codepage) + "), " +
                std::to_string(f.width) + "x" + std::to_string(f.height) + " (--size " + std::to_string(f.height) +
                "), " + std::to_string(f.count) + " glyphs, " + f.device + "\n";
    }
    return true;
}

}  // namespace

const conv_format conv_cpi_format = {
    .name = "cpi",
    .endings = "cpi cp",
    .help = "  cpi   .cpi .cp           a DOS code-page font file (read; pick a code page\n"
            "                           with --page and a height with --size)\n",
    .recognise = conv_cpi_magic,
    .read = conv_read_bytes<conv_cpi_read>,
    .refusal = "DOS code-page files are read only",
    .contents = list_row,
};
