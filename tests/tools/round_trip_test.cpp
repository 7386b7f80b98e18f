// Fonts go from .kvx to each format and back: every glyph comes back, and
// every advance where the format can hold one; a format that cannot hold a
// font refuses it and writes nothing. Fonts are compared by pixel and by
// what Putch and Putstr draw with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conv_fixture.h"
#include "test_paths.h"

namespace {

// Checks kvxconv by sending a set of fonts out of .kvx and back, then loading both ends through
// the font core. Each maker in the table writes one .kvx file at the path it is given, and
// `all_trips` crosses that table with the formats to feed the parameterized test. That test
// converts twice, first to the format and then back, and compares what `Lettra` loads from the
// first and last files. The two tests at the end reuse the same steps for yaff, one with the
// table's 1-bit fonts and one with the project's own source.
struct font_case {
    const char* name;
    // Returns void because the makers use ASSERT_*, which leaves only the maker on failure. The
    // caller runs on, so it has to check the font it loads from `path`.
    void (*make)(const std::string& path);
};

void naples(const std::string& path) {
    Lettra f(kvx_share_path("naples.kvx").c_str());
    ASSERT_NE(f.font.character, nullptr) << "naples.kvx is built with the project";
    ASSERT_EQ(f.Save(path.c_str()), 1);
}
void builtin_1bit(const std::string& path) {
    Lettra f(nullptr);
    ASSERT_EQ(f.Save(path.c_str()), 1);
}
void builtin_8bit(const std::string& path) {
    Lettra f(nullptr);
    // Reloads at 8 bits per pixel before saving, so the file takes the deep branches of the round
    // trip test.
    f.Load(nullptr, 8, 0x0F01);
    ASSERT_EQ(f.Save(path.c_str()), 1);
}
void pattern(const std::string& path, int w, int h, int bits, int n, uint8_t kern, uint8_t version) {
    // The last argument comes from the cell size, so a font is the same on every run and differs
    // between sizes: 5x5 gives 160, 9x11 gives 290.
    conv_built_font f = conv_pattern_font(w, h, bits, n, kern, uint32_t(w * 31 + h));
    // Set before `save`, so that the file is written with this version.
    f.h.version = version;
    f.save(path);
}
void mono_5x5(const std::string& p) { pattern(p, 5, 5, 1, 96, Monospaced, 1); }
void table_9x11(const std::string& p) { pattern(p, 9, 11, 1, 200, Font_Defined_Space, 7); }
void script_7x9(const std::string& p) { pattern(p, 7, 9, 1, 128, Script, 1); }
void normal_12x10(const std::string& p) { pattern(p, 12, 10, 1, 256, Normal_Space, 2); }
void deep_table_6x7(const std::string& p) { pattern(p, 6, 7, 8, 64, Font_Defined_Space, 3); }
void deep_script_5x8(const std::string& p) { pattern(p, 5, 8, 8, 100, Script, 1); }

const font_case font_cases[] = {
    {"naples", naples},
    {"builtin_1bit", builtin_1bit},
    {"builtin_8bit", builtin_8bit},
    {"monospaced_5x5", mono_5x5},
    {"advance_table_9x11_version_7", table_9x11},
    {"script_7x9", script_7x9},
    {"normal_space_12x10", normal_12x10},
    {"deep_advance_table_6x7_palette_wrapping", deep_table_6x7},
    {"deep_script_5x8", deep_script_5x8},
};

struct trip {
    font_case font;
    const char* format;
};

class KvxconvRoundTrip : public ::testing::TestWithParam<trip> {};

TEST_P(KvxconvRoundTrip, KeepsWhatTheFormatHolds) {
    const trip& t = GetParam();
    const std::string format = t.format;
    const std::string dir = kvx_temp_dir(std::string("trip-") + t.font.name + "-" + t.format);
    const std::string original = dir + "/original.kvx", middle = dir + "/font." + format, back = dir + "/back.kvx";
    t.font.make(original);
    Lettra a(original.c_str());
    ASSERT_NE(a.font.character, nullptr);
    const bool deep = a.font.h.bits_per_pixel == 8;

    const conv_run_result there = conv_run_kvxconv({original, middle});
    if (deep && (format == "bdf" || format == "psf" || format == "yaff")) {
        EXPECT_EQ(there.status, 1);
        EXPECT_NE(there.err.find("1-bit fonts only"), std::string::npos) << there.err;
        EXPECT_FALSE(kvx_file_exists(middle)) << "nothing is written when the format cannot hold the font";
        return;
    }
    ASSERT_EQ(there.status, 0) << there.err;
    const conv_run_result home = conv_run_kvxconv({middle, back});
    ASSERT_EQ(home.status, 0) << home.err;
    Lettra b(back.c_str());
    ASSERT_NE(b.font.character, nullptr);

    if (format == "psf") {
        // A fixed cell: every glyph, stepping by the width.
        EXPECT_TRUE(conv_same_font(a, b, false));
        EXPECT_EQ(b.font.k.kern, Mono_Script);
        if (a.font.k.kern != Mono_Script) {
            EXPECT_NE(there.err.find("not kept"), std::string::npos) << "the lost advances are said: " << there.err;
        }
        EXPECT_TRUE(conv_same_frames(std::string(t.font.name) + "-psf-putch", conv_putch_frames(a), conv_putch_frames(b)));
        return;
    }
    EXPECT_TRUE(conv_same_font(a, b));
    // A .kvx font does not say its code page: the formats that name
    // characters say which one they took; nothing else is said.
    const std::string assumed =
        "kvxconv: note: the source does not say which code page its codes are in: they are taken as CP437's "
        "(give --codepage NAME for another)\n";
    EXPECT_EQ(there.err, format == "bdf" || format == "yaff" ? assumed : "") << "nothing lost, nothing else to say";
    const std::string name = std::string(t.font.name) + "-" + format;
    EXPECT_TRUE(conv_same_frames(name + "-putch", conv_putch_frames(a, !deep), conv_putch_frames(b, !deep)));
    EXPECT_TRUE(conv_same_frames(name + "-putstr", conv_putstr_frames(a, {}, !deep), conv_putstr_frames(b, {}, !deep)));
}

// Nine fonts by five formats give 45 trips.
std::vector<trip> all_trips() {
    std::vector<trip> trips;
    for (const font_case& f : font_cases) {
        for (const char* format : {"kvx", "bdf", "yaff", "png", "psf"}) trips.push_back({f, format});
    }
    return trips;
}

INSTANTIATE_TEST_SUITE_P(Fonts, KvxconvRoundTrip, ::testing::ValuesIn(all_trips()), [](const auto& info) {
    // GoogleTest takes only letters, digits and underscores in these names, and they must be
    // unique: `naples_through_bdf`.
    return std::string(info.param.font.name) + "_through_" + info.param.format;
});

// yaff written by kvxconv is a source the build makes the same file of,
// byte for byte, as it makes naples.kvx of its yaff source.
TEST(KvxconvYaffOut, TheBuildMakesTheSameFileOfIt) {
    for (const font_case& f : font_cases) {
        const std::string dir = kvx_temp_dir(std::string("yaff-build-") + f.name);
        f.make(dir + "/original.kvx");
        Lettra a((dir + "/original.kvx").c_str());
        // yaff refuses 8-bit fonts, so they have no source to build from.
        if (a.font.h.bits_per_pixel != 1) continue;
        ASSERT_EQ(conv_run_kvxconv({dir + "/original.kvx", dir + "/font.yaff"}).status, 0) << f.name;
        const conv_run_result r = conv_run_kvxconv({dir + "/font.yaff", dir + "/built.kvx"});
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
        Lettra b((dir + "/built.kvx").c_str());
        EXPECT_TRUE(conv_same_font(a, b)) << f.name;
        // Stricter than `conv_same_font`: any differing byte in the file fails, even when the
        // fonts draw alike.
        EXPECT_EQ(kvx_read_file(dir + "/original.kvx"), kvx_read_file(dir + "/built.kvx")) << f.name;
    }
}

// The project's own font source reads as the font the build makes of it.
TEST(KvxconvYaffIn, NaplesSourceIsTheShippedFont) {
    const std::string dir = kvx_temp_dir("naples-source");
    const conv_run_result r = conv_run_kvxconv({kvx_source_path("data/fonts/naples.yaff"), dir + "/naples.kvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The conversion has to be finished by now, as the second font is loaded from its output.
    Lettra shipped(kvx_share_path("naples.kvx").c_str()), read((dir + "/naples.kvx").c_str());
    EXPECT_TRUE(conv_same_font(shipped, read));
}

}  // namespace
