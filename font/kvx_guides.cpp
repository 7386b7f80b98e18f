// The guides file beside a font (kvx_guides.h).
#include "kvx_guides.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "pc_files.h"

namespace {

constexpr size_t most_read = 4096;

// A row 0-254 (the cells of a .kvx font are at most 255 rows), else -1.
int row_of(const std::string& word) {
    // At most three digits reach atoi, so it sees no sign and cannot overflow: "007" gives 7, "-1"
    // and "1000" stop here, and "255" passes but fails the range test below.
    if (word.empty() || word.size() > 3 || word.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int v = std::atoi(word.c_str());
    return v <= 254 ? v : -1;
}

}  // namespace

std::string kvx_guides_name(const std::string& font_file) { return font_file + ".guides"; }

kvx_guides kvx_guides_parse(const std::string& text) {
    kvx_guides g;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key, value, more;
        // The tests run in this order so that key[0] is read only once a word is there. The last
        // read must fail: "baseline 12 x" is passed over, while a carriage return after the number
        // is skipped as white space.
        if (!(words >> key) || key[0] == '#' || !(words >> value) || (words >> more)) continue;
        // A later line for the same key wins, even a bad one: "baseline 12" then "baseline 300"
        // leaves -1.
        if (key == "baseline") g.baseline = row_of(value);
        if (key == "capitals") g.capitals = row_of(value);
    }
    return g;
}

std::string kvx_guides_text(const kvx_guides& g) {
    std::string text =
        "# Guides of the font beside this file, for kvxmaker's drawing view and kvxconv.\n"
        "# Rows count from 0 at the top of the cell.\n"
        "# baseline R: the glyphs stand on row R (the baseline runs under it)\n"
        "# capitals C: the capitals' tops are in row C (the line runs over it)\n";
    // Row 0 is a real row, so only negative values count as unset.
    if (g.baseline >= 0) text += "baseline " + std::to_string(g.baseline) + "\n";
    if (g.capitals >= 0) text += "capitals " + std::to_string(g.capitals) + "\n";
    return text;
}

kvx_guides kvx_guides_within(const kvx_guides& g, int height) {
    kvx_guides in = g;
    // With height 16, row 15 stays and row 16 becomes -1.
    if (in.baseline >= height) in.baseline = -1;
    if (in.capitals >= height) in.capitals = -1;
    return in;
}

bool kvx_guides_read(const std::string& font_file, kvx_guides* out) {
    *out = kvx_guides{};
    std::FILE* f = pc_open_read(kvx_guides_name(font_file).c_str(), "rb");
    if (f == nullptr) return false;
    std::string text(most_read, '\0');
    const size_t got = std::fread(text.data(), 1, text.size(), f);
    // Asked before fclose ends the stream; a short count alone is just the end of the file.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return false;
    text.resize(got);
    *out = kvx_guides_parse(text);
    return true;
}

bool kvx_guides_write(const std::string& font_file, const kvx_guides& g) {
    const std::string name = kvx_guides_name(font_file);
    if (!kvx_guides_any(g)) {
        // Cleared so that ENOENT below can only come from this remove; a file already absent
        // counts as success.
        errno = 0;
        return std::remove(name.c_str()) == 0 || errno == ENOENT;
    }
    const std::string text = kvx_guides_text(g);
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, name.c_str());
    if (f == nullptr) return false;
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        pc_replace_abandon(&r);
        return false;
    }
    return pc_replace_commit(&r);
}
