// kvxconv: converts bitmap fonts between .kvx and the formats people
// exchange (BDF, PSF, yaff, PNG glyph sheets, BMFont, TrueType; raw ROM
// dumps, PCF and scalable fonts in), and shows a font's fields. Each format
// lives in its own module with its row of the format table
// (conv_registry.h), which the help, the choice of a format and its
// refusals read; the options are a table of their own below. Every font
// passes through the font core on its way, so what a .kvx font cannot hold
// is refused before anything is written.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conv_codepage.h"
#include "conv_font.h"
#include "conv_guides.h"
#include "conv_registry.h"
#include "kvx_record.h"

namespace {

// The command line as the options leave it.
struct command_line {
    // Holds the settings the conv_ functions work with. main passes it on by address, so it also
    // gathers what they find on the way, such as the notes printed at the end.
    conv_options options;
    // Lower-case format names as take_format left them, each already found in the format table;
    // empty means the format follows from the file's ending.
    std::string from, to;
    bool info = false;
    // -1 stands for not given here and in the number fields below, since 0 is a value a user can
    // ask for. The field is a long because parse_int writes into it directly.
    long spacing = -1;
    // Bits that add up, so 3 means both were given. The colours themselves cannot tell, as a user
    // may name the default; main needs to know before it swaps the defaults for a light_on_dark
    // format.
    int colors_given = 0;  // 1 --ink, 2 --paper
    long unicode_first = -1, unicode_last = -1;  // --unicode
    int baseline = -1, capitals = -1;  // --baseline, --capitals: rows of the cell
    // read_command_line returns this as soon as it is 0 or more, so options after --help or
    // --version are not looked at.
    int done = -1;         // --help, --version: the exit status, the work done
};

// Prints the message and hands back the status, so a caller in main can end with `return
// usage(...)`. It is for what the user can put right on the command line, even when that shows
// only after the input was read.
int usage(const std::string& what) {
    std::fprintf(stderr, "kvxconv: %s (kvxconv --help lists the options)\n", what.c_str());
    return 2;
}

// The counterpart of usage for work that could not be done: the same single line on stderr without
// the pointer to --help, and status 1.
int failure(const std::string& what) {
    std::fprintf(stderr, "kvxconv: %s\n", what.c_str());
    return 1;
}

// The length is compared first because the subtraction is unsigned: a tail longer than `s` would
// wrap round to a huge start position and make compare throw.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The cast matters: tolower is defined only for unsigned char values and EOF, and a byte from 0x80
// up can be negative as a plain char.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Takes the whole string or nothing: "12a" stops at the a and is refused, and `out` is then left
// as it was. Numbers too big for a long need no check of their own, as strtol returns the largest
// or smallest long and that falls outside lo..hi. Base 0 lets strtol read a 0x prefix as hex,
// which the options taking codes use.
bool parse_int(const std::string& s, long lo, long hi, long* out, int base = 10) {
    // strtol makes 0 of an empty string and leaves `end` at its terminator, so without this line
    // "--gap=" would pass as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, base);
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Takes six hex digits with or without a leading #: "#FF8000" loses its # and becomes 0xFF8000.
// Shorter forms such as "F80" are refused.
bool parse_color(const std::string& s, uint32_t* out) {
    std::string hex = s;
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    long v;
    // The digits are checked before parse_int because strtol in base 16 would also take a sign or
    // a 0x prefix: "0x12AB" has six characters but is no colour.
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    if (!parse_int(hex, 0, 0xFFFFFF, &v, 16)) return false;
    *out = uint32_t(v);
    return true;
}

// A number option's value into `field`; "" when it fits, else the usage message.
std::string take_int(const std::string& value, long lo, long hi, int* field, const char* says) {
    // parse_int needs a long to write to. The value goes into the int field only once it is known
    // to lie in lo..hi, so a refused value leaves the default in place.
    long v;
    if (!parse_int(value, lo, hi, &v)) return says;
    *field = int(v);
    return "";
}

// Stores the name in lower case, so "--to BDF" and "--to bdf" are the same. Since an unknown name
// ends the run here, main can use conv_format_named on the stored name without testing for null.
std::string take_format(const std::string& value, std::string* field) {
    *field = lower(value);
    return conv_format_named(*field) != nullptr ? "" : "unknown format " + value;
}

// parse_color writes the field only on success. The option's name is passed in because --ink,
// --paper and --gap-color share this message.
std::string take_color(const std::string& value, const char* option, uint32_t* field) {
    return parse_color(value, field) ? "" : std::string(option) + " takes a colour RRGGBB";
}

// One option of the command line: its name, whether it takes a value
// (--name VALUE or --name=VALUE), its lines of the help (empty when the
// line of an option before it names it too), and what it does with the
// value: "" when it takes it, else the usage message.
struct command_option {
    // Written with its two dashes, as option_named compares it with the whole argument up to any
    // =.
    const char* name;
    bool takes_value;
    const char* help;
    // A plain function pointer, so the lambdas in the table can capture nothing; whatever they set
    // has to be reached through `line`.
    std::string (*take)(const std::string& value, command_line* line);
};

// The help is put together by print_help in this order: this head, the list of formats from the
// registry, the middle, the help of each option in table order, then the tail.
const char* const help_head =
    "Usage: kvxconv [options] INPUT OUTPUT\n"
    "       kvxconv --info [options] FILE\n"
    "Converts a bitmap font from INPUT to OUTPUT. The formats follow from the\n"
    "file endings, or from --from and --to:\n";
const char* const help_middle =
    "Inputs may be gzip'd (.gz after the ending).\n"
    "\n"
    "Options:\n";
const char* const help_tail =
    "\n"
    "Exit status: 0 done; 1 the conversion failed (nothing written, an existing\n"
    "OUTPUT untouched); 2 a usage error.\n";

// Declared ahead because the --help row of the table calls it, while its body walks that same
// table.
void print_help();

// The order of the rows is the order of the help text. A row with empty help therefore belongs
// right after the row whose lines name it, as --to after --from. Lookup goes by name and does not
// depend on the order.
const command_option command_options[] = {
    {"--from", true, "  --from FORMAT, --to FORMAT   the input's and the output's format\n",
     [](const std::string& v, command_line* l) { return take_format(v, &l->from); }},
    {"--to", true, "", [](const std::string& v, command_line* l) { return take_format(v, &l->to); }},
    {"--info", false,
     "  --info                       print the font's header, spacing, palette and\n"
     "                               glyph count instead of converting\n",
     [](const std::string&, command_line* l) {
         l->info = true;
         // The same fact again in the options, because the conv_ functions are given those and not
         // the command line.
         l->options.info_asked = true;
         return std::string();
     }},
    {"--glyphs", true, "  --glyphs N                   keep codes 0..N-1 (blank glyphs added past the end)\n",
     [](const std::string& v, command_line* l) { return take_int(v, 0, 32767, &l->options.glyphs, "--glyphs takes 0-32767"); }},
    {"--range", true,
     "  --range FIRST-LAST           keep codes FIRST..LAST (each decimal or 0x hex);\n"
     "                               with --first, the source's codes, FIRST moved to\n"
     "                               that code (--range 0x2121-0x217E --first 32)\n",
     [](const std::string& v, command_line* l) {
         // The search starts at the second character, so a leading minus is not taken for the
         // separator: "-5-10" splits into "-5" and "10", and the -5 is then refused as below 0.
         // "0x2121-0x217E" splits at position 6 into 8481 and 8574.
         const size_t dash = v.find('-', 1);
         long a, b;
         if (dash == std::string::npos || !parse_int(v.substr(0, dash), 0, 0x10FFFF, &a, 0) ||
             !parse_int(v.substr(dash + 1), 0, 0x10FFFF, &b, 0) || b < a) {
             return std::string("--range takes FIRST-LAST, codes 0-0x10FFFF, FIRST at most LAST");
         }
         l->options.range_first = int(a);
         l->options.range_last = int(b);
         return std::string();
     }},
    {"--first", true,
     "  --first CODE                 the code of the input's first glyph (a sheet of\n"
     "                               the 96 ASCII glyphs: --first 32), or of the\n"
     "                               first code --range keeps, moving codes down or up\n",
     [](const std::string& v, command_line* l) {
         long code;
         // Base 0 takes the code in hex as well, so "0x20" and "32" both mean 32.
         if (!parse_int(v, 0, 32766, &code, 0)) return std::string("--first takes a code 0-32766");
         l->options.first = int(code);
         return std::string();
     }},
    {"--unicode", true,
     "  --unicode U+FIRST-U+LAST     a Unicode font: the glyphs of those characters (at\n"
     "                               most 256), FIRST at code 0 (or --first); the\n"
     "                               codes stand for the block's characters\n",
     [](const std::string& v, command_line* l) {
         const std::string why = "--unicode takes U+FIRST-U+LAST, at most 256 characters (U+0400-U+04FF)";
         const size_t dash = v.find('-', 1);
         if (dash == std::string::npos) return why;
         // conv_unicode_block reads each end on its own, and a negative result for either is
         // refused below. The two stay in the command line until main turns them into a code page
         // and a range.
         l->unicode_first = conv_unicode_block(v.substr(0, dash));
         l->unicode_last = conv_unicode_block(v.substr(dash + 1));
         // A difference of 255 is 256 characters, one for each code 0-255: U+0400-U+04FF just
         // fits, U+0400-U+0500 does not. The second test also refuses a last end that could not be
         // read, as it is then below the first.
         if (l->unicode_first < 0 || l->unicode_last < l->unicode_first || l->unicode_last - l->unicode_first > 255) {
             return why;
         }
         return std::string();
     }},
    {"--codepage", true,
     "  --codepage NAME              the code page of the font's codes 0-255, any\n"
     "                               name iconv knows (CP437, CP850, CP866, KOI8-R,\n"
     "                               ISO-8859-5 ...), or none: codes taken as they\n"
     "                               stand. Default: CP437 (or the one kvxconv\n"
     "                               wrote a BDF or yaff file for; a font of\n"
     "                               another code page is turned into it). The DOS\n"
     "                               pages have the PC's pictures at 1-31 and 127\n"
     "                               (NAME-controls: control characters there). A\n"
     "                               FILE: a screen font map (.sfm) or a PSF font's\n"
     "                               own Unicode table as the code page.\n"
     "                               A Unicode font (PSF table, BDF ISO10646, yaff\n"
     "                               u+ labels) fills each code with the glyph of its\n"
     "                               character; BDF, PSF and yaff out name them\n",
     [](const std::string& v, command_line* l) {
         conv_codepage page;
         std::string why;
         // The page is opened here only to find out whether it can be, so that a wrong name stops
         // the run before any file is read. The opened page is dropped and just the name is kept.
         if (!conv_codepage_open(v, &page, &why)) return "--codepage: " + why;
         l->options.codepage = v;
         return std::string();
     }},
    {"--spacing", true,
     "  --spacing N                  give the result spacing option N (0 width + 1,\n"
     "                               1 width, 2 ink width, 3 ink width + 1, 4 a table;\n"
     "                               4 keeps the advances the font had)\n",
     [](const std::string& v, command_line* l) {
         // Kept outside the options because main applies it itself through conv_set_spacing, after
         // the font has been read and cut.
         return parse_int(v, 0, 4, &l->spacing) ? std::string() : std::string("--spacing takes 0-4");
     }},
    {"--descent", true,
     "  --descent N                  BDF, yaff, BMFont, TrueType out: rows below the\n"
     "                               baseline (else the source's own, else\n"
     "                               found from the digits and capitals)\n",
     [](const std::string& v, command_line* l) { return take_int(v, 0, 255, &l->options.descent, "--descent takes 0-255"); }},
    {"--baseline", true,
     "  --baseline ROW, --capitals ROW\n"
     "                               the guides: the cell row the glyphs stand on\n"
     "                               and the row the capitals' tops are in (0 the\n"
     "                               top row), in place of the source's own or those\n"
     "                               of NAME.kvx.guides beside a .kvx input; BDF and\n"
     "                               yaff out carry both, BMFont and TrueType the\n"
     "                               baseline, a .kvx output gets them beside it\n",
     [](const std::string& v, command_line* l) { return take_int(v, 0, 254, &l->baseline, "--baseline takes a row 0-254"); }},
    {"--capitals", true, "",
     [](const std::string& v, command_line* l) { return take_int(v, 0, 254, &l->capitals, "--capitals takes a row 0-254"); }},
    {"--charset", true,
     "  --charset REGISTRY-ENCODING  BDF out: the codes as they are under that name;\n"
     "                               codepage: under the code page's own registry\n"
     "                               (IBM-CP437, KOI8-R ...); default unicode:\n"
     "                               ISO10646-1, each code as its character\n",
     [](const std::string& v, command_line* l) {
         l->options.charset = v;
         return std::string();
     }},
    {"--name", true,
     "  --name NAME                  BDF, yaff, BMFont and TrueType out: the family\n"
     "                               name; C source out: the array's name\n",
     [](const std::string& v, command_line* l) {
         // A name stands on one line of every format that holds one: a
         // control character would break the line its reader reads.
         for (char c : v) {
             // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as below 0x20
             // where char is signed.
             if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::string("--name takes no control characters");
         }
         l->options.name = v;
         return std::string();
     }},
    {"--cell", true, "  --cell WxH                   PNG in: the cell of a sheet without kvx layout\n",
     [](const std::string& v, command_line* l) {
         // The lower-case copy serves only to find the separator, so "8X16" works too. Its length
         // is that of `v`, so the position 1 found in it splits `v` into 8 and 16.
         const size_t x = lower(v).find('x');
         long w, h;
         if (x == std::string::npos || !parse_int(v.substr(0, x), 1, 255, &w) || !parse_int(v.substr(x + 1), 1, 255, &h)) {
             return std::string("--cell takes WxH, each 1-255");
         }
         l->options.cell_width = int(w);
         l->options.cell_height = int(h);
         return std::string();
     }},
    {"--gap", true, "  --gap N                      PNG: pixels between and around cells (default 1)\n",
     [](const std::string& v, command_line* l) { return take_int(v, 0, 64, &l->options.gap, "--gap takes 0-64"); }},
    {"--count", true, "  --count N                    PNG in: glyphs to read (default the whole grid)\n",
     [](const std::string& v, command_line* l) { return take_int(v, 0, 32767, &l->options.count, "--count takes 0-32767"); }},
    {"--depth", true,
     "  --depth 1|8                  PNG in: 1-bit (by threshold) or 8-bit (palette\n"
     "                               indexes of a palette PNG); scalable fonts in:\n"
     "                               monochrome or grey levels onto a ramp\n",
     [](const std::string& v, command_line* l) {
         long depth;
         // The range 1-8 lets 2 to 7 through parse_int, so the second test is what leaves just the
         // two depths.
         if (!parse_int(v, 1, 8, &depth) || (depth != 1 && depth != 8)) return std::string("--depth takes 1 or 8");
         l->options.depth = int(depth);
         return std::string();
     }},
    {"--threshold", true,
     "  --threshold N                PNG in, 1 bit: luminance 0-255 that splits ink\n"
     "                               from paper (default 128)\n",
     [](const std::string& v, command_line* l) {
         return take_int(v, 0, 256, &l->options.threshold, "--threshold takes 0-256");
     }},
    {"--clear", true,
     "  --clear N                    PNG, BMFont, scalable fonts in, 8 bits: the clear\n"
     "                               pixel (default 0; BMFont: its transparent index)\n",
     [](const std::string& v, command_line* l) { return take_int(v, 0, 255, &l->options.clear_pixel, "--clear takes 0-255"); }},
    {"--ink", true,
     "  --ink RRGGBB, --paper RRGGBB, --gap-color RRGGBB\n"
     "                               PNG, 1 bit: the colours (default 000000, ffffff,\n"
     "                               808080); reading takes ink on the ink's side\n",
     [](const std::string& v, command_line* l) {
         // Records that the colour was named, which main asks before it gives a light_on_dark
         // format its own default. It is set before the value is checked, which does no harm
         // because a refused colour ends the run.
         l->colors_given |= 1;
         return take_color(v, "--ink", &l->options.ink);
     }},
    {"--paper", true, "",
     [](const std::string& v, command_line* l) {
         l->colors_given |= 2;
         return take_color(v, "--paper", &l->options.paper);
     }},
    {"--gap-color", true, "",
     [](const std::string& v, command_line* l) { return take_color(v, "--gap-color", &l->options.gap_color); }},
    {"--gap-index", true, "  --gap-index N                PNG out, 8 bits: the gaps' palette index (default 7)\n",
     [](const std::string& v, command_line* l) {
         return take_int(v, 0, 255, &l->options.gap_index, "--gap-index takes 0-255");
     }},
    {"--page", true,
     "  --page N                     DOS code-page files in: the code page to read\n"
     "                               (--info lists them)\n",
     [](const std::string& v, command_line* l) { return take_int(v, 0, 65535, &l->options.page, "--page takes 0-65535"); }},
    {"--size", true,
     "  --size PX                    scalable fonts in: pixels per em; Windows .fon and\n"
     "                               DOS code-page files in: the font's height\n",
     [](const std::string& v, command_line* l) { return take_int(v, 1, 255, &l->options.size, "--size takes 1-255"); }},
    {"--clip", false,
     "  --clip                       scalable fonts in: keep the size's cell (its\n"
     "                               ascender, descender and widest advance) and cut\n"
     "                               the ink outside it, said in a note; without it\n"
     "                               the cell grows to hold every glyph whole\n",
     [](const std::string&, command_line* l) {
         l->options.clip = true;
         return std::string();
     }},
    {"--keep-controls", false,
     "  --keep-controls              keep the glyphs of control characters (U+0000 ...)\n"
     "                               that alone would make the cell larger, as\n"
     "                               Unifont's 16-wide boxes do (left out, in a note)\n",
     [](const std::string&, command_line* l) {
         l->options.keep_controls = true;
         return std::string();
     }},
    {"--levels", true,
     "  --levels N, --ramp FIRST     scalable fonts in at --depth 8: grey levels onto N\n"
     "                               palette entries from FIRST on (default 8 from 16),\n"
     "                               --paper to --ink (default 000000 to ffffff)\n",
     [](const std::string& v, command_line* l) { return take_int(v, 1, 255, &l->options.levels, "--levels takes 1-255"); }},
    {"--ramp", true, "",
     [](const std::string& v, command_line* l) { return take_int(v, 0, 255, &l->options.ramp_first, "--ramp takes 0-255"); }},
    {"--layout", false,
     "  --layout                     C source out: the record's fields, advance table,\n"
     "                               glyph block and palette as arrays of their own\n",
     [](const std::string&, command_line* l) {
         l->options.layout = true;
         return std::string();
     }},
    {"--help", false, "  --help                       this text\n",
     [](const std::string&, command_line* l) {
         print_help();
         // Setting `done` is what ends the program with status 0; without it the run would go on
         // and ask for an INPUT and an OUTPUT.
         l->done = 0;
         return std::string();
     }},
    {"--version", false, "  --version                    the program's version\n",
     [](const std::string&, command_line* l) {
         std::printf("kvxconv %s\n", KVXCONV_VERSION);
         l->done = 0;
         return std::string();
     }},
};

void print_help() {
    std::string text = help_head + conv_formats_help() + help_middle;
    // Rows that share the lines of an earlier option have empty help and add nothing here.
    for (const command_option& option : command_options) text += option.help;
    std::fputs((text + help_tail).c_str(), stdout);
}

// Finds the row whose name is exactly `name`, with no shortened forms, or gives nullptr. The
// pointer leads into the static table, so it stays good for the whole run.
const command_option* option_named(const std::string& name) {
    for (const command_option& option : command_options) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// Reads the options into `line` and the file names into `files`; the exit
// status when the command line is done (a usage error, --help), else -1.
int read_command_line(int argc, char** argv, command_line* line, std::vector<std::string>* files) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (arg == "-h") arg = "--help";
        // Whatever does not start with two dashes is a file name, including a single dash with
        // letters after it, apart from -h above.
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            // A bare -- makes the argument right after it a file name even if that starts with
            // dashes. It covers that one argument; the next is looked at for options again.
            if (arg == "--" && i + 1 < argc) arg = argv[++i];
            files->push_back(arg);
            continue;
        }
        // Splitting at the first = leaves later ones in the value: "--name=a=b" gives the value
        // "a=b". The value is copied out before `arg` is cut back to the bare name.
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        const command_option* option = option_named(arg);
        // An option that takes no value is refused when written with =, so "--info=no" does not
        // quietly switch --info on.
        if (option == nullptr || (!option->takes_value && eq != std::string::npos)) {
            return usage("unknown option " + arg);
        }
        // The test is on the = and not on an empty value, so "--name=" passes an empty name
        // instead of swallowing the next argument.
        if (option->takes_value && eq == std::string::npos) {
            if (i + 1 >= argc) return usage(arg + " needs a value");
            // The next argument is taken as it stands, even if it looks like an option, and the
            // loop then goes on after it.
            value = argv[++i];
        }
        const std::string why = option->take(value, line);
        if (!why.empty()) return usage(why);
        // Checked after every option, so --help works without file names, but a usage error in an
        // argument before it is still reported first.
        if (line->done >= 0) return line->done;
    }
    return -1;
}

