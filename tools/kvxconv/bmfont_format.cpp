/*
 * Converts between a conv_font and a BMFont descriptor with its PNG pages. Writing lays the glyphs
 * out as equal cells on a grid, encodes every page in memory and only then touches the disk, pages
 * before descriptor. Reading turns a text, XML or binary descriptor into one common structure,
 * maps its characters to codes, works out the cell they need, then reads the pages in use and
 * copies each glyph's box into its cell. The text and XML parsers share one routine for checking
 * fields, while the binary one makes its own checks. The format table row at the end ties both
 * directions to the converter.
 */
#include "bmfont_format.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "conv_codepage.h"
#include "conv_files.h"
#include "png_format.h"
#include "conv_fit.h"

namespace {

// Sets the message and returns false, so that a caller can report and leave in one statement. The
// pointer is written without a test, so error must not be null.
bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

constexpr int page_max = 4096;  // rows of a page, and its width at most
// Glyphs in a grid row. The column count, the slot positions and the number of rows are all worked
// out from it, so it can change in this one place.
constexpr int per_row = 16;

// ---- PNG through libpng -------------------------------------------------

// A page: `channels` 4 (RGBA) or 1 (palette indexes with `colors` and `alpha`).
using page_image = conv_png_image;

// A page: a palette page keeps its indexes, any other comes as RGBA.
bool decode(const std::vector<uint8_t>& bytes, page_image* page, std::string* error) {
    conv_png_request want;
    // The widest page the writer makes is 16 cells of 255 pixels with their gaps, 1 + 16 * 256 =
    // 4097, which is why the limit has one column more than page_max. The sides alone may go up to
    // 8192, as long as the product stays within this limit.
    want.max_pixels = uint64_t(page_max + 1) * page_max;
    want.too_big = "a page of more than " + std::to_string(page_max + 1) + " x " + std::to_string(page_max) + " pixels";
    want.max_width = want.max_height = page_max * 2;
    want.indexes = true;
    want.alpha = true;
    conv_png_picture pic;
    if (!conv_png_decode(bytes, want, &pic, error)) return false;
    page->width = pic.width;
    page->height = pic.height;
    page->channels = pic.channels;
    page->pixels = std::move(pic.pixels);
    page->colors = std::move(pic.palette);
    page->alpha = std::move(pic.alpha);
    return true;
}

// With folder_part below, splits a path at its last slash: "fonts/a.fnt" gives "a.fnt" and
// "fonts/". The folder keeps its slash, so a page's path is simply folder + name, and a path
// without a slash gives an empty folder, which leaves the name relative to the current directory.
std::string file_part(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string folder_part(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

// ---- Writing ------------------------------------------------------------

namespace {

// The page files an existing descriptor at `path` names, plain file names
// of its folder; none when there is no descriptor or it names none.
std::set<std::string> pages_named_by(const std::string& path) {
    // A file that cannot be read is no error here: the set stays empty and the writer goes on as
    // if nothing had been there.
    std::set<std::string> names;
    std::vector<uint8_t> bytes;
    std::string ignored;
    if (!conv_read_file(path, &bytes, &ignored)) return names;
    const std::string text(bytes.begin(), bytes.end());
    // The search is for plain text, not a parse, so it also finds an XML page element whose id
    // attribute comes first.
    for (size_t at = text.find("page id="); at != std::string::npos; at = text.find("page id=", at + 1)) {
        const size_t file = text.find("file=\"", at);
        const size_t end = text.find('\n', at);
        // The file key has to stand on the same line as its page id. Without this test a page line
        // with no file would take the name from a later line.
        if (file == std::string::npos || (end != std::string::npos && file > end)) continue;
        const size_t close = text.find('"', file + 6);
        if (close == std::string::npos) continue;
        const std::string name = text.substr(file + 6, close - file - 6);
        // The writer deletes files by these names once the new descriptor is in place, so a name
        // that could lead out of the descriptor's folder must never enter the set.
        if (!name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
            name != "..") {
            names.insert(name);
        }
    }
    return names;
}

}  // namespace

// Collects the codes that can be named, lays them out 16 to a row, encodes all pages, then writes.
// Since no file is written before the last page is encoded, a font that cannot be expressed leaves
// the folder as it was.
bool conv_bmfont_write(const conv_font& font, conv_options* options, const std::string& path, std::string* error) {
    if (font.width < 1 || font.height < 1) return fail(error, "BMFont pages cannot show glyphs with no pixels");
    conv_writer_start start;
    if (!conv_writer_open(font, conv_bmfont_format, options, &start, error)) return false;
    const std::vector<int>& advances = start.advances;
    const conv_codepage& code_page = start.page;
    std::vector<int> codes;  // the codes written, with their ids
    std::vector<int32_t> ids;
    std::vector<int> unmapped;
    for (int c = 0; c < font.count; ++c) {
        if (!conv_has_glyph(font, c, code_page)) continue;
        // Without a code page the code itself is the id. Otherwise the id is the code's character,
        // and a negative result means the page has none, so the glyph is left out and listed in a
        // note.
        const int32_t id = code_page.none ? c : code_page.char_of(c);
        if (id < 0) {
            unmapped.push_back(c);
            continue;
        }
        // codes and ids grow together: the same index in both is the glyph's slot on the grid, and
        // the page loop below relies on that.
        codes.push_back(c);
        ids.push_back(id);
    }
    if (codes.empty()) return fail(error, "no glyph of the font has a character of " + code_page.name + " to name it by");
    if (!code_page.none) options->named_page = code_page.name;
    if (!unmapped.empty()) {
        options->notes.push_back("codes " + conv_code_list(unmapped) + " left out: no character of " + code_page.name +
                                 " names them");
    }

    std::string stem = file_part(path);
    // "font.fnt" gives the stem "font". A file called just ".fnt" keeps its whole name, as the
    // stem would otherwise be empty.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".fnt") == 0) stem.resize(stem.size() - 4);
    // The stem goes between double quotes in the page lines, and split_line knows no escape, so a
    // quote inside would end the name early. A control character is refused below for a like
    // reason: a newline would break the line in two.
    if (stem.find('"') != std::string::npos) return fail(error, "a BMFont page name cannot hold a double quote");
    for (char c : stem) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return fail(error, "a BMFont page name cannot hold a control character");
    }

    // The pages the descriptor there now names (plain names beside it, as
    // the reader takes them), so that the new pages do not replace them.
    const std::string folder = folder_part(path);
    // Has to be read before anything is written, because the last write replaces this very
    // descriptor.
    const std::set<std::string> old_pages = pages_named_by(path);

    // Both divisions round up. For 224 glyphs of 8x16 there are 14 rows; a page has room for 4095
    // / 17 = 240 rows, so one page is enough, 1 + 14 * 17 = 239 pixels high.
    const int rows_total = int((codes.size() + per_row - 1) / per_row);
    const int rows_per_page = std::max(1, (page_max - 1) / (font.height + 1));
    const int pages = (rows_total + rows_per_page - 1) / rows_per_page;
    // A font of fewer than 16 glyphs gets a narrower page. Each column is the cell and a one pixel
    // gap, with one more gap at the left edge: 16 columns of 8 pixels make 1 + 16 * 9 = 145.
    const int cols = std::min<int>(per_row, int(codes.size()));
    const uint32_t page_w = uint32_t(1 + cols * (font.width + 1));
    const bool deep = font.bits_per_pixel == 8;

    std::vector<png_color> colors;
    std::vector<uint8_t> alpha;
    if (deep) {
        colors = conv_png_font_palette(font);
        // The table ends at the clear pixel, since PNG takes palette entries past the end of the
        // transparency table as opaque. The clear pixel is thus the only transparent entry, and
        // the reader finds it again by looking for the first alpha of 0.
        alpha.assign(size_t(font.clear_pixel) + 1, 255);
        alpha[size_t(font.clear_pixel)] = 0;
    }

    std::ostringstream fnt;
    // The base line is the height less the descent: a cell of 16 with a descent of 4 gives
    // base=12, and the reader gets 16 - 12 = 4 back from it.
    const int descent = conv_writer_descent(font, *options);
    const std::string face = options->name.empty() ? stem : options->name;
    // The face may come from the name option rather than the stem, so it needs a quote check of
    // its own.
    if (face.find('"') != std::string::npos) return fail(error, "a BMFont face name cannot hold a double quote");
    fnt << "info face=\"" << face << "\" size=" << font.height << " bold=0 italic=0 charset=\"\" unicode=" << (code_page.none ? 0 : 1) << " stretchH=100"
        << " smooth=0 aa=1 padding=0,0,0,0 spacing=1,1 outline=0\n";
    // Names and encoded pages are held here until all pages have been made; the index is the page
    // id used in the descriptor.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::ostringstream chars;
    for (int p = 0; p < pages; ++p) {
        const int first_row = p * rows_per_page;
        const int page_rows = std::min(rows_per_page, rows_total - first_row);
        page_image page;
        page.width = page_w;
        page.height = uint32_t(1 + page_rows * (font.height + 1));
        page.channels = deep ? 1 : 4;
        // The page starts out empty, gaps included: palette pages hold the clear pixel everywhere,
        // RGBA pages transparent black. The loops below then need to set only the cells, and for
        // 1-bit fonts only the ink.
        page.pixels.assign(size_t(page.width) * page.height * size_t(page.channels), deep ? uint8_t(font.clear_pixel) : 0);
        page.colors = colors;
        page.alpha = alpha;
        // Slots count on through all pages, so the first slot of a page is its first row times 16.
        // The upper end is also held to the number of codes, because the last row may be only
        // partly filled.
        for (int slot = first_row * per_row; slot < std::min<int>(int(codes.size()), (first_row + page_rows) * per_row); ++slot) {
            const int c = codes[size_t(slot)];
            // In an 8x16 font slot 17 is the second cell of the second row: x0 = 1 + 1 * 9 = 10
            // and y0 = 1 + 1 * 17 = 18. The row is taken relative to the page's first row, so each
            // page starts again at the top.
            const int x0 = 1 + (slot % per_row) * (font.width + 1);
            const int y0 = 1 + (slot / per_row - first_row) * (font.height + 1);
            for (int row = 0; row < font.height; ++row) {
                for (int col = 0; col < font.width; ++col) {
                    const size_t at = (size_t(y0 + row) * page.width + size_t(x0 + col)) * size_t(page.channels);
                    if (deep) {
                        page.pixels[at] = font.pixel(c, col, row);
                    } else if (font.ink(c, col, row)) {
                        // Ink becomes opaque white, which the reader's alpha and brightness
                        // thresholds turn back into ink.
                        std::fill(page.pixels.begin() + long(at), page.pixels.begin() + long(at) + 4, uint8_t(255));
                    }
                }
            }
            // The box is the whole cell with no offsets, so blank margins are kept and the glyph's
            // place in the cell needs no other record. Only the advance differs from glyph to
            // glyph.
            chars << "char id=" << ids[size_t(slot)] << " x=" << x0 << " y=" << y0 << " width=" << font.width
                  << " height=" << font.height << " xoffset=0 yoffset=0 xadvance=" << advances[size_t(c)]
                  << " page=" << p << " chnl=15\n";
        }
        std::vector<uint8_t> png;
        if (!conv_png_encode(page, &png, error)) return false;
        // A page the descriptor there now names is not written over: the new
        // pages take other names, so that the old descriptor and its pages
        // stay whole until the new descriptor replaces it.
        std::string name = stem + "_" + std::to_string(p) + ".png";
        // Writing the same font again therefore alternates: when the descriptor there names
        // font_0.png the new page is font_0b.png, and the time after that font_0.png is free
        // again.
        if (old_pages.count(name) != 0) name = stem + "_" + std::to_string(p) + "b.png";
        files.emplace_back(name, std::move(png));
    }
    // The last page may be shorter than the others, so with several pages scaleH gives the height
    // of a full one.
    fnt << "common lineHeight=" << font.height << " base=" << font.height - descent << " scaleW=" << page_w
        << " scaleH=" << (pages == 1 ? 1 + rows_total * (font.height + 1) : 1 + rows_per_page * (font.height + 1))
        << " pages=" << pages << " packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    for (int p = 0; p < pages; ++p) fnt << "page id=" << p << " file=\"" << files[size_t(p)].first << "\"\n";
    fnt << "chars count=" << codes.size() << "\n" << chars.str() << "kernings count=0\n";

    // The pages first, the descriptor last, then the old pages it no
    // longer names: a kill at any point leaves a descriptor whose pages are
    // all there (the old one, or the new one).
    // A write that fails takes back the new pages written before it: none
    // is a page of the old descriptor, which stays as it was.
    std::vector<std::string> written;
    // Returns false so that a failed write can leave through it, with the message conv_write_file
    // was given to fill. Only names already in written are removed.
    auto take_back = [&] {
        for (const std::string& name : written) ::unlink((folder + name).c_str());
        return false;
    };
    for (const auto& [name, png] : files) {
        if (!conv_write_file(folder + name, png, error)) return take_back();
        written.push_back(name);
    }
    const std::string text = fnt.str();
    if (!conv_write_file(path, std::vector<uint8_t>(text.begin(), text.end()), error)) return take_back();
    // Runs only once the new descriptor is in place. The result of unlink is ignored: an old page
    // that cannot be removed does not turn a finished write into a failure.
    for (const std::string& old : old_pages) {
        const bool kept = std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.first == old; });
        if (!kept) ::unlink((folder + old).c_str());
    }
    return true;
}

