// kvxconv's manual page and its --help say the same: the same options with
// the same values, the same formats, the same exit statuses.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "conv_fixture.h"
#include "test_paths.h"

namespace {

// Reduces the output of --help and the roff source of the manual page to three sets of strings
// each, and compares them. Both texts are split into lines first; from_help then follows headings
// and indentation, while from_manual follows .SH sections and .TP tags, which roff_text turns into
// plain text. Option entries from both sides pass through add_forms, so they end up in the same
// shape. Because sets are compared, order and repeats play no part.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The search resumes after the inserted text, so a replacement is not itself searched. An empty
// from would match everywhere and never end the loop.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

// The text of a roff line: its macro gone, the arguments of .B/.BI/.BR
// run together as the page shows them (a quoted argument keeps its
// spaces), escapes turned into the characters they print.
std::string roff_text(const std::string& line) {
    std::string text, rest = line;
    if (!rest.empty() && rest[0] == '.') {
        const size_t space = rest.find(' ');
        rest = space == std::string::npos ? "" : rest.substr(space + 1);
        // Arguments are joined without the spaces between them: "\-\-size " PX becomes \-\-size PX
        // here, and --size PX once the escapes are replaced. An unclosed quote takes the rest of
        // the line.
        for (size_t i = 0; i < rest.size();) {
            if (rest[i] == ' ') {
                ++i;
            } else if (rest[i] == '"') {
                const size_t close = rest.find('"', i + 1);
                text += rest.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
                i = close == std::string::npos ? rest.size() : close + 1;
            } else {
                const size_t end = rest.find_first_of(" \"", i);
                text += rest.substr(i, end == std::string::npos ? std::string::npos : end - i);
                i = end == std::string::npos ? rest.size() : end;
            }
        }
    } else {
        text = rest;
    }
    for (const char* font : {"\\fB", "\\fI", "\\fR", "\\&"}) text = replace_all(text, font, "");
    return replace_all(text, "\\-", "-");
}

// Each option with its value, one entry for each of a line's "A, B" forms.
void add_forms(const std::string& forms, std::set<std::string>* out) {
    // "-h, --help" gives -h, then --help; the last form has no comma after it and ends the loop.
    size_t start = 0;
    for (;;) {
        const size_t comma = forms.find(", ", start);
        out->insert(forms.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return;
        start = comma + 2;
    }
}

struct described {
    std::set<std::string> options, formats, statuses;
};

described from_help(const std::string& help) {
    described d;
    enum { formats, options, exit_status, other } part = other;
    for (const std::string& line : lines_of(help)) {
        if (line.find("file endings, or from") != std::string::npos) {
            part = formats;
            continue;
        }
        if (line == "Options:") {
            part = options;
            continue;
        }
        if (line.rfind("Inputs may be", 0) == 0) part = other;
        // No continue here: the heading line carries the first status itself and must reach the
        // search below.
        if (line.rfind("Exit status:", 0) == 0) part = exit_status;
        if (part == exit_status) {
            // "Exit status: 0 done; 1 the conversion failed (...); 2 ...", over lines.
            const std::regex status("(?:^Exit status:|;) ([0-9]+) ");
            // The iterator keeps a pointer to the regex, so status must be a named object that
            // outlives the loop.
            for (std::sregex_iterator it(line.begin(), line.end(), status), end; it != end; ++it) {
                d.statuses.insert((*it)[1]);
            }
            continue;
        }
        // An entry is indented by exactly two spaces; deeper lines continue a description.
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
        if (part == formats) d.formats.insert(line.substr(2, line.find(' ', 2) - 2));
        if (part == options) {
            // A single space may part an option from its value, so only two end the column: "
            // --size PX  text" has its gap at 11 and yields the 9 characters --size PX.
            const size_t gap = line.find("  ", 2);
            add_forms(line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2), &d.options);
        }
    }
    return d;
}

described from_manual(const std::string& page) {
    described d;
    std::string section;
    const std::vector<std::string> lines = lines_of(page);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(".SH ", 0) == 0) section = lines[i].substr(4);
        // The tag is the line after .TP, so a .TP that ends the page has none.
        if (lines[i] != ".TP" || i + 1 >= lines.size()) continue;
        const std::string tag = roff_text(lines[i + 1]);
        if (section == "OPTIONS") add_forms(tag, &d.options);
        if (section == "FORMATS") d.formats.insert(tag);
        if (section == "EXIT STATUS") d.statuses.insert(tag);
    }
    return d;
}

// The brackets make stray spaces around an entry visible in a failure message.
std::string listed(const std::set<std::string>& s) {
    std::string out;
    for (const std::string& e : s) out += "  [" + e + "]\n";
    return out;
}

TEST(KvxconvManual, SaysWhatHelpSays) {
    const conv_run_result help = conv_run_kvxconv({"--help"});
    ASSERT_EQ(help.status, 0);
    const std::string page = kvx_read_text(kvx_source_path("docs/man/kvxconv.1"));
    ASSERT_FALSE(page.empty()) << "no docs/man/kvxconv.1";
    const described h = from_help(help.out), m = from_manual(page);
    // Two empty sets would compare equal, so a minimum count shows that the options heading was
    // recognised.
    EXPECT_GT(h.options.size(), 20u) << "the help's options were not found:\n" << help.out;
    EXPECT_EQ(h.options, m.options) << "--help:\n" << listed(h.options) << "manual page:\n" << listed(m.options);
    EXPECT_EQ(h.formats, m.formats) << "--help:\n" << listed(h.formats) << "manual page:\n" << listed(m.formats);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(h.statuses, (std::set<std::string>{"0", "1", "2"}));
    EXPECT_EQ(h.statuses, m.statuses);
}

}  // namespace