void print_info(const std::string& path, const conv_format& format, const conv_font& f, const conv_options& options) {
    // The cast comes first so that the whole product is worked out in long long: a 255x255 cell at
    // 8 bits with 32767 glyphs is 17045393400 bits, far past a 32-bit int.
    const long long bits = (long long)f.width * f.height * f.bits_per_pixel * f.count;
    std::printf("file: %s (%s)\n", path.c_str(), format.name);
    std::printf("version: %d\n", f.version);
    std::printf("height: %d\n", f.height);
    std::printf("width: %d\n", f.width);
    std::printf("bits_per_pixel: %d\n", f.bits_per_pixel);
    std::printf("character_num: %d\n", f.count);
    std::printf("clear_pixel: %d\n", f.clear_pixel);
    // One byte is added whether or not the bits fill whole bytes: 256 glyphs of 8x16 at 1 bit are
    // 32768 bits, shown as 4097 bytes.
    std::printf("glyph block: %lld bytes\n", bits / 8 + 1);
    std::printf("spacing: %d (%s)\n", f.spacing, conv_spacing_name(f.spacing));
    if (f.spacing == Font_Defined_Space && !f.advances.empty()) {
        std::printf("advances:");
        // Sixteen advances to a line: each index divisible by 16 starts a new one, so code 32
        // opens the third line.
        for (size_t i = 0; i < f.advances.size(); ++i) std::printf("%s%d", i % 16 == 0 ? "\n  " : " ", f.advances[i]);
        std::printf("\n");
    }
    std::printf("palette: %zu entries at %d\n", f.palette.size(), f.color_offset);
    for (size_t i = 0; i < f.palette.size(); ++i) {
        // Palette positions wrap at 256, so with an offset of 250 the entry at i = 10 is shown as
        // 260 & 255 = 4.
        std::printf("  %3zu: %2d %2d %2d\n", (f.color_offset + i) & 255, f.palette[i].red, f.palette[i].green,
                    f.palette[i].blue);
    }
    for (const std::string& line : options.info) std::printf("%s\n", line.c_str());
}