// ---- Reading ------------------------------------------------------------

namespace {

// One line of the descriptor: its tag and its key=value pairs (values
// unquoted).
struct fnt_line {
    std::string tag;
    // A key given twice keeps its last value. A missing key and an empty value stay distinct,
    // which number relies on for its fallback.
    std::map<std::string, std::string> values;
    bool too_many = false;  // past values_max: the line is refused
};

// The values a line (or an XML element) may give: a char line has eleven,
// so more is no descriptor, and holding them all would let one line of
// distinct keys cost many times its length.
constexpr size_t values_max = 64;

// Splits a line such as: page id=0 file="my font.png" into the tag page and two values. Quotes let
// a value hold blanks, and one left open runs to the end of the line. A word without an equals
// sign becomes a key with an empty value. The carriage return counts as a blank, so files with
// CRLF line ends read the same.
fnt_line split_line(const std::string& line) {
    fnt_line out;
    size_t i = 0;
    auto skip_blank = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skip_blank();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') out.tag += line[i++];
    while (true) {
        skip_blank();
        if (i >= line.size()) break;
        std::string key, value;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') key += line[i++];
        if (i < line.size() && line[i] == '=') {
            ++i;
            if (i < line.size() && line[i] == '"') {
                ++i;
                while (i < line.size() && line[i] != '"') value += line[i++];
                if (i < line.size()) ++i;
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') value += line[i++];
            }
        }
        // Tested before the insertion, so 64 different keys are accepted and the next pair sets
        // the flag. Splitting stops there, and take_line refuses the line.
        if (out.values.size() >= values_max) {
            out.too_many = true;
            break;
        }
        out.values[key] = value;
    }
    return out;
}

// Looks up one field and checks it. With the default fallback of LONG_MIN the field is required;
// any other fallback is used when the key is missing, but never in place of a bad value. The
// fallback is not held to the range, which lets take_line use -1 for a base that was not given.
bool number(const fnt_line& line, const char* key, long lo, long hi, long* out, std::string* error, long fallback = LONG_MIN) {
    const auto found = line.values.find(key);
    if (found == line.values.end()) {
        if (fallback != LONG_MIN) {
            *out = fallback;
            return true;
        }
        return fail(error, "the " + line.tag + " line has no " + key);
    }
    char* end = nullptr;
    const long v = std::strtol(found->second.c_str(), &end, 10);
    // The whole value has to be a number, so "12px" is refused. A number too large for a long
    // comes back from strtol as LONG_MAX or LONG_MIN, which falls outside the ranges asked for
    // here.
    if (found->second.empty() || *end != '\0' || v < lo || v > hi) {
        return fail(error, "the " + line.tag + " line's " + key + " is not a number in " + std::to_string(lo) + "-" +
                               std::to_string(hi));
    }
    *out = v;
    return true;
}

// x, y, width and height are the glyph's box on its page; xoffset and yoffset place that box from
// the pen and from the top of the line, and may be negative.
struct fnt_char {
    long id, x, y, width, height, xoffset, yoffset, xadvance, page;
};

// What the reader takes from a descriptor, text or binary.
struct fnt_descriptor {
    // A line_height of -1 means that no common data has been read yet, which the text and XML
    // parsers test at their end. A base of -1 means that the font gave none.
    long line_height = -1, base = -1, unicode = 1;
    long pages = 1;
    // Ids that were skipped leave empty strings, which conv_bmfont_read_pages refuses for any id
    // below the page count.
    std::vector<std::string> page_files;  // by page id
    std::vector<fnt_char> chars;
};

// Pages a descriptor may name: each is a file read in turn, so this only
// bounds the list of names.
constexpr long pages_max = 256;

// Holds for the text, XML and binary forms alike, and is tested before each char is stored.
constexpr size_t chars_max = 65536;
// How far a glyph's box may reach left of the pen or above the line: the
// box is read pixel by pixel, so without a bound one char of a few bytes
// could make the reader walk the whole page for a pixel of its cell.
constexpr long offset_max = 255;

// One line of the text descriptor, or one element of the XML one.
bool take_line(const fnt_line& line, fnt_descriptor* d, std::string* error) {
    if (line.too_many) return fail(error, "a " + line.tag + " line of more than " + std::to_string(values_max) + " values");
    if (line.tag == "info") {
        if (!number(line, "unicode", 0, 1, &d->unicode, error, 1)) return false;
    } else if (line.tag == "common") {
        if (!number(line, "lineHeight", 0, 4096, &d->line_height, error)) return false;
        if (!number(line, "base", 0, 4096, &d->base, error, -1)) return false;
        if (!number(line, "pages", 1, pages_max, &d->pages, error, 1)) return false;
    } else if (line.tag == "page") {
        long id;
        if (!number(line, "id", 0, pages_max - 1, &id, error)) return false;
        // Pages may come in any order: id 3 first makes four entries, of which 0 to 2 are still
        // empty. The range check on the id keeps the list at 256 entries at most.
        if (d->page_files.size() <= size_t(id)) d->page_files.resize(size_t(id) + 1);
        if (!d->page_files[size_t(id)].empty()) return fail(error, "page " + std::to_string(id) + " is named twice");
        d->page_files[size_t(id)] = line.values.count("file") ? line.values.at("file") : "";
    } else if (line.tag == "char") {
        if (d->chars.size() >= chars_max) return fail(error, "more than 65536 chars");
        fnt_char c{};
        // The chain stops at the first field that fails, so the message names that field. Offsets
        // and page may be missing and count as 0; the other fields are required.
        const bool ok = number(line, "id", 0, 0x10FFFF, &c.id, error) && number(line, "x", 0, 65535, &c.x, error) &&
                        number(line, "y", 0, 65535, &c.y, error) && number(line, "width", 0, 4096, &c.width, error) &&
                        number(line, "height", 0, 4096, &c.height, error) &&
                        number(line, "xoffset", -offset_max, 4096, &c.xoffset, error, 0) &&
                        number(line, "yoffset", -offset_max, 4096, &c.yoffset, error, 0) &&
                        number(line, "xadvance", -4096, 4096, &c.xadvance, error) &&
                        number(line, "page", 0, pages_max - 1, &c.page, error, 0);
        if (!ok) return false;
        d->chars.push_back(c);
    }
    // Other tags, such as chars and kerning, and blank lines end up here and are accepted without
    // being used.
    return true;
}

bool parse_text(const std::vector<uint8_t>& bytes, fnt_descriptor* d, std::string* error) {
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::string raw;
    while (std::getline(text, raw)) {
        if (!take_line(split_line(raw), d, error)) return false;
    }
    // The line height is the least height of the cell, so a descriptor cannot do without it. It is
    // a required field of the common line, so a negative value here means that there was no such
    // line.
    if (d->line_height < 0) return fail(error, "no common line");
    return true;
}

// The XML descriptor: the same fields as the text one, each line an
// element (<info .../>, <common .../>, <pages><page .../></pages>,
// <chars><char .../></chars>), its attributes the line's values. Comments,
// the XML declaration and closing tags are skipped; the five predefined
// entities and numeric character references of ASCII are decoded.
bool parse_xml(const std::vector<uint8_t>& bytes, fnt_descriptor* d, std::string* error) {
    const std::string x(bytes.begin(), bytes.end());
    auto decode_entities = [](const std::string& v) {
        std::string out;
        // An ampersand that starts no known entity is copied as it stands and the scan goes on
        // with the next character. Both "&#65;" and "&#x41;" give the letter A; codes above 0x7E
        // stay undecoded.
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] != '&') {
                out += v[i];
                continue;
            }
            const size_t semi = v.find(';', i);
            const std::string name = semi == std::string::npos ? "" : v.substr(i + 1, semi - i - 1);
            static const std::map<std::string, char> named = {{"quot", '"'}, {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}};
            long code = -1;
            if (named.count(name)) code = named.at(name);
            else if (name.size() > 1 && name[0] == '#') code = std::strtol(name.c_str() + (name[1] == 'x' ? 2 : 1), nullptr, name[1] == 'x' ? 16 : 10);
            if (code <= 0 || code > 0x7E) {
                out += v[i];
                continue;
            }
            out += char(code);
            // Moves to the semicolon; the loop's own step then passes it.
            i = semi;
        }
        return out;
    };
    size_t i = 0;
    bool font_seen = false;
    while ((i = x.find('<', i)) != std::string::npos) {
        // Has to come before the general "<!" case below: a comment may hold a '>' of its own, and
        // what follows it would then be read as elements.
        if (x.compare(i, 4, "<!--") == 0) {
            const size_t end = x.find("-->", i + 4);
            if (end == std::string::npos) return fail(error, "an XML comment without its end");
            i = end + 3;
            continue;
        }
        if (x.compare(i, 2, "<?") == 0 || x.compare(i, 2, "</") == 0 || x.compare(i, 2, "<!") == 0) {
            const size_t end = x.find('>', i);
            if (end == std::string::npos) return fail(error, "an XML tag without its end");
            i = end + 1;
            continue;
        }
        fnt_line line;
        ++i;
        while (i < x.size() && (std::isalnum(uint8_t(x[i])) || x[i] == '_')) line.tag += x[i++];
        for (;;) {
            while (i < x.size() && std::isspace(uint8_t(x[i]))) ++i;
            if (i >= x.size()) return fail(error, "the XML element <" + line.tag + "> without its end");
            if (x[i] == '>' || x.compare(i, 2, "/>") == 0) {
                i += x[i] == '>' ? 1 : 2;
                break;
            }
            std::string key;
            while (i < x.size() && x[i] != '=' && !std::isspace(uint8_t(x[i])) && x[i] != '>' && x[i] != '/') key += x[i++];
            while (i < x.size() && std::isspace(uint8_t(x[i]))) ++i;
            // The empty key also catches a stray slash inside an element, at which the key loop
            // stops without moving on.
            if (i >= x.size() || x[i] != '=' || key.empty()) return fail(error, "the XML element <" + line.tag + "> has an attribute without a value");
            ++i;
            while (i < x.size() && std::isspace(uint8_t(x[i]))) ++i;
            if (i >= x.size() || (x[i] != '"' && x[i] != '\'')) return fail(error, "the XML attribute " + key + " is not quoted");
            const char quote = x[i++];
            const size_t end = x.find(quote, i);
            if (end == std::string::npos) return fail(error, "the XML attribute " + key + " without its closing quote");
            // Attributes past the limit are still scanned, so that the position reaches the end of
            // the element, but they are not stored. take_line then refuses the element.
            if (line.values.size() >= values_max) {
                line.too_many = true;
            } else {
                line.values[key] = decode_entities(x.substr(i, end - i));
            }
            i = end + 1;
        }
        // Other XML files may share the ending and have elements with the same tags, so a font
        // element is required before the result counts.
        if (line.tag == "font") font_seen = true;
        if (!take_line(line, d, error)) return false;
    }
    if (!font_seen) return fail(error, "an XML file with no <font> element");
    if (d->line_height < 0) return fail(error, "no <common> element");
    return true;
}

