/*
 * Matches file endings to a format and prepares a font for writing. conv_writer_open finds the
 * code page and the advances, then hands both to conv_check_for_writer, which refuses what would
 * be read back wrongly and adds a note to the options for what is merely dropped.
 */
#include "conv_format.h"

#include <sstream>

namespace {

// Unlike a version that tests for null, this one needs a real error string from the caller.
bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

}  // namespace

bool conv_format_has_ending(const conv_format& format, const std::string& ending) {
    std::istringstream words(format.endings);
    std::string word;
    while (words >> word) {
        if (word == ending) return true;
        // The word f# in a format's list stands for f and one or more digits: f16 matches, f alone
        // or f8x does not.
        if (word == "f#" && ending.size() >= 2 && ending[0] == 'f' &&
            ending.find_first_not_of("0123456789", 1) == std::string::npos) {
            return true;
        }
    }
    return false;
}

bool conv_writer_open(const conv_font& font, const conv_format& format, conv_options* options, conv_writer_start* out,
                      std::string* error) {
    const std::string& own_page = format.source_page ? options->font_page : options->read_page;
    // The page and advances come first because the check needs both; they stay in out even when it
    // refuses.
    if (!conv_codepage_for(*options, own_page, &out->page, error)) return false;
    if (!conv_advances(font, &out->advances, error)) return false;
    return conv_check_for_writer(font, format, out->advances, out->page, options, error);
}

bool conv_check_for_writer(const conv_font& font, const conv_format& format, const std::vector<int>& advances,
                           const conv_codepage& page, conv_options* options, std::string* error) {
    const std::string name = format.name;
    if (font.spacing > Font_Defined_Space) {
        if (format.keeps_spacing) {
            return fail(error, "spacing option " + std::to_string(font.spacing) + " is none that " + name +
                                   " holds (0-4): give --spacing");
        }
        options->notes.push_back("spacing option " + std::to_string(font.spacing) + " is not kept: " + name +
                                 " holds the advances of options 0-4");
    }
    if (format.keeps_advances) {
        for (int c = 0; c < font.count; ++c) {
            // Codes without a glyph are let through. A Monospaced font 255 wide advances 256 and
            // is refused, while option 1 gives 255 and passes.
            if (advances[size_t(c)] > 255 && conv_has_glyph(font, c, page)) {
                return fail(error, "glyph " + std::to_string(c) + " advances " + std::to_string(advances[size_t(c)]) +
                                       " pixels under spacing option " + std::to_string(font.spacing) +
                                       ", past the 255 a font is read back with: give --spacing 1 or 4");
            }
        }
    }
    if (font.bits_per_pixel == 1 && !font.palette.empty() && !format.holds_palette) {
        options->notes.push_back("the palette (" + std::to_string(font.palette.size()) + " entries) is not kept: " +
                                 name + " holds none for a 1-bit font");
    }
    return true;
}
