// kvxconv: converts bitmap fonts between .kvx and the formats people
// exchange (BDF, PSF, yaff, PNG glyph sheets; raw ROM dumps in), and shows
// a font's fields. Each format lives in its own module; every font passes
// through the font core on its way, so what a .kvx font cannot hold is
// refused before anything is written.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bdf_format.h"
#include "bmfont_format.h"
#include "conv_codepage.h"
#include "conv_files.h"
#include "conv_font.h"
#include "csource_format.h"
#include "freetype_format.h"
#include "ttf_format.h"
#include "kvx_format.h"
#include "kvx_record.h"
#include "pcf_format.h"
#include "png_format.h"
#include "psf_format.h"
#include "rom_format.h"
#include "yaff_format.h"

namespace {

const char* const help =
    "Usage: kvxconv [options] INPUT OUTPUT\n"
    "       kvxconv --info [options] FILE\n"
    "Converts a bitmap font from INPUT to OUTPUT. The formats follow from the\n"
    "file endings, or from --from and --to:\n"
    "  kvx   .kvx               the toolkit's fonts (read, write)\n"
    "  bdf   .bdf               BDF 2.1, 1-bit fonts (read, write)\n"
    "  psf   .psf .psfu         PC Screen Font 2 (read, write), PSF 1 (read)\n"
    "  yaff  .yaff              yaff text, 1-bit fonts (read, write)\n"
    "  png   .png               a glyph sheet, 16 glyphs a row (read, write)\n"
    "  rom   .rom .fnt .f08 ... a raw 8-wide character ROM dump (read)\n"
    "  pcf   .pcf               an X server font, through FreeType (read)\n"
    "  bmfont .fnt              BMFont text and PNG pages (write; read: text or binary, one page)\n"
    "  c     .h .c              C source: the .kvx bytes as an array (write)\n"
    "  ttf   .ttf .otf .ttc     scalable fonts, rendered by FreeType at --size (read);\n"
    "                           .ttf: pixels as squares, through FontForge (write)\n"
    "Inputs may be gzip'd (.gz after the ending).\n"
    "\n"
    "Options:\n"
    "  --from FORMAT, --to FORMAT   the input's and the output's format\n"
    "  --info                       print the font's header, spacing, palette and\n"
    "                               glyph count instead of converting\n"
    "  --glyphs N                   keep codes 0..N-1 (blank glyphs added past the end)\n"
    "  --range FIRST-LAST           keep codes FIRST..LAST (each decimal or 0x hex)\n"
    "  --first CODE                 the code of the input's first glyph (a sheet of\n"
    "                               the 96 ASCII glyphs: --first 32)\n"
    "  --codepage NAME              the code page of the font's codes 0-255, any\n"
    "                               name iconv knows (CP437, CP850, CP866, KOI8-R,\n"
    "                               ISO-8859-5 ...), or none: codes taken as they\n"
    "                               stand. Default: CP437 (or the one kvxconv\n"
    "                               wrote a BDF or yaff file for; a font of\n"
    "                               another code page is turned into it). The DOS\n"
    "                               pages have the PC's pictures at 1-31 and 127\n"
    "                               (NAME-controls: control characters there). A\n"
    "                               FILE: a screen font map (.sfm) or a PSF font's\n"
    "                               own Unicode table as the code page\n"
    "                               A Unicode font (PSF table, BDF ISO10646, yaff\n"
    "                               u+ labels) fills each code with the glyph of its\n"
    "                               character; BDF, PSF and yaff out name them\n"
    "  --spacing N                  give the result spacing option N (0 width + 1,\n"
    "                               1 width, 2 ink width, 3 ink width + 1, 4 a table;\n"
    "                               4 keeps the advances the font had)\n"
    "  --descent N                  BDF, yaff, BMFont, TrueType out: rows below the\n"
    "                               baseline (else the source's own, else\n"
    "                               found from the digits and capitals)\n"
    "  --charset REGISTRY-ENCODING  BDF out: the codes as they are under that name;\n"
    "                               codepage: under the code page's own registry\n"
    "                               (IBM-CP437, KOI8-R ...); default unicode:\n"
    "                               ISO10646-1, each code as its character\n"
    "  --name NAME                  BDF, yaff, BMFont and TrueType out: the family\n"
    "                               name; C source out: the array's name\n"
    "  --cell WxH                   PNG in: the cell of a sheet without kvx layout\n"
    "  --gap N                      PNG: pixels between and around cells (default 1)\n"
    "  --count N                    PNG in: glyphs to read (default the whole grid)\n"
    "  --depth 1|8                  PNG in: 1-bit (by threshold) or 8-bit (palette\n"
    "                               indexes of a palette PNG); scalable fonts in:\n"
    "                               monochrome or grey levels onto a ramp\n"
    "  --threshold N                PNG in, 1 bit: luminance 0-255 that splits ink\n"
    "                               from paper (default 128)\n"
    "  --clear N                    PNG, BMFont, scalable fonts in, 8 bits: the clear\n"
    "                               pixel (default 0; BMFont: its transparent index)\n"
    "  --ink RRGGBB, --paper RRGGBB, --gap-color RRGGBB\n"
    "                               PNG, 1 bit: the colours (default 000000, ffffff,\n"
    "                               808080); reading takes ink on the ink's side\n"
    "  --gap-index N                PNG out, 8 bits: the gaps' palette index (default 7)\n"
    "  --size PX                    scalable fonts in: pixels per em\n"
    "  --clip                       scalable fonts in: keep the size's cell (its\n"
    "                               ascender, descender and widest advance) and cut\n"
    "                               the ink outside it, said in a note; without it\n"
    "                               the cell grows to hold every glyph whole\n"
    "  --levels N, --ramp FIRST     scalable fonts in at --depth 8: grey levels onto N\n"
    "                               palette entries from FIRST on (default 8 from 16),\n"
    "                               --paper to --ink (default 000000 to ffffff)\n"
    "  --layout                     C source out: the record's fields, advance table,\n"
    "                               glyph block and palette as arrays of their own\n"
    "  --help                       this text\n"
    "  --version                    the program's version\n"
    "\n"
    "Exit status: 0 done; 1 the conversion failed (nothing written, an existing\n"
    "OUTPUT untouched); 2 a usage error.\n";

// The options that take a value (--name VALUE or --name=VALUE).
bool takes_value(const std::string& option) {
    static const char* const names[] = {"--from",  "--to",    "--glyphs", "--spacing",   "--descent",   "--charset",
                                        "--name",  "--cell",  "--gap",    "--count",     "--depth",     "--threshold",
                                        "--clear", "--gap-index", "--ink", "--paper", "--gap-color",
                                        "--range", "--first", "--codepage",
                                        "--size", "--levels", "--ramp"};
    for (const char* name : names) {
        if (option == name) return true;
    }
    return false;
}

int usage(const std::string& what) {
    std::fprintf(stderr, "kvxconv: %s (kvxconv --help lists the options)\n", what.c_str());
    return 2;
}

int failure(const std::string& what) {
    std::fprintf(stderr, "kvxconv: %s\n", what.c_str());
    return 1;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The format a file name's ending names; "" when none does.
std::string format_of(std::string name) {
    name = lower(name);
    if (ends_with(name, ".gz")) name.resize(name.size() - 3);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    const std::string ext = name.substr(dot + 1);
    if (ext == "kvx" || ext == "bdf" || ext == "yaff" || ext == "png") return ext;
    if (ext == "h" || ext == "c") return "c";
    if (ext == "ttf") return "ttf";
    if (ext == "otf" || ext == "ttc" || ext == "pfb" || ext == "pfa") return "scalable";
    if (ext == "psf" || ext == "psfu") return "psf";
    if (ext == "pcf") return "pcf";
    if (ext == "fnt") return "fnt";  // BMFont text, or a ROM dump (told by the bytes)
    if (ext == "rom" || ext == "bin") return "rom";
    if (ext.size() >= 2 && ext[0] == 'f' && ext.find_first_not_of("0123456789", 1) == std::string::npos) return "rom";
    return "";
}

// Why a file's name gives no format: an ending of a font format that is
// not read or written here is named as such; any other asks for the option.
std::string no_format(const std::string& name, const char* option) {
    std::string base = lower(name);
    if (ends_with(base, ".gz")) base.resize(base.size() - 3);
    const size_t dot = base.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : base.substr(dot + 1);
    if (ext == "hex") return name + " is a Unifont .hex file, which kvxconv does not read (hex2bdf turns it into BDF)";
    if (ext == "fon") return name + " is a Windows .fon font, which kvxconv does not read";
    return "cannot tell the format of " + name + " from its name: give " + option;
}

bool known(const std::string& format) {
    return format == "kvx" || format == "bdf" || format == "psf" || format == "yaff" || format == "png" || format == "rom" ||
           format == "c" || format == "bmfont" || format == "ttf" || format == "scalable" || format == "pcf";
}

bool parse_int(const std::string& s, long lo, long hi, long* out, int base = 10) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, base);
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool parse_color(const std::string& s, uint32_t* out) {
    std::string hex = s;
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    long v;
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    if (!parse_int(hex, 0, 0xFFFFFF, &v, 16)) return false;
    *out = uint32_t(v);
    return true;
}

bool read_font(const std::string& path, const std::string& format, conv_options* options, conv_font* font,
               std::string* error) {
    if (format == "kvx") return conv_kvx_read_file(path, font, error);
    std::vector<uint8_t> bytes;
    if (!conv_read_file(path, &bytes, error)) return false;
    bool ok = false;
    if (format == "bdf") ok = conv_bdf_read(bytes, options, font, error);
    if (format == "psf") ok = conv_psf_read(bytes, options, font, error);
    if (format == "yaff") ok = conv_yaff_read(bytes, options, font, error);
    if (format == "png") ok = conv_png_read(bytes, options, font, error);
    if (format == "rom") ok = conv_rom_read(bytes, options, font, error);
    if (format == "pcf") ok = conv_pcf_read(bytes, options, font, error);
    if (format == "fnt") {
        ok = conv_bmfont_text(bytes) || conv_bmfont_binary(bytes) ? conv_bmfont_read(bytes, path, options, font, error) : conv_rom_read(bytes, options, font, error);
    }
    if (format == "bmfont") ok = conv_bmfont_read(bytes, path, options, font, error);
    if (format == "ttf" || format == "scalable") ok = conv_freetype_read(bytes, options, font, error);
    if (!ok) *error = path + ": " + *error;
    return ok;
}

void print_info(const std::string& path, const std::string& format, const conv_font& f) {
    const long long bits = (long long)f.width * f.height * f.bits_per_pixel * f.count;
    std::printf("file: %s (%s)\n", path.c_str(), format.c_str());
    std::printf("version: %d\n", f.version);
    std::printf("height: %d\n", f.height);
    std::printf("width: %d\n", f.width);
    std::printf("bits_per_pixel: %d\n", f.bits_per_pixel);
    std::printf("character_num: %d\n", f.count);
    std::printf("clear_pixel: %d\n", f.clear_pixel);
    std::printf("glyph block: %lld bytes\n", bits / 8 + 1);
    std::printf("spacing: %d (%s)\n", f.spacing, conv_spacing_name(f.spacing));
    if (f.spacing == Font_Defined_Space && !f.advances.empty()) {
        std::printf("advances:");
        for (size_t i = 0; i < f.advances.size(); ++i) std::printf("%s%d", i % 16 == 0 ? "\n  " : " ", f.advances[i]);
        std::printf("\n");
    }
    std::printf("palette: %zu entries at %d\n", f.palette.size(), f.color_offset);
    for (size_t i = 0; i < f.palette.size(); ++i) {
        std::printf("  %3zu: %2d %2d %2d\n", (f.color_offset + i) & 255, f.palette[i].red, f.palette[i].green,
                    f.palette[i].blue);
    }
}

}  // namespace