// The binary descriptor (version 3): "BMF", the version byte, then blocks
// of a type byte (1 info, 2 common, 3 pages, 4 chars, 5 kerning pairs) and
// a 32-bit length, little-endian throughout. Info: size (16 bits), flags
// (bit 1 unicode), ... the face name; common: lineHeight, base, scaleW,
// scaleH, pages (16 bits each), flags, four channel bytes; pages: their
// names, each ending in a zero byte; chars: 20 bytes each (id 32 bits; x,
// y, width, height 16 bits; xoffset, yoffset, xadvance signed 16 bits;
// page, channel 8 bits).
bool parse_binary(const std::vector<uint8_t>& bytes, fnt_descriptor* d, std::string* error) {
    // The fourth byte is there because conv_bmfont_binary, which chooses this parser, asks for at
    // least four.
    if (bytes[3] != 3) return fail(error, "a binary BMFont of version " + std::to_string(bytes[3]) + " (version 3 is read)");
    // The bytes 0x10 0x01 give 16 + 256 = 272, and s16 turns 0xFFFF into -1. None of these helpers
    // checks its position, so each use must come after a test that the block is long enough.
    auto u16 = [&](size_t at) { return long(bytes[at] | bytes[at + 1] << 8); };
    auto s16 = [&](size_t at) { return long(int16_t(uint16_t(u16(at)))); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    bool common = false, pages_seen = false;
    size_t at = 4;
    while (at < bytes.size()) {
        if (bytes.size() - at < 5) return fail(error, "a binary BMFont cut inside a block's header");
        const int type = bytes[at];
        const uint32_t length = u32(at + 1);
        at += 5;
        // Compared with the bytes that remain rather than added to the position first, so a huge
        // length cannot wrap around and pass.
        if (length > bytes.size() - at) {
            return fail(error, "block " + std::to_string(type) + " claims " + std::to_string(length) + " bytes, past the file's end");
        }
        const size_t end = at + length;
        switch (type) {
            case 1:
                // The flags are the third byte of the block, so three bytes are enough; the size
                // and the face name are not used.
                if (length < 3) return fail(error, "an info block of " + std::to_string(length) + " bytes");
                d->unicode = (bytes[at + 2] >> 1) & 1;
                break;
            case 2: {
                // Five fields of 16 bits, the flags and four channel bytes make 10 + 1 + 4 = 15.
                // The page count is the fifth field, at offset 8.
                if (length < 15) return fail(error, "a common block of " + std::to_string(length) + " bytes (15 are needed)");
                d->line_height = u16(at);
                d->base = u16(at + 2);
                d->pages = u16(at + 8);
                if (d->line_height > 4096) return fail(error, "a lineHeight of " + std::to_string(d->line_height) + " (0-4096)");
                if (d->base > 4096) return fail(error, "a base of " + std::to_string(d->base) + " (0-4096)");
                if (d->pages < 1 || d->pages > pages_max) {
                    return fail(error, "a BMFont of " + std::to_string(d->pages) + " pages (1-" + std::to_string(pages_max) + ")");
                }
                common = true;
                break;
            }
            case 3: {
                // The position in the list is the page id, so a second block would add names under
                // ids that do not belong to them.
                if (pages_seen) return fail(error, "two blocks of page names");
                pages_seen = true;
                // The names one after the other, each ending in a zero byte.
                for (size_t name = at; name < end;) {
                    // The search ends with the block, so a name without its zero byte cannot run
                    // on into the next block.
                    const auto zero = std::find(bytes.begin() + long(name), bytes.begin() + long(end), uint8_t(0));
                    if (zero == bytes.begin() + long(end)) return fail(error, "a page name without its closing zero byte");
                    if (d->page_files.size() >= size_t(pages_max)) return fail(error, "more than " + std::to_string(pages_max) + " page names");
                    d->page_files.emplace_back(bytes.begin() + long(name), zero);
                    name = size_t(zero - bytes.begin()) + 1;
                }
                break;
            }
            case 4:
                // The block holds no count of its own: its length over 20 is the number of chars,
                // 60 bytes being 3. With whole records only, the reads below stay inside the
                // block.
                if (length % 20 != 0) return fail(error, "a chars block of " + std::to_string(length) + " bytes (20 a char)");
                for (size_t c = at; c < end; c += 20) {
                    if (d->chars.size() >= chars_max) return fail(error, "more than 65536 chars");
                    // x and y are taken as they come. Whether the box lies on its page can be told
                    // only once the page has been read.
                    const fnt_char ch{long(u32(c)), u16(c + 4), u16(c + 6), u16(c + 8), u16(c + 10), s16(c + 12),
                                      s16(c + 14), s16(c + 16), bytes[c + 18]};
                    const std::string which = "char " + std::to_string(u32(c));
                    if (ch.id > 0x10FFFF) return fail(error, which + " is no Unicode character");
                    if (ch.width > 4096 || ch.height > 4096) return fail(error, which + " is wider or higher than 4096");
                    if (ch.xoffset < -offset_max || ch.yoffset < -offset_max) {
                        return fail(error, which + " lies more than " + std::to_string(offset_max) + " pixels left of the pen or above the line");
                    }
                    if (ch.page >= pages_max) return fail(error, which + " is on page " + std::to_string(ch.page));
                    d->chars.push_back(ch);
                }
                break;
            default:
                // Kerning pairs are stepped over unread.
                if (type != 5) return fail(error, "a block of unknown type " + std::to_string(type));
                break;
        }
        // Goes by the length the block gave, not by how far the case read, so unused bytes at a
        // block's end are passed over.
        at = end;
    }
    if (!common) return fail(error, "no common block");
    return true;
}

}  // namespace

