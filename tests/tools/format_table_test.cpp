// kvxconv's format table: every row can be found by its name and by each
// of its endings, an ending two formats share goes to the one whose bytes
// it holds, every row says why it lacks a reader or a writer, the fuzz
// targets' list names readers the table has, and the formats that drop a
// Unicode font's characters say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "conv_fixture.h"
#include "conv_registry.h"
#include "test_paths.h"

namespace {

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// An ending as a file name has it: "f#" as .f14.
std::string file_with(const std::string& ending, const std::string& tail = "") {
    return "dir.v2/Font." + (ending == "f#" ? std::string("F14") : ending) + tail;
}

TEST(KvxconvFormatTable, EveryRowIsFoundByItsNameAndEachOfItsEndings) {
    std::set<std::string> names;
    for (const conv_format* format : conv_formats()) {
        SCOPED_TRACE(format->name);
        EXPECT_TRUE(names.insert(format->name).second) << "a second row of that name";
        EXPECT_EQ(conv_format_named(format->name), format);
        EXPECT_TRUE(format->read != nullptr || format->write != nullptr);
        if (format->read == nullptr || format->write == nullptr) {
            EXPECT_STRNE(format->refusal, "");
        }
        std::istringstream endings(format->endings);
        std::string ending;
        int count = 0;
        while (endings >> ending) {
            ++count;
            for (const char* tail : {"", ".gz", ".GZ"}) {
                const std::vector<const conv_format*> rows = conv_formats_of_file(file_with(ending, tail));
                EXPECT_NE(std::find(rows.begin(), rows.end(), format), rows.end()) << ending << tail;
            }
        }
        EXPECT_GT(count, 0);
    }
    EXPECT_EQ(conv_format_named("BDF"), conv_format_named("bdf"));
    EXPECT_EQ(conv_format_named("fnt"), nullptr);
    EXPECT_TRUE(conv_formats_of_file("font").empty());
    EXPECT_TRUE(conv_formats_of_file("font.f1x").empty());
    EXPECT_TRUE(conv_formats_of_file("dir.psf/font").empty());
}

TEST(KvxconvFormatTable, EveryHelpLineComesFromARow) {
    const std::string help = conv_run_kvxconv({"--help"}).out;
    EXPECT_NE(help.find(conv_formats_help()), std::string::npos);
    for (const conv_format* format : conv_formats()) {
        if (*format->help != '\0') {
            EXPECT_NE(help.find(std::string("  ") + format->name + " "), std::string::npos) << format->name;
        }
    }
}

TEST(KvxconvFormatTable, ASharedEndingGoesToTheFormatOfTheBytes) {
    const std::vector<const conv_format*> rows = conv_formats_of_file("font.fnt");
    const conv_format* bmfont = conv_format_named("bmfont");
    const conv_format* rom = conv_format_named("rom");
    EXPECT_EQ(conv_reader_for(rows, bytes_of("info face=\"x\" size=8\ncommon lineHeight=8\n")), bmfont);
    EXPECT_EQ(conv_reader_for(rows, bytes_of("BMF\3")), bmfont);
    EXPECT_EQ(conv_reader_for(rows, std::vector<uint8_t>(2048, 0x18)), rom);
    EXPECT_EQ(conv_writer_for(rows), bmfont);
    EXPECT_EQ(conv_writer_for(conv_formats_of_file("font.rom")), nullptr);
}

// The fuzz targets' list (tests/tools/fuzz/readers.txt): each line a
// target whose format is a row with a reader (or "-", the gzip unpacking).
TEST(KvxconvFormatTable, TheFuzzTargetsReadRowsOfTheTable) {
    std::ifstream list(KVX_FUZZ_READERS);
    ASSERT_TRUE(list) << KVX_FUZZ_READERS;
    std::string line;
    int targets = 0;
    std::set<std::string> names;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, format;
        long runs = 0, max_len = 0;
        ASSERT_TRUE(fields >> name >> format >> runs >> max_len) << line;
        EXPECT_TRUE(names.insert(name).second) << line;
        EXPECT_GT(runs, 0) << line;
        EXPECT_GT(max_len, 0) << line;
        if (format != "-") {
            const conv_format* row = conv_format_named(format);
            ASSERT_NE(row, nullptr) << line;
            EXPECT_NE(row->read, nullptr) << line;
        }
        ++targets;
    }
    EXPECT_GT(targets, 0);
}

// A BDF of ISO10646: its codes are filled by character, and the formats
// that keep no characters say whose codes the font's are.
TEST(KvxconvFormatTable, FormatsWithoutCharactersSaySo) {
    const std::string dir = kvx_temp_dir("format-table-characters");
    const std::string bdf = dir + "/font.bdf";
    kvx_write_file(bdf, bytes_of("STARTFONT 2.1\nFONTBOUNDINGBOX 4 4 0 0\nSTARTPROPERTIES 2\n"
                                 "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 1\n"
                                 "STARTCHAR A\nENCODING 65\nDWIDTH 5 0\nBBX 4 4 0 0\nBITMAP\n90\n60\n60\n90\nENDCHAR\n"
                                 "ENDFONT\n"));
    struct out_case {
        const char* file;
        bool says;
    };
    for (const out_case& c : {out_case{"font.kvx", true}, out_case{"font.png", true}, out_case{"font.h", true},
                              out_case{"font.yaff", false}, out_case{"font.psf", false}}) {
        const conv_run_result r = conv_run_kvxconv({bdf, dir + "/" + c.file});
        EXPECT_EQ(r.status, 0) << c.file << ": " << r.err;
        EXPECT_EQ(r.err.find("characters are not kept") != std::string::npos, c.says) << c.file << ": " << r.err;
    }
}

}  // namespace
