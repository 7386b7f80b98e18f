/*
 * Writes a bitmap font as TrueType by describing it in text and having a Python child process
 * build the outlines. The description holds a name line, a cell line and one line a glyph with its
 * code, character, advance and ink pixels. It goes into a temporary folder, the child turns it
 * into a font file there, and that file is read back and written to the requested path. The output
 * path is therefore not touched until the child has succeeded.
 */
#include "truetype_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "conv_child.h"
#include "conv_codepage.h"
#include "conv_files.h"
#include "conv_ttf_script.h"
#include "scalable_format.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

constexpr int unit = 64;  // font units a pixel: FreeType's 26.6 pixels are exact at the cell's size

// The child's words without FontForge's banner.
std::string said(const std::string& output) {
    std::istringstream lines(output);
    std::string line, out;
    while (std::getline(lines, line)) {
        // Skips blank lines as well, so that the words left join into one line for an error
        // message.
        if (line.rfind("Program root:", 0) == 0 || line.empty()) continue;
        out += (out.empty() ? "" : "; ") + line;
    }
    return out;
}

}  // namespace

bool conv_truetype_write(const conv_font& font, conv_options* options, const std::string& path, std::string* error) {
    if (font.width < 1 || font.height < 1) return fail(error, "a TrueType font needs glyphs of at least one pixel");
    conv_writer_start start;
    if (!conv_writer_open(font, conv_ttf_format, options, &start, error)) return false;
    const std::vector<int>& advances = start.advances;
    const conv_codepage& page = start.page;
    const int descent = conv_writer_descent(font, *options);
    // Taken as the remainder, so ascent and descent add up to the cell's height exactly.
    const int ascent = font.height - descent;

    std::ostringstream d;
    std::string name = options->name.empty() ? std::filesystem::path(path).stem().string() : options->name;
    for (char& c : name) {
        // The description is read line by line, so a line break in the name would cut its line
        // short and start a false one.
        if (c == '\n' || c == '\r') c = ' ';
    }
    d << "name " << name << "\n";
    d << "cell " << font.width << " " << font.height << " " << ascent << " " << descent << " " << unit << "\n";
    std::vector<int32_t> seen;
    int glyphs = 0;
    for (int c = 0; c < font.count; ++c) {
        if (!conv_has_glyph(font, c, page)) continue;
        int32_t u = page.none ? -1 : page.char_of(c);
        // When two codes share a character, the lower code gets it and the later one is written
        // with -1, so its shape is still in the font but has no character.
        if (u >= 0 && std::find(seen.begin(), seen.end(), u) != seen.end()) u = -1;  // one glyph a character
        if (u >= 0) seen.push_back(u);
        d << "glyph " << c << " " << u << " " << std::max(0, advances[size_t(c)]);
        for (int row = 0; row < font.height; ++row) {
            for (int col = 0; col < font.width; ++col) {
                // Ink goes out as column,row pairs counted from the cell's top left; a blank glyph
                // has none but still keeps its line and its advance.
                if (font.ink(c, col, row)) d << " " << col << "," << row;
            }
        }
        d << "\n";
        ++glyphs;
    }
    if (glyphs == 0) return fail(error, "the font has no glyph to write");
    if (!page.none) options->named_page = page.name;
    if (font.bits_per_pixel == 8) options->notes.push_back("the glyphs' colours are not kept: TrueType outlines are of one colour");

    // Declared at this level so that it stays in scope until the child's file has been read back.
    conv_temp_folder folder;
    if (!folder.make("kvxconv-ttf")) return fail(error, "cannot make a temporary folder");
    const std::string description = folder.path + "/font.txt", made = folder.path + "/font.ttf";
    {
        std::ofstream out(description, std::ios::binary);
        out << d.str();
        // The flush brings write errors out here, and the end of the block closes the file before
        // the child opens it.
        if (!out.flush()) return fail(error, "cannot write the font's description for FontForge");
    }
    std::string output;
    int status = 127;
    // Status 127 stands for a Python that did not start and 3 for one without FontForge's module;
    // both lead on to the next candidate. Other failures end the search, since a second Python
    // would be given the same font. The output is emptied so that the message quotes the last
    // attempt alone.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        output.clear();
        status = conv_run_child(python, {"-I", "-c", conv_ttf_script, description, made}, &output);
        if (status != 127 && status != 3) break;  // started, with FontForge's module
    }
    if (status == 127 || status == 3) {
        return fail(error, "TrueType files are written by FontForge's Python module, which is not installed "
                           "(Debian package python3-fontforge)");
    }
    if (status != 0) return fail(error, "FontForge could not write the font: " + said(output));
    std::vector<uint8_t> bytes;
    if (!conv_read_file(made, &bytes, error)) return fail(error, "FontForge wrote no font: " + said(output));
    return conv_write_file(path, bytes, error);
}

namespace {

bool write_row(const conv_font& font, conv_options* options, conv_output* out, std::string* error) {
    // The writer puts the file at the path itself instead of handing bytes back. The mark is set
    // before the call and so stands after a failure too.
    out->written = true;
    return conv_truetype_write(font, options, out->path, error);
}

}  // namespace

const conv_format conv_ttf_format = {
    .name = "ttf",
    .endings = "ttf",
    .help = "  ttf   .ttf .otf .ttc     scalable fonts, rendered by FreeType at --size (read);\n"
            "                           .ttf: pixels as squares, through FontForge (write)\n",
    .read = conv_read_bytes<conv_scalable_read>,
    .write = write_row,
    .needs_size = true,
    .light_on_dark = true,
    .source_page = true,
};