bool conv_bmfont_text(const std::vector<uint8_t>& bytes) {
    size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    // The blank after the word is part of the test, so a text that begins with a longer word like
    // "information" is not taken.
    return bytes.size() >= i + 5 && std::memcmp(bytes.data() + i, "info ", 5) == 0;
}

bool conv_bmfont_xml(const std::vector<uint8_t>& bytes) {
    // "<?xml" or "<font" after an optional byte-order mark and blanks.
    size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    while (i < bytes.size() && i < 64 && std::isspace(bytes[i])) ++i;
    if (bytes.size() < i + 5) return false;
    if (std::memcmp(bytes.data() + i, "<font", 5) == 0) return true;
    if (std::memcmp(bytes.data() + i, "<?xml", 5) != 0) return false;
    // An XML declaration alone could open any XML file, so a font element has to show up within
    // the first 512 bytes too.
    const std::string head(bytes.begin() + long(i), bytes.begin() + long(std::min(bytes.size(), i + 512)));
    return head.find("<font") != std::string::npos;
}

bool conv_bmfont_binary(const std::vector<uint8_t>& bytes) {
    // The version byte is not looked at here, so a binary file of another version is still
    // recognised and parse_binary can say which version it is.
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "BMF", 3) == 0;
}

bool conv_bmfont_read(const std::vector<uint8_t>& bytes, const std::string& path, conv_options* options, conv_font* out,
                 std::string* error) {
    // The pages are looked for beside the descriptor: the callback puts this folder before each
    // name it is asked for.
    const std::string folder = folder_part(path);
    return conv_bmfont_read_pages(
        bytes,
        [&](const std::string& name, std::vector<uint8_t>* png, std::string* why) {
            return conv_read_file(folder + name, png, why);
        },
        options, out, error);
}

