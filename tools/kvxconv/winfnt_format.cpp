/*
 * Reads Windows raster fonts, either a bare font resource or the font resources inside a 16-bit
 * executable. A file is first split into byte ranges, and each range's header is checked before
 * anything relies on its fields. Listing stops there and reports the faces; reading goes on to
 * pick one font by height, unpack its glyphs, give them codes through the code page and place them
 * in a common cell. The ranges point into the caller's bytes and own nothing, so those bytes must
 * outlive them.
 */
#include "winfnt_format.h"

#include "conv_codepage.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// Reads of a byte range that say when they would leave it.
struct span {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Compares with what is left after at instead of adding the two, which could wrap round for
    // offsets taken from the file. In 100 bytes, 20 from 90 on fail because 20 > 10.
    bool has(size_t at, size_t n) const { return at <= size && n <= size - at; }
    // The readers below do not check anything themselves: a has() covering the bytes must come
    // first.
    uint32_t u8(size_t at) const { return data[at]; }
    uint32_t u16(size_t at) const { return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8; }
    uint32_t u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }
};

constexpr size_t v2_table = 118, v3_table = 148;  // where the glyph table starts
constexpr uint32_t rt_font = 0x8008;               // the NE resource type of a .fnt font

// The header fields of one .fnt resource, checked.
struct fnt_header {
    // Filled by read_header; until that returns true the fields may be partly set.
    conv_winfnt_face face;
    int ascent = 0;
    size_t table = 0, entry = 0;  // where the glyph table starts, bytes an entry
};

// Checks a resource as far as its glyph table, so a caller may read any table entry from first to
// last afterwards. The glyph bitmaps are not checked here.
bool read_header(const span& s, fnt_header* h, std::string* error) {
    if (!s.has(0, 2)) return fail(error, "a Windows font resource of " + std::to_string(s.size) + " bytes");
    const uint32_t version = s.u16(0);
    if (version == 0x100) return fail(error, "a Windows 1 font (version 1.0): versions 2 and 3 are read");
    if (version != 0x200 && version != 0x300) {
        return fail(error, "not a Windows font resource (version " + std::to_string(version >> 8) + "." +
                               std::to_string(version & 0xFF) + ")");
    }
    h->table = version == 0x200 ? v2_table : v3_table;
    h->entry = version == 0x200 ? 4 : 6;
    // One test for all the fixed fields below: the furthest, the name's offset at 105, ends at
    // byte 109, inside the shorter header of 118.
    if (!s.has(0, h->table)) return fail(error, "a Windows font cut inside its header");
    if (s.u16(66) & 1) return fail(error, "a Windows vector font (only raster fonts are read)");
    conv_winfnt_face& f = h->face;
    f.points = int(s.u16(68));
    h->ascent = int(s.u16(74));
    f.italic = s.u8(80) != 0;
    f.weight = int(s.u16(83));
    f.charset = int(s.u8(85));
    f.width = int(s.u16(86));
    f.height = int(s.u16(88));
    f.first = int(s.u8(95));
    f.last = int(s.u8(96));
    if (f.height < 1 || f.height > 255) {
        return fail(error, "Windows font glyphs " + std::to_string(f.height) + " rows high (a .kvx font holds 1-255)");
    }
    if (f.last < f.first) return fail(error, "a Windows font whose last character comes before its first");
    // Codes 32 to 255 make 224 entries, which at 4 bytes each need 896 bytes after the header.
    const size_t entries = size_t(f.last - f.first + 1);
    if (!s.has(h->table, entries * h->entry)) return fail(error, "a Windows font cut inside its glyph table");
    // The face name: a zero-ended string, kept to printable ASCII.
    const size_t at = s.u32(105);
    // An offset of 0 means no name. An offset past the end also gives an empty name and no error,
    // and a name without its closing zero stops after 64 bytes or at the end of the resource.
    for (size_t i = at; at != 0 && i < s.size && i < at + 64 && s.data[i] != 0; ++i) {
        if (s.data[i] >= 0x20 && s.data[i] < 0x7F) f.name += char(s.data[i]);
    }
    return true;
}

