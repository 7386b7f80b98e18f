/*
 * Writes a font as the text of a C header. It always starts from the bytes conv_kvx_bytes makes,
 * then either prints them as one array or, with --layout, cuts them into advances, glyph block and
 * palette. The cuts are computed from the order and sizes of the parts in that byte form, so a
 * change to conv_kvx_bytes has to be matched here. The whole text is built in memory and handed
 * over only at the end.
 */
#include "csource_format.h"

#include <cstdio>
#include <sstream>

#include "kvx_format.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// Tests plain ASCII ranges, so the answer does not depend on the locale.
bool identifier(const std::string& s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// `bytes` as the initialiser of an array, 16 to a line.
void put_array(std::ostringstream& out, const std::string& type, const std::string& name,
               const std::vector<uint8_t>& bytes) {
    // An empty initialiser is not C: an array of nothing holds one zero.
    out << "static const " << type << " " << name << "[" << (bytes.empty() ? 1 : bytes.size()) << "] = {";
    // Matches the length of 1 declared above for an empty vector; the loop then adds nothing.
    if (bytes.empty()) out << "0";
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", bytes[i]);
        // A line break goes before bytes 0, 16, 32 and so on, and the last byte gets no comma.
        out << (i % 16 == 0 ? "\n    " : " ") << hex << (i + 1 < bytes.size() ? "," : "");
    }
    out << "\n};\n";
}

}  // namespace

// Builds the name from the last part of the path: "fonts/big-8x16.h" gives big_8x16, and "8x16.h"
// gives font_8x16, since an identifier cannot start with a digit.
std::string conv_csource_name(const std::string& path) {
    std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // Cuts at the first dot, so "a.b.h" gives a. A dot in first place is not a cut but becomes an
    // underscore: ".h" gives _h.
    const size_t dot = base.find('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    std::string name;
    for (char c : base) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += ok ? c : '_';
    }
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name = "font_" + name;
    return name;
}