// --baseline and --capitals over the guides the source gave: each a row
// of the font's cell, the capitals' at or above the baseline's. A guide
// not given keeps its row; a baseline moved drops the source's own ascent
// and descent, which no longer fit it. "" when taken, else why not.
std::string give_guides(const command_line& line, const conv_font& font, conv_options* options) {
    if (line.baseline >= 0 && options->descent >= 0) return "--baseline and --descent both place the baseline: give one";
    const std::string rows = " (the font's rows are 0-" + std::to_string(font.height - 1) + ")";
    // A guide that was not given is -1 and so passes this test and the next without a check of its
    // own.
    if (line.baseline >= font.height) return "--baseline " + std::to_string(line.baseline) + " is no row of the font" + rows;
    if (line.capitals >= font.height) return "--capitals " + std::to_string(line.capitals) + " is no row of the font" + rows;
    kvx_guides guides = conv_guides_of(font, *options);
    if (line.baseline >= 0 && line.baseline != guides.baseline) {
        guides.baseline = line.baseline;
        // Cleared only when the row really changes, so naming the baseline the source already has
        // keeps the source's own ascent and descent.
        options->font_ascent = options->font_descent = -1;
    }
    if (line.capitals >= 0) guides.capitals = line.capitals;
    // With no baseline given or known, the row is worked out from the descent the writers would
    // use: a height of 16 and a descent of 4 put it at 16 - 1 - 4 = 11. Capitals at row 11 or
    // above then pass and row 12 is refused.
    const int standing = guides.baseline >= 0 ? guides.baseline : font.height - 1 - conv_writer_descent(font, *options);
    if (line.capitals > standing) {
        return "--capitals " + std::to_string(line.capitals) + " lies under the baseline (row " + std::to_string(standing) + ")";
    }
    // The source's cap height is dropped before the guides are taken, so it cannot outlive them;
    // what stands afterwards comes from conv_take_guides.
    options->cap_height = -1;
    conv_take_guides(font, guides, options);
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    command_line line;
    std::vector<std::string> files;
    const int status = read_command_line(argc, argv, &line, &files);
    if (status >= 0) return status;
    // A reference and not a copy, as the reader, the cut, the guides and the writer all add to the
    // same options, and give_guides sees them through `line` too.
    conv_options& options = line.options;
    if (files.size() != (line.info ? 1u : 2u)) {
        return usage(line.info ? "--info takes one FILE" : "give an INPUT and an OUTPUT");
    }
    if (line.unicode_first >= 0) {
        // The block is a code page of its own: code c is character U+base + c,
        // the block's first at code --first (else 0).
        if (!options.codepage.empty()) return usage("--unicode names the font's characters itself: give it or --codepage");
        if (options.range_first >= 0) return usage("--unicode picks the glyphs itself: give it or --range");
        // Without --first the field is negative and the block starts at code 0.
        const long first = std::max(options.first, 0);
        const long count = line.unicode_last - line.unicode_first + 1;
        // The page starts at character unicode_first - first, which must not fall below U+0000,
        // and the last code must stay within 255.
        if (first > line.unicode_first || first + count > 256) {
            return usage("--unicode with --first " + std::to_string(first) + " holds at most " +
                         std::to_string(std::max(0l, std::min(256 - first, line.unicode_first + 1))) +
                         " characters from there (codes 0-255 stand for a block's characters)");
        }
        char block[32];
        // Goes back by `first` so that the code --first names gets the block's first character:
        // U+0400-U+045F with --first 32 gives the page U+03E0, and code 32 is then U+0400.
        std::snprintf(block, sizeof block, "U+%04lX", line.unicode_first - first);
        options.codepage = block;
        // The page and the range below already put the glyphs at their final codes; a --first left
        // standing would ask conv_cut_font to move them again.
        options.first = -1;
        options.range_first = int(first);
        // The range is inclusive: 96 characters from code 32 on keep the codes 32 to 127.
        options.range_last = int(first + count - 1);
    }
    const std::string input = files[0];
    std::vector<const conv_format*> rows;
    if (!line.from.empty()) rows.push_back(conv_format_named(line.from));
    else rows = conv_formats_of_file(input);
    if (rows.empty()) return usage(conv_no_format(input, "--from"));
    // One ending can belong to several formats, some of them only written. The first that can be
    // read serves to fetch the bytes; if none can, its refusal tells the user why.
    const auto reads = std::find_if(rows.begin(), rows.end(), [](const conv_format* f) { return f->read != nullptr; });
    if (reads == rows.end()) return usage(rows.front()->refusal);

    conv_input in;
    std::string error;
    if (!conv_read_input(**reads, input, &in, &error)) return failure(error);
    // With the bytes at hand the choice among the rows is made again, and the first readable row
    // stands when this finds none. The tests from here on must ask `from` and not `reads`, as the
    // two may differ.
    const conv_format* from = conv_reader_for(rows, in.bytes);
    if (from == nullptr) from = *reads;
    // Asked only now because it depends on the format chosen with the bytes. The size starts below
    // 1 when not given, and --size itself takes nothing under 1.
    if (from->needs_size && options.size < 1) {
        return usage("a scalable font is read at a pixel size: give --size PX");
    }
    if (from->light_on_dark) {
        // A ramp of grey levels runs from a dark screen to light ink unless told.
        if ((line.colors_given & 1) == 0) options.ink = 0xFFFFFF;
        if ((line.colors_given & 2) == 0) options.paper = 0x000000;
    }
    // A file of several fonts: --info says which, also when no one is picked.
    if (line.info && from->contents != nullptr) {
        std::string list;
        // The list is printed before the font is read, so it has already been shown if the read
        // below stops for want of a choice.
        if (!from->contents(in.bytes, &list, &error)) return failure(input + ": " + error);
        std::fputs(list.c_str(), stdout);
    }
    conv_font font;
    if (!conv_read_bytes_of(*from, in, &options, &font, &error)) {
        // --info on a file of several fonts without one picked: the list is
        // what was asked.
        if (line.info && from->contents != nullptr && error.find("pick one with") != std::string::npos) {
            std::fprintf(stderr, "kvxconv: %s\n", error.c_str());
            return 0;
        }
        return failure(error);
    }
    // by_character can be asked only after the read, which is given the options to fill in.
    // Without characters the page made for --unicode would have nothing to match the glyphs
    // against.
    if (line.unicode_first >= 0 && !options.by_character) {
        return failure(input + ": its glyphs have codes, not characters, so --unicode finds none: give --range");
    }
    // Every format but .kvx has a glyph for every code it did not mark.
    if (font.present.size() != size_t(font.count)) font.present.assign(size_t(font.count), 1);
    // The cut comes before the spacing and the guides, so both are applied to the font as it will
    // be written, and the guide rows are checked against its final height.
    if (!conv_cut_font(&font, &options, &error)) return failure(input + ": " + error);
    if (line.spacing >= 0 && !conv_set_spacing(&font, int(line.spacing), &error)) return failure(error);
    if (line.baseline >= 0 || line.capitals >= 0) {
        const std::string why = give_guides(line, font, &options);
        // A wrong row counts as a usage error although the input has been read by now; nothing has
        // been written yet.
        if (!why.empty()) return usage(why);
    }

    // Through the font core: what it cannot hold goes no further.
    const std::vector<uint8_t> present = font.present;
    Lettra hub(nullptr);
    // The font goes into the core and is read back into the same variable, so --info shows, and
    // the writers get, the values the core holds and not those the reader produced.
    if (!conv_to_lettra(font, &hub, &error)) return failure(input + ": " + error);
    if (!conv_from_lettra(hub, &font, &error)) return failure(input + ": " + error);
    // Puts back the marks copied before the trip, so the writers still learn which codes the
    // source had a glyph for.
    font.present = present;

    if (line.info) {
        print_info(input, *from, font, options);
        // Notes go to stderr here and after a conversion, which keeps stdout to the font's fields
        // alone.
        for (const std::string& note : options.notes) std::fprintf(stderr, "kvxconv: note: %s\n", note.c_str());
        return 0;
    }
    const std::string output = files[1];
    const conv_format* to = nullptr;
    if (!line.to.empty()) {
        // Cannot be null, as take_format refused unknown names while the options were read.
        to = conv_format_named(line.to);
    } else {
        if (ends_with(lower(output), ".gz")) return usage("gzip'd output is not written: name the file without .gz");
        const std::vector<const conv_format*> out_rows = conv_formats_of_file(output);
        if (out_rows.empty()) return usage(conv_no_format(output, "--to"));
        // Several formats may share the output's ending too; conv_writer_for picks among them, and
        // when it has none to offer the first row's refusal is the message.
        to = conv_writer_for(out_rows);
        if (to == nullptr) return usage(out_rows.front()->refusal);
    }
    // Catches a format named with --to that can be read but not written. It comes before
    // conv_write_font, so an existing output is not touched.
    if (to->write == nullptr) return usage(to->refusal);

    if (!conv_write_font(*to, font, &options, output, &error)) return failure(error);
    if (options.by_character && !to->keeps_characters) {
        conv_codepage page;
        // The output is already written, so a page that cannot be had costs only this note; the
        // error text is left unused and the run still ends with 0.
        if (conv_codepage_for(options, options.read_page, &page, &error)) {
            options.notes.push_back(std::string("the font's characters are not kept in ") + to->name +
                                    ": its codes are those of " + page.name);
        }
    }
    conv_note_assumed_page(&options);
    // Printed last, so a run that fails earlier shows its error alone, without the notes gathered
    // up to then.
    for (const std::string& note : options.notes) std::fprintf(stderr, "kvxconv: note: %s\n", note.c_str());
    return 0;
}