int main(int argc, char** argv) {
    conv_options options;
    std::string from, to;
    bool info = false;
    long glyphs = -1, spacing = -1;
    int colors_given = 0;  // 1 --ink, 2 --paper
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (arg == "--help" || arg == "-h") {
            std::fputs(help, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("kvxconv %s\n", KVXCONV_VERSION);
            return 0;
        }
        if (arg == "--info") {
            info = true;
            continue;
        }
        if (arg == "--layout") {
            options.layout = true;
            continue;
        }
        if (arg == "--clip") {
            options.clip = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            if (arg == "--" && i + 1 < argc) arg = argv[++i];
            files.push_back(arg);
            continue;
        }
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        if (!takes_value(arg)) return usage("unknown option " + arg);
        if (eq == std::string::npos) {
            if (i + 1 >= argc) return usage(arg + " needs a value");
            value = argv[++i];
        }
        long v;
        if (arg == "--from") {
            from = lower(value);
            if (!known(from)) return usage("unknown format " + value);
        } else if (arg == "--to") {
            to = lower(value);
            if (!known(to)) return usage("unknown format " + value);
        } else if (arg == "--glyphs") {
            if (!parse_int(value, 0, 32767, &glyphs)) return usage("--glyphs takes 0-32767");
            options.glyphs = int(glyphs);
        } else if (arg == "--range") {
            const size_t dash = value.find('-', 1);
            long a, b;
            if (dash == std::string::npos || !parse_int(value.substr(0, dash), 0, 32766, &a, 0) ||
                !parse_int(value.substr(dash + 1), 0, 32766, &b, 0) || b < a) {
                return usage("--range takes FIRST-LAST, codes 0-32766, FIRST at most LAST");
            }
            options.range_first = int(a);
            options.range_last = int(b);
        } else if (arg == "--first") {
            if (!parse_int(value, 0, 32766, &v, 0)) return usage("--first takes a code 0-32766");
            options.first = int(v);
        } else if (arg == "--codepage") {
            conv_codepage page;
            std::string why;
            if (!conv_codepage_open(value, &page, &why)) return usage("--codepage: " + why);
            options.codepage = value;
        } else if (arg == "--spacing") {
            if (!parse_int(value, 0, 4, &spacing)) return usage("--spacing takes 0-4");
        } else if (arg == "--descent") {
            if (!parse_int(value, 0, 255, &v)) return usage("--descent takes 0-255");
            options.descent = int(v);
        } else if (arg == "--charset") {
            options.charset = value;
        } else if (arg == "--name") {
            options.name = value;
        } else if (arg == "--cell") {
            const size_t x = lower(value).find('x');
            long w, h;
            if (x == std::string::npos || !parse_int(value.substr(0, x), 1, 255, &w) ||
                !parse_int(value.substr(x + 1), 1, 255, &h)) {
                return usage("--cell takes WxH, each 1-255");
            }
            options.cell_width = int(w);
            options.cell_height = int(h);
        } else if (arg == "--gap") {
            if (!parse_int(value, 0, 64, &v)) return usage("--gap takes 0-64");
            options.gap = int(v);
        } else if (arg == "--count") {
            if (!parse_int(value, 0, 32767, &v)) return usage("--count takes 0-32767");
            options.count = int(v);
        } else if (arg == "--depth") {
            if (!parse_int(value, 1, 8, &v) || (v != 1 && v != 8)) return usage("--depth takes 1 or 8");
            options.depth = int(v);
        } else if (arg == "--threshold") {
            if (!parse_int(value, 0, 256, &v)) return usage("--threshold takes 0-256");
            options.threshold = int(v);
        } else if (arg == "--clear") {
            if (!parse_int(value, 0, 255, &v)) return usage("--clear takes 0-255");
            options.clear_pixel = int(v);
        } else if (arg == "--gap-index") {
            if (!parse_int(value, 0, 255, &v)) return usage("--gap-index takes 0-255");
            options.gap_index = int(v);
        } else if (arg == "--size") {
            if (!parse_int(value, 1, 255, &v)) return usage("--size takes 1-255");
            options.size = int(v);
        } else if (arg == "--levels") {
            if (!parse_int(value, 1, 255, &v)) return usage("--levels takes 1-255");
            options.levels = int(v);
        } else if (arg == "--ramp") {
            if (!parse_int(value, 0, 255, &v)) return usage("--ramp takes 0-255");
            options.ramp_first = int(v);
        } else if (arg == "--ink" || arg == "--paper" || arg == "--gap-color") {
            uint32_t* target = arg == "--ink" ? &options.ink : arg == "--paper" ? &options.paper : &options.gap_color;
            colors_given |= arg == "--ink" ? 1 : arg == "--paper" ? 2 : 0;
            if (!parse_color(value, target)) return usage(arg + " takes a colour RRGGBB");
        } else {
            return usage("unknown option " + arg);
        }
    }
    if (files.size() != (info ? 1u : 2u)) {
        return usage(info ? "--info takes one FILE" : "give an INPUT and an OUTPUT");
    }
    const std::string input = files[0];
    if (from.empty()) from = format_of(input);
    if (from.empty()) return usage(no_format(input, "--from"));

    if (from == "c") return usage("C source is written only");
    if (from == "ttf" || from == "scalable") {
        // A ramp of grey levels runs from a dark screen to light ink unless told.
        if ((colors_given & 1) == 0) options.ink = 0xFFFFFF;
        if ((colors_given & 2) == 0) options.paper = 0x000000;
    }
    conv_font font;
    std::string error;
    if (!read_font(input, from, &options, &font, &error)) return failure(error);
    // A .kvx font does not say which of its codes have glyphs; the other
    // formats' fonts have a glyph for every code they did not mark.
    if (font.present.size() != size_t(font.count)) font.present.assign(size_t(font.count), from == "kvx" ? 2 : 1);
    if (!conv_cut_font(&font, &options, &error)) return failure(input + ": " + error);
    if (spacing >= 0 && !conv_set_spacing(&font, int(spacing), &error)) return failure(error);

    // Through the font core: what it cannot hold goes no further.
    const std::vector<uint8_t> present = font.present;
    Lettra hub(nullptr);
    if (!conv_to_lettra(font, &hub, &error)) return failure(input + ": " + error);
    if (!conv_from_lettra(hub, &font, &error)) return failure(input + ": " + error);
    font.present = present;

    if (info) {
        print_info(input, from, font);
        for (const std::string& note : options.notes) std::fprintf(stderr, "kvxconv: note: %s\n", note.c_str());
        return 0;
    }
    const std::string output = files[1];
    if (to.empty()) {
        if (ends_with(lower(output), ".gz")) return usage("gzip'd output is not written: name the file without .gz");
        to = format_of(output);
    }
    if (to.empty()) return usage(no_format(output, "--to"));
    if (to == "rom") return usage("raw ROM dumps are read only");
    if (to == "scalable") return usage("scalable fonts are written as TrueType only: name the output .ttf");
    if (to == "pcf") return usage("PCF fonts are read only (bdftopcf makes one of kvxconv's BDF)");

    bool ok;
    if (to == "kvx") {
        ok = conv_kvx_write_file(font, output, &error);
    } else if (to == "ttf") {
        ok = conv_ttf_write(font, &options, output, &error);
    } else if (to == "bmfont" || to == "fnt") {
        ok = conv_bmfont_write(font, &options, output, &error);
    } else {
        std::vector<uint8_t> bytes;
        if (to == "bdf") ok = conv_bdf_write(font, &options, &bytes, &error);
        else if (to == "psf") ok = conv_psf_write(font, &options, &bytes, &error);
        else if (to == "yaff") ok = conv_yaff_write(font, &options, &bytes, &error);
        else if (to == "c") ok = conv_csource_write(font, &options, output, &bytes, &error);
        else ok = conv_png_write(font, &options, &bytes, &error);
        if (ok) ok = conv_write_file(output, bytes, &error);
    }
    if (!ok) return failure(output + ": " + error);
    if (options.by_character && (to == "kvx" || to == "png")) {
        conv_codepage page;
        if (conv_codepage_for(options, options.read_page, &page, &error)) {
            options.notes.push_back("the font's characters are not kept in " + to + ": its codes are those of " + page.name);
        }
    }
    conv_note_assumed_page(&options);
    for (const std::string& note : options.notes) std::fprintf(stderr, "kvxconv: note: %s\n", note.c_str());
    return 0;
}