// The .fnt resources of a file: the whole file, or the fonts of an NE
// executable.
bool resources(const std::vector<uint8_t>& bytes, std::vector<span>* out, std::string* error) {
    const span file{bytes.data(), bytes.size()};
    // Without the executable's two letters the whole file is taken as one font, and read_header
    // decides whether it is one.
    if (!(file.has(0, 2) && bytes[0] == 'M' && bytes[1] == 'Z')) {
        out->push_back(file);
        return true;
    }
    if (!file.has(0x3C, 4)) return fail(error, "an executable cut inside its DOS header");
    const size_t ne = file.u32(0x3C);
    // Tested before the NE letters so that a 32-bit file gets a message of its own.
    if (file.has(ne, 4) && bytes[ne] == 'P' && bytes[ne + 1] == 'E') {
        return fail(error, "a 32-bit (PE) font file: 16-bit (NE) .fon files are read");
    }
    if (!file.has(ne, 0x40) || bytes[ne] != 'N' || bytes[ne + 1] != 'E') {
        return fail(error, "an executable that is no NE file, so no .fon font file");
    }
    // The resource table's offset is counted from the NE header and not from the start of the
    // file.
    size_t at = ne + file.u16(ne + 0x24);
    if (!file.has(at, 2)) return fail(error, "a .fon whose resource table lies past its end");
    const uint32_t shift = file.u16(at);
    // Offsets and lengths are 16-bit counts of units of 1 << shift bytes: 20h with a shift of 4 is
    // byte 512. Up to a shift of 16 the product still fits 32 bits.
    if (shift > 16) return fail(error, "a .fon resource table with an alignment shift of " + std::to_string(shift));
    at += 2;
    // The table is a run of type blocks, 8 bytes and then 12 for each resource, ended by a type of
    // 0. Blocks of other types are stepped through entry by entry, because that is how the next
    // block is found.
    for (;;) {
        if (!file.has(at, 2)) return fail(error, "a .fon resource table cut short");
        const uint32_t type = file.u16(at);
        if (type == 0) break;
        if (!file.has(at, 8)) return fail(error, "a .fon resource table cut short");
        const uint32_t count = file.u16(at + 2);
        at += 8;
        for (uint32_t i = 0; i < count; ++i, at += 12) {
            if (!file.has(at, 12)) return fail(error, "a .fon resource table cut short");
            if (type != rt_font) continue;
            const size_t offset = size_t(file.u16(at)) << shift;
            const size_t length = size_t(file.u16(at + 2)) << shift;
            if (!file.has(offset, 1)) return fail(error, "a .fon font resource past the file's end");
            // A length running past the file is cut to what is there; the header and glyph checks
            // then refuse the font if it lacks anything they need.
            out->push_back(span{bytes.data() + offset, length < bytes.size() - offset ? length : bytes.size() - offset});
        }
    }
    if (out->empty()) return fail(error, "a .fon file with no font resource");
    return true;
}

std::string heights_of(const std::vector<fnt_header>& headers) {
    std::string list;
    for (const fnt_header& h : headers) list += (list.empty() ? "" : ", ") + std::to_string(h.face.height);
    return list;
}

}  // namespace

// An empty result means that no single-byte page matches; the reader then adds a note.
std::string conv_winfnt_charset_page(int charset) {
    switch (charset) {
        case 0: case 1: return "CP1252";  // ANSI, and the system's default
        case 77: return "MACINTOSH";
        case 161: return "CP1253";
        case 162: return "CP1254";
        case 163: return "CP1258";
        case 177: return "CP1255";
        case 178: return "CP1256";
        case 186: return "CP1257";
        case 204: return "CP1251";
        case 222: return "CP874";
        case 238: return "CP1250";
        case 255: return "CP437";  // OEM: the PC's own
        default: return "";  // symbol fonts, Shift-JIS, Hangul, GB2312, Big5
    }
}

bool conv_winfnt_magic(const std::vector<uint8_t>& b) {
    // The two letters are enough here, so an executable without fonts is also recognised and is
    // refused later, with a reason, when it is read.
    if (b.size() >= 2 && b[0] == 'M' && b[1] == 'Z') return true;
    // The version is stored low byte first, so 2.0 and 3.0 begin with 0 and then 2 or 3. The size
    // test comes before the reads below.
    if (b.size() < v2_table || b[0] != 0 || (b[1] != 2 && b[1] != 3)) return false;
    const span s{b.data(), b.size()};
    fnt_header h;
    std::string ignored;
    // Two bytes are weak evidence, so the header must hold up as well, and the size it claims may
    // exceed the file's by 16 bytes at most: 4112 passes for a file of 4096.
    return s.u32(2) <= b.size() + 16 && read_header(s, &h, &ignored);
}

bool conv_winfnt_list(const std::vector<uint8_t>& bytes, std::vector<conv_winfnt_face>* faces, std::string* error) {
    std::vector<span> fonts;
    if (!resources(bytes, &fonts, error)) return false;
    faces->clear();
    for (const span& s : fonts) {
        fnt_header h;
        // One bad header fails the whole listing, though the faces before it are already in the
        // list.
        if (!read_header(s, &h, error)) return false;
        faces->push_back(h.face);
    }
    return true;
}