// Does the reading for both sources of pages. Everything the descriptor alone can show to be wrong
// is checked before the first page is asked for. The font is built in a local and moved to out as
// the last step, so a failure leaves out untouched, though options may have gained notes by then.
bool conv_bmfont_read_pages(const std::vector<uint8_t>& bytes, const conv_bmfont_page_source& read_page, conv_options* options,
                            conv_font* out, std::string* error) {
    fnt_descriptor d;
    if (conv_bmfont_text(bytes)) {
        if (!parse_text(bytes, &d, error)) return false;
    } else if (conv_bmfont_xml(bytes)) {
        if (!parse_xml(bytes, &d, error)) return false;
    } else if (conv_bmfont_binary(bytes)) {
        if (!parse_binary(bytes, &d, error)) return false;
    } else {
        return fail(error, "not a BMFont descriptor");
    }
    const long line_height = d.line_height, base = d.base, unicode = d.unicode;
    conv_codepage code_page;
    if (!conv_codepage_for(*options, "", &code_page, error)) return false;
    // Each page is a file of that folder, named plainly: a name from the
    // descriptor never reaches another folder.
    if (long(d.page_files.size()) < d.pages) {
        return fail(error, d.pages == 1 ? "no page file named"
                                        : "the descriptor names " + std::to_string(d.page_files.size()) + " of its " +
                                              std::to_string(d.pages) + " pages");
    }
    // Every page the descriptor counts is checked, even one that no glyph turns out to use. Names
    // past the count are ignored.
    for (long id = 0; id < d.pages; ++id) {
        const std::string& name = d.page_files[size_t(id)];
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
            name == "..") {
            return fail(error, name.empty() ? "page " + std::to_string(id) + " has no file named"
                                            : "the page \"" + name + "\" is no plain file name beside the .fnt");
        }
    }

    // The glyphs by code, and the cell they need.
    std::map<int, const fnt_char*> by_code;
    // The cell starts at the line height with no width, and each box widens it. With a lineHeight
    // of 16, a box 7 wide at xoffset 1 and 15 high at yoffset 2 gives a cell of 8x17.
    long cell_w = 0, cell_h = line_height;
    int unmapped = 0, cut = 0;
    for (const fnt_char& c : d.chars) {
        // Ids are looked up as characters only when the font says they are Unicode and a code page
        // is in use. Otherwise the id is the code, up to 32766.
        const int code = unicode && !code_page.none ? code_page.code_of(uint32_t(c.id)) : (c.id <= 32766 ? int(c.id) : -1);
        if (code < 0) {
            ++unmapped;
            continue;
        }
        if (c.page >= d.pages) {
            return fail(error, "char " + std::to_string(c.id) + " is on page " + std::to_string(c.page) + " of a font of " +
                                   std::to_string(d.pages) + (d.pages == 1 ? " page" : " pages"));
        }
        if (c.xadvance < 0 || c.xadvance > 255) {
            return fail(error, "char " + std::to_string(c.id) + " advances " + std::to_string(c.xadvance) + " (a .kvx font holds 0-255)");
        }
        // When two chars lead to the same code, the later one replaces the earlier.
        by_code[code] = &c;
        // A char with an empty box, often the space, does not affect the cell but keeps its place
        // and its advance.
        if (c.width > 0 && c.height > 0) {
            cell_w = std::max(cell_w, c.xoffset + c.width);
            cell_h = std::max(cell_h, c.yoffset + c.height);
        }
    }
    if (by_code.empty()) return fail(error, "no char of the font names a character of " + code_page.name);
    if (cell_w > 255 || cell_h > 255) {
        return fail(error, "the glyphs need a cell of " + std::to_string(cell_w) + "x" + std::to_string(cell_h) +
                               " pixels (a .kvx font holds 255 a side)");
    }
    // Asked before f.reset sizes the font: the count runs to the highest code, so one char with a
    // high code makes a large font even if there are few glyphs.
    if (!conv_pixels_fit(cell_w, cell_h, by_code.rbegin()->first + 1, error)) return false;

    // The pages the glyphs are on, read one at a time; the first decides
    // the font's depth, its clear pixel and palette.
    std::vector<long> used;
    // Only pages that a placed glyph lies on are read. Sorting puts equal ids next to each other,
    // as unique needs, and makes used[0] the lowest page. The list cannot be empty, because
    // by_code is not.
    for (const auto& entry : by_code) used.push_back(entry.second->page);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    auto read_one = [&](long id, page_image* page) {
        const std::string& name = d.page_files[size_t(id)];
        std::vector<uint8_t> png;
        if (!read_page(name, &png, error)) return false;
        if (!decode(png, page, error)) return fail(error, "page " + name + ": " + *error);
        return true;
    };
    page_image first;
    if (!read_one(used[0], &first)) return false;
    conv_font f;
    const bool deep = first.channels == 1;
    // A clear pixel given in the options wins. Failing that, a palette page gives its first fully
    // transparent entry, and without one the index is 0.
    int clear = options->clear_pixel >= 0 ? options->clear_pixel : 0;
    if (deep && options->clear_pixel < 0) {
        for (size_t i = 0; i < first.alpha.size(); ++i) {
            if (first.alpha[i] == 0) {
                clear = int(i);
                break;
            }
        }
    }
    f.clear_pixel = clear;
    f.reset(int(cell_w), int(cell_h), deep ? 8 : 1, by_code.rbegin()->first + 1);
    // Codes without a glyph keep -1, which sets them apart from a glyph whose advance is 0.
    std::vector<int> advances(size_t(f.count), -1);
    for (const auto& [code, c] : by_code) advances[size_t(code)] = int(c->xadvance);
    for (long id : used) {
        // Lives for one turn of the loop, so no more than two pages are held at a time: this one
        // and the first, whose depth and palette the others are compared with.
        page_image other;
        if (id != used[0] && !read_one(id, &other)) return false;
        const page_image& page = id == used[0] ? first : other;
        // A font has one depth for all its glyphs, so palette and RGBA pages cannot be mixed.
        if ((page.channels == 1) != deep) {
            return fail(error, "page " + d.page_files[size_t(id)] + " is " + (deep ? "no palette" : "a palette") +
                                   " PNG, page " + d.page_files[size_t(used[0])] + (deep ? " is one" : " is not"));
        }
        if (deep && page.colors.size() == first.colors.size() &&
            !std::equal(page.colors.begin(), page.colors.end(), first.colors.begin(), [](const png_color& a, const png_color& b) {
                return a.red == b.red && a.green == b.green && a.blue == b.blue;
            })) {
            options->notes.push_back("page " + d.page_files[size_t(id)] + "'s palette differs from the first page's: its indexes are kept");
        }
        for (const auto& [code, c] : by_code) {
            if (c->page != id) continue;
            // Must come before the pixel loops, which index the page without further checks. The
            // fields were limited to small ranges when parsed, so the sums cannot overflow.
            if (c->x + c->width > long(page.width) || c->y + c->height > long(page.height)) {
                return fail(error, "char " + std::to_string(c->id) + " lies outside its page");
            }
            for (long row = 0; row < c->height; ++row) {
                for (long col = 0; col < c->width; ++col) {
                    const long cx = c->xoffset + col, cy = c->yoffset + row;
                    const size_t at = (size_t(c->y + row) * page.width + size_t(c->x + col)) * size_t(page.channels);
                    // A palette page gives its index as it is. An RGBA pixel is ink when it is at
                    // least half opaque and bright enough: white gives 255 and counts, pure red
                    // gives 299 * 255 / 1000 = 76 and does not, and a pixel with alpha below 128
                    // is clear whatever its colour.
                    const uint8_t* p = &page.pixels[at];
                    const uint8_t v =
                        deep ? p[0] : uint8_t(p[3] >= 128 && (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000 >= 128);
                    const bool ink = deep ? v != clear : v != 0;
                    // Only the left and top need a test, since the cell was made wide and high
                    // enough for the far side of every box. Clear pixels outside are dropped
                    // without being counted, so the note speaks of lost ink only.
                    if (cx < 0 || cy < 0) {
                        cut += ink;
                        continue;
                    }
                    f.pixels[f.index(code, int(cx), int(cy))] = v;
                }
            }
        }
    }
    const page_image& page = first;
    if (unmapped > 0) {
        options->notes.push_back(std::to_string(unmapped) + " chars with no code in " + code_page.name + " left out");
    }
    // Presence comes from the descriptor, not from the pixels, so a glyph with no ink still counts
    // as one.
    f.present.assign(size_t(f.count), 0);
    for (const auto& entry : by_code) f.present[size_t(entry.first)] = 1;
    if (unicode) {
        options->font_page = code_page.name;
        options->by_character = true;
        options->page_known = true;
    }
    // Measured from the cell's final height, which may exceed the line height: a cell grown to 17
    // with a base of 12 has a descent of 5. A base that was not given, or that lies below the
    // cell, sets nothing.
    if (base >= 0 && base <= f.height) options->cell_descent = int(f.height - base);
    if (cut > 0) options->notes.push_back(std::to_string(cut) + " ink pixels left of the pen or above the line cut");
    if (deep) {
        // The colours come from the first page only, also when the indexes of the others were
        // drawn for a different palette.
        const std::vector<RGB_color_typ> six = conv_png_dac_colors(page.colors);
        conv_palette_run(six, &f, &options->notes);
    }
    if (!conv_fit_spacing(&f, advances, error)) return false;
    *out = std::move(f);
    return true;
}

