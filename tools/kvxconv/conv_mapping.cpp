/*
 * Turns a code page's name or a map file into the characters its codes stand for. Names are
 * reduced to upper case without separators before they are compared, so "cp-437" and "IBM437"
 * count as one. A map is either a PSF font, told by its magic number and read through
 * conv_psf_table, or text read line by line. Both fill a local table that is moved to the caller
 * only once the whole input is accepted, so a failure leaves the caller's table as it was.
 */
#include "conv_mapping.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "conv_files.h"
#include "conv_psf_table.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// Upper case without the separators people put in code page names.
std::string squeeze(const std::string& s) {
    std::string out;
    for (char c : s) {
        // The cast matters: toupper is undefined for the negative values a plain char can hold.
        if (c != '-' && c != '_' && c != ' ') out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The number of an IBM code page name ("CP437", "IBM850", "437"), or "".
std::string ibm_number(const std::string& name) {
    std::string s = squeeze(name);
    for (const char* prefix : {"IBM", "CP"}) {
        if (s.rfind(prefix, 0) == 0) {
            s = s.substr(std::string(prefix).size());
            break;
        }
    }
    // Exactly three digits must remain: "ibm-850" gives "850", while "CP1125" leaves four and
    // gives "", which is why conv_dos_page compares that name in full.
    return s.size() == 3 && s.find_first_not_of("0123456789") == std::string::npos ? s : "";
}

// One number of a map: 0x hex, 0 octal or decimal; false when it is none.
bool number(const std::string& s, long* out) {
    // strtol would read an empty string as 0, and "-5" would then pass as the range 0-5.
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    // Anything left after the digits refuses the word, so "12x" is no number.
    if (*end != '\0' || v < 0) return false;
    *out = v;
    return true;
}

// "U+XXXX", or "U+XXXX-U+YYYY" with `last` the range's end.
bool unicode(const std::string& s, long* first, long* last) {
    const size_t dash = s.find('-');
    const std::string a = s.substr(0, dash), b = dash == std::string::npos ? a : s.substr(dash + 1);
    auto one = [](const std::string& t, long* out) {
        if (t.size() < 3 || (t[0] != 'U' && t[0] != 'u') || t[1] != '+') return false;
        char* end = nullptr;
        const long v = std::strtol(t.c_str() + 2, &end, 16);
        if (*end != '\0' || v < 0 || v > 0x10FFFF) return false;
        *out = v;
        return true;
    };
    // A single character is read twice, as a and as b, so the caller gets a range whose ends are
    // equal.
    return one(a, first) && one(b, last);
}

}  // namespace

const std::array<uint32_t, 33>& conv_pc_pictures() {
    // IBM's code page 437 graphic characters as Unicode's table of the IBM
    // PC's graphics (IBMGRAPH.TXT) maps them; console-data's cp437.sfm
    // lists each at the same code (it gives U+25B6 and U+25C0 before
    // U+25BA and U+25C4 at 10h and 11h, and lists all four).
    static const std::array<uint32_t, 33> pictures = {
        0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
        0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
        0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x2302};
    return pictures;
}

bool conv_dos_page(const std::string& page) {
    const std::string s = squeeze(page), n = ibm_number(page);
    if (s == "MIK" || s == "RUSCII" || s == "CP1125") return true;
    for (const char* dos : {"437", "737", "775", "850", "852", "855", "857", "858", "860", "861", "862", "863", "865",
                            "866", "869"}) {
        if (n == dos) return true;
    }
    return false;
}

std::string conv_mapping_file(const std::string& page) {
    const std::string n = ibm_number(page);
    if (n != "437" && n != "850" && n != "866") return "";
    const std::string path = "/usr/share/consoletrans/cp" + n + ".sfm.gz";
    std::error_code ec;
    // The error_code overload does not throw when the lookup fails; that counts as no map.
    return std::filesystem::is_regular_file(path, ec) ? path : "";
}

bool conv_mapping_parse(const std::vector<uint8_t>& bytes, conv_code_chars* out, std::string* error) {
    conv_code_chars chars;
    if (conv_psf_magic(bytes)) {
        std::vector<std::vector<uint32_t>> table;
        if (!conv_psf_table(bytes, &table, error)) return false;
        // A PSF1 font of 512 glyphs is refused here; a font of fewer than 256 leaves the remaining
        // codes without characters.
        if (table.size() > 256) return fail(error, "a code page has 256 codes, the PSF font " + std::to_string(table.size()) + " glyphs");
        for (size_t i = 0; i < table.size(); ++i) chars[i] = table[i];
        *out = std::move(chars);
        return true;
    }
    const std::string text(bytes.begin(), bytes.end());
    size_t at = 0, line_number = 0, entries = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Counted before blank and comment lines are skipped, so that an error names the line as
        // an editor shows it.
        ++line_number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> words;
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
            if (j > i) words.push_back(line.substr(i, j - i));
            i = j;
        }
        if (words.empty()) continue;
        const auto bad = [&] { return fail(error, "line " + std::to_string(line_number) + " is no screen font map entry"); };
        const size_t dash = words[0].find('-');
        long first, last;
        if (!number(words[0].substr(0, dash), &first)) return bad();
        last = first;
        if (dash != std::string::npos && !number(words[0].substr(dash + 1), &last)) return bad();
        // The loops below index chars without a check, so the range is held to 0-255 here; a
        // reversed one such as 0x20-0x10 is refused too.
        if (last < first || last > 255) return bad();
        for (size_t w = 1; w < words.size(); ++w) {
            long u0, u1;
            if (words[w] == "idem") {
                // Characters are appended, here and below, so a second line for the same code adds
                // to its list instead of replacing it.
                for (long c = first; c <= last; ++c) chars[size_t(c)].push_back(uint32_t(c));
            } else if (unicode(words[w], &u0, &u1)) {
                if (u1 == u0) {
                    // One character given for a range of codes goes to each of them.
                    for (long c = first; c <= last; ++c) chars[size_t(c)].push_back(uint32_t(u0));
                } else if (u1 - u0 == last - first) {
                    // Ranges of equal length pair off in order: 0x80-0x8F with U+0410-U+041F gives
                    // code 0x82 the character U+0412.
                    for (long c = first; c <= last; ++c) chars[size_t(c)].push_back(uint32_t(u0 + (c - first)));
                } else {
                    // Lengths that differ, or characters that run backwards, have no such pairing.
                    return bad();
                }
            } else {
                return bad();
            }
        }
        ++entries;
    }
    // An empty file, or one of blank lines and comments, ends here; a word that does not parse has
    // already failed with its line number.
    if (entries == 0) return fail(error, "neither a screen font map nor a PSF font with a Unicode table");
    *out = std::move(chars);
    return true;
}

bool conv_mapping_read(const std::string& path, conv_code_chars* out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!conv_read_file(path, &bytes, error)) return false;
    // Only parse errors get the path put before them here; what conv_read_file reports is passed
    // on as it stands.
    if (!conv_mapping_parse(bytes, out, error)) return fail(error, path + ": " + *error);
    return true;
}