bool conv_winfnt_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error) {
    std::vector<span> fonts;
    if (!resources(bytes, &fonts, error)) return false;
    std::vector<fnt_header> headers(fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        // All headers are checked before one is picked, since the messages below list all the
        // heights.
        if (!read_header(fonts[i], &headers[i], error)) return false;
    }
    size_t pick = 0;
    // A size given is matched against the height in rows even when there is one font, and the
    // first match wins. Without a size a single font is taken as it is.
    if (options->size >= 0) {
        while (pick < headers.size() && headers[pick].face.height != options->size) ++pick;
        if (pick == headers.size()) {
            return fail(error, "no font " + std::to_string(options->size) + " rows high in the file (heights " +
                                   heights_of(headers) + ")");
        }
    } else if (headers.size() > 1) {
        return fail(error, "a .fon of " + std::to_string(headers.size()) + " fonts, heights " + heights_of(headers) +
                               ": pick one with --size");
    }
    const span& s = fonts[pick];
    const fnt_header& h = headers[pick];
    const int height = h.face.height;

    std::vector<placed_glyph> glyphs;
    int64_t pixels = 0;
    for (int code = h.face.first; code <= h.face.last; ++code) {
        // Within the table that read_header checked. In a version 2 font starting at code 32, code
        // 65 has its entry at 118 + 33 * 4 = 250: two bytes of width, then an offset of two bytes,
        // or four in version 3.
        const size_t entry = h.table + size_t(code - h.face.first) * h.entry;
        const int width = int(s.u16(entry));
        const size_t offset = h.entry == 4 ? s.u16(entry + 2) : s.u32(entry + 2);
        if (width > 255) {
            return fail(error, "the glyph of code " + std::to_string(code) + " is " + std::to_string(width) +
                                   " pixels wide (a .kvx font holds 255)");
        }
        // A glyph is stored in strips 8 pixels wide, the last one padded, so a width of 10 takes 2
        // strips.
        const size_t columns = size_t(width + 7) / 8;
        if (!s.has(offset, columns * size_t(height))) {
            return fail(error, "the glyph of code " + std::to_string(code) + " lies past the font's end");
        }
        pixels += int64_t(width) * height;
        // Tested on the running total before the glyph's pixels are allocated, since many table
        // entries may point at the same few bytes of the file.
        if (pixels > conv_pixel_limit) return fail(error, conv_pixel_limit_text);
        placed_glyph g;
        g.code = code;
        g.width = width;
        g.height = height;
        // The lower edge relative to the baseline: an ascent of 13 in 16 rows gives -3, three rows
        // below it.
        g.bottom = h.ascent - height;
        g.advance = width;
        g.bits.assign(size_t(width) * size_t(height), 0);
        for (int col = 0; col < width; ++col) {
            // The bytes run down one strip before the next begins. In a glyph 16 rows high, column
            // 9 of row 5 is byte 1 * 16 + 5 = 21, bit 7 - 1 = 6.
            const uint8_t* column = s.data + offset + size_t(col / 8) * size_t(height);
            for (int row = 0; row < height; ++row) {
                g.bits[size_t(row) * size_t(width) + size_t(col)] = (column[row] >> (7 - col % 8)) & 1;
            }
        }
        glyphs.push_back(std::move(g));
    }
    // Set before conv_codepage_for, which is handed these options.
    options->font_page = conv_winfnt_charset_page(h.face.charset);
    if (options->font_page.empty()) {
        options->notes.push_back("the font's character set " + std::to_string(h.face.charset) +
                                 " is no single-byte code page: its codes are kept as they are");
    }
    options->font_ascent = h.ascent;
    options->font_descent = height - h.ascent;
    conv_codepage page;
    if (!conv_codepage_for(*options, "", &page, error)) return false;
    if (!conv_assign_codes(&glyphs, page, options, error)) return false;
    // Assigning codes can leave the list empty, and a cell cannot be measured from no glyphs.
    if (glyphs.empty()) return fail(error, "no glyph of the Windows font has a code in " + page.name);
    int baseline = 0;
    if (!conv_place(glyphs, -1, out, &baseline, error)) return false;
    // Taken from the placed cell, whose height may differ from the font's own.
    options->cell_descent = out->height - baseline;
    return true;
}

namespace {

// Appends one line a font to the text. A header width of 0 marks a font whose glyphs differ in
// width.
bool list_row(const std::vector<uint8_t>& bytes, std::string* out, std::string* error) {
    std::vector<conv_winfnt_face> faces;
    if (!conv_winfnt_list(bytes, &faces, error)) return false;
    for (const conv_winfnt_face& f : faces) {
        *out += "font: " + std::to_string(f.height) + " rows (--size " + std::to_string(f.height) + "), " +
                (f.width != 0 ? std::to_string(f.width) + " wide" : std::string("proportional")) + ", " +
                std::to_string(f.points) + " points, weight " + std::to_string(f.weight) + (f.italic ? ", italic" : "") +
                ", codes " + std::to_string(f.first) + "-" + std::to_string(f.last) + ", character set " +
                std::to_string(f.charset) + (f.name.empty() ? "" : ", \"" + f.name + "\"") + "\n";
    }
    return true;
}

}  // namespace

const conv_format conv_winfnt_format = {
    .name = "winfnt",
    .endings = "fon fnt",
    .help = "  winfnt .fon .fnt         a Windows raster font, versions 2 and 3 (read;\n"
            "                           a .fon of several sizes: pick one with --size)\n",
    .recognise = conv_winfnt_magic,
    .read = conv_read_bytes<conv_winfnt_read>,
    .refusal = "Windows raster fonts are read only",
    .contents = list_row,
};