bool conv_csource_write(const conv_font& font, const conv_options* options, const std::string& path,
                   std::vector<uint8_t>* out, std::string* error) {
    const std::string name = options->name.empty() ? conv_csource_name(path) : options->name;
    // A name given with --name is refused when it does not fit, not altered, so the arrays are
    // never called something the user did not ask for.
    if (!identifier(name)) return fail(error, "--name " + name + " is not a C identifier (letters, digits, _)");
    std::vector<uint8_t> file;
    // Both forms are printed from these bytes, so the header holds the same data as the .kvx form
    // of the font.
    if (!conv_kvx_bytes(font, &file, error)) return false;

    std::ostringstream s;
    // The guard is derived from the array name, so big_8x16 gives KVX_FONT_BIG_8X16_H and headers
    // of differently named fonts can be included together, as long as the names differ in more
    // than case.
    std::string guard = name;
    for (char& c : guard) c = char(std::toupper(static_cast<unsigned char>(c)));
    guard = "KVX_FONT_" + guard + "_H";
    s << "/* A .kvx font as C source, written by kvxconv: " << font.count << " glyphs of " << font.width << "x"
      << font.height << ", " << font.bits_per_pixel << " bit" << (font.bits_per_pixel == 1 ? "" : "s")
      << " per pixel, spacing option " << font.spacing << " (" << conv_spacing_name(font.spacing) << "). */\n";
    s << "#ifndef " << guard << "\n#define " << guard << "\n\n";
    if (!options->layout) {
        s << "/* The bytes of the .kvx file; Lettra::Load(" << name << ", " << name
          << "_size) reads them as it reads the file. */\n";
        put_array(s, "unsigned char", name, file);
        // An enumerator is a constant expression in C, so it can size other arrays, which a const
        // variable there cannot portably do.
        s << "enum { " << name << "_size = " << file.size() << " };\n";
    } else {
        // The advance table is in the bytes only with Font_Defined_Space, one byte for each glyph
        // code; otherwise it takes no room.
        const size_t kern = font.spacing == Font_Defined_Space ? size_t(font.count) : 0;
        // What remains is the glyph block. The 10 are the 8 header bytes and the two bytes of
        // colour count and offset; each palette entry takes 3. An 8x16 font of 256 glyphs at 1
        // bit, with advances and no palette, has 8 + 256 + 4097 + 2 = 4363 bytes, and 4363 - 10 -
        // 256 gives 4097 again.
        const size_t block = file.size() - 10 - kern - 3 * font.palette.size();
        const std::vector<uint8_t> advances(file.begin() + 8, file.begin() + 8 + std::ptrdiff_t(kern));
        const std::vector<uint8_t> glyphs(file.begin() + 8 + std::ptrdiff_t(kern),
                                          file.begin() + 8 + std::ptrdiff_t(kern + block));
        // Counted back from the end, where the palette entries are the last thing in the bytes.
        const std::vector<uint8_t> palette(file.end() - std::ptrdiff_t(3 * font.palette.size()), file.end());
        s << "/* The font record's fields (KVX_Font_Header, kern, the palette trailer). */\n";
        s << "enum {\n"
          << "    " << name << "_version = " << font.version << ",\n"
          << "    " << name << "_height = " << font.height << ",\n"
          << "    " << name << "_width = " << font.width << ",\n"
          << "    " << name << "_bits_per_pixel = " << font.bits_per_pixel << ",\n"
          << "    " << name << "_character_num = " << font.count << ",\n"
          << "    " << name << "_clear_pixel = " << font.clear_pixel << ",\n"
          << "    " << name << "_kern = " << font.spacing << ",\n"
          << "    " << name << "_color_num = " << font.palette.size() << ",\n"
          << "    " << name << "_color_offset = " << font.color_offset << "\n};\n\n";
        s << "/* " << name << "_advances: with kern 4, the advance of each glyph code in pixels\n"
          << "   (" << kern << " entries; a font of another spacing option has none and keeps\n"
          << "   kern_string null). */\n";
        // Written even when there are no advances, so the header defines the same names for every
        // font; the array then holds its single zero.
        put_array(s, "unsigned char", name + "_advances", advances);
        // The formula goes out as text while the number beside it is the size cut from the bytes,
        // so the two agree only as long as the glyph block keeps this packing.
        s << "\n/* " << name << "_glyphs: the glyph block, floor(height * width * bits_per_pixel\n"
          << "   * character_num / 8) + 1 = " << block << " bytes. Pixel (col, row) of glyph c is pixel\n"
          << "   p = c * height * width + row * width + col and starts at bit p * bits_per_pixel:\n"
          << "   with 8 bits byte p, a palette index (clear_pixel is background); with 1 bit byte\n"
          << "   p / 8 under the mask 0x80 >> (p % 8), set for ink. Nothing separates rows or\n"
          << "   glyphs; the bits after the last pixel carry none. */\n";
        put_array(s, "unsigned char", name + "_glyphs", glyphs);
        s << "\n/* " << name << "_palette: color_num entries of red, green, blue (0-63 each) for the\n"
          << "   palette registers from color_offset on. */\n";
        put_array(s, "unsigned char", name + "_palette", palette);
    }
    s << "\n#endif\n";
    const std::string text = s.str();
    out->assign(text.begin(), text.end());
    return true;
}

namespace {

// Only fills out->bytes and opens no file; the path serves to name the arrays.
bool write_row(const conv_font& font, conv_options* options, conv_output* out, std::string* error) {
    return conv_csource_write(font, options, out->path, &out->bytes, error);
}

}  // namespace

const conv_format conv_c_format = {
    .name = "c",
    .endings = "h c",
    .help = "  c     .h .c              C source: the .kvx bytes as an array (write)\n",
    .write = write_row,
    .refusal = "C source is written only",
    .keeps_characters = false,
};