namespace {

bool recognise_row(const std::vector<uint8_t>& bytes) {
    // The same three tests by which conv_bmfont_read_pages picks its parser, so whatever is
    // recognised here also finds one there.
    return conv_bmfont_text(bytes) || conv_bmfont_xml(bytes) || conv_bmfont_binary(bytes);
}

bool read_row(const conv_input& in, conv_options* options, conv_font* out, std::string* error) {
    // When the input brings its own source for the files beside it, the pages come from there;
    // otherwise they are read from the folder of its path.
    if (in.beside) return conv_bmfont_read_pages(in.bytes, in.beside, options, out, error);
    return conv_bmfont_read(in.bytes, in.path, options, out, error);
}

bool write_row(const conv_font& font, conv_options* options, conv_output* out, std::string* error) {
    // This writer puts several files on the disk itself, under names made from out->path, and
    // hands back no bytes. The flag is set before the call, so it is set on failure too.
    out->written = true;
    return conv_bmfont_write(font, options, out->path, error);
}

}  // namespace

// One row serves all three kinds of descriptor, because the reader tells them apart by their first
// bytes and not by the ending.
const conv_format conv_bmfont_format = {
    .name = "bmfont",
    .endings = "fnt xml",
    .help = "  bmfont .fnt              BMFont text and PNG pages (write; read: text, XML or\n"
            "                           binary, every page)\n",
    .recognise = recognise_row,
    .read = read_row,
    .write = write_row,
    .reads_beside = true,
    .source_page = true,
};
