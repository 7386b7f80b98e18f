// TrueType out: the file kvxconv writes through FontForge, rendered by
// FreeType at the font's size (the cell's height in pixels per em) and at
// twice that, must give back every glyph of the .kvx font, pixel for
// pixel, with its advance; and FontForge opens it without complaint.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "conv_fixture.h"
#include "kvx_record.h"
#include "test_paths.h"

namespace {

// The rows a scalable font's size puts below the baseline, as FreeType
// scales it.
int scaled_descent(const std::string& file, int size) {
    // Returns -1 when FreeType cannot start, open the file or set the size, so a caller can tell
    // failure from a real count. The library is released on each path after a successful start.
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0) return -1;
    int descent = -1;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        // FreeType's descender is negative and counted in 64ths of a pixel, so this rounds the
        // depth up to whole rows: -192 gives 255 >> 6 = 3, and -200 gives 263 >> 6 = 4.
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) == 0) descent = int((63 - face->size->metrics.descender) >> 6);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return descent;
}

struct ttf_case {
    const char* name;
    // A lone entry is a ready .kvx file. With more, the last must be the scalable source, and when
    // descent is -1 the second must be the size, because the test reads it from there.
    std::vector<std::string> make;  // kvxconv arguments that make the .kvx font, or its file
    int descent;                    // rows below the baseline; -1: the scalable font's at its size
};

class KvxconvTrueTypeOut : public ::testing::TestWithParam<ttf_case> {};

}  // namespace

TEST_P(KvxconvTrueTypeOut, FreetypeRendersEveryGlyphBack) {
    const ttf_case& c = GetParam();
    const std::string dir = kvx_temp_dir(std::string("ttf-") + c.name);
    std::string kvx = c.make.back();
    // Here the .kvx font has to be made first: the output path goes after the arguments, and
    // everything below works on that result instead of the source.
    if (c.make.size() > 1) {
        if (!kvx_file_exists(c.make[c.make.size() - 1])) GTEST_SKIP() << c.make.back() << " is not installed (fonts-dejavu-core)";
        std::vector<std::string> args = c.make;
        kvx = dir + "/font.kvx";
        args.push_back(kvx);
        const conv_run_result made = conv_run_kvxconv(args);
        ASSERT_EQ(made.status, 0) << made.err;
    }
    const conv_run_result r = conv_run_kvxconv({kvx, dir + "/font.ttf"});
    // A failure that names the package means FontForge's module is absent, so the case is skipped;
    // other failures still fail on the next check.
    if (r.status != 0 && r.err.find("python3-fontforge") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra font(nullptr);
    ASSERT_EQ(font.Load(kvx.c_str(), 1, 15), 1);
    const KVX_Font& f = font.font;
    const int descent = c.descent >= 0 ? c.descent : scaled_descent(c.make.back(), std::stoi(c.make[1]));
    const int ascent = f.h.height - descent;
    ASSERT_GE(descent, 0);

    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, (dir + "/font.ttf").c_str(), 0, &face), 0);
    // The em is 64 units per pixel row, so at a size equal to the cell's height one font unit is
    // 1/64 pixel and cell edges fall on whole pixels. Naples, 14 rows with 3 below the baseline,
    // gives 896, 704 and -192.
    EXPECT_EQ(face->units_per_EM, f.h.height * 64);
    EXPECT_EQ(face->ascender, ascent * 64);
    EXPECT_EQ(face->descender, -descent * 64);
    // At twice the size each font pixel must come back as a 2 by 2 block, which shows that the
    // outlines scale and do not merely match at one size.
    for (int scale : {1, 2}) {
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(f.h.height * scale)), 0);
        int drawn = 0;
        for (int code = 0; code < f.h.character_num && code < 256; ++code) {
            SCOPED_TRACE("code " + std::to_string(code) + " at " + std::to_string(scale) + "x");
            bool ink = false;
            // Walks the cell row by row and stops at the first ink. At 8 bits, ink is any value
            // other than the clear pixel, whatever its colour, because the mono rendering keeps
            // only shape.
            for (int p = 0; p < f.h.width * f.h.height && !ink; ++p) {
                const uint8_t v = kvx_pixel_get(f, code, p % f.h.width, p / f.h.width);
                ink = f.h.bits_per_pixel == 8 ? v != f.h.clear_pixel : v != 0;
            }
            const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(conv_cp437_char(code)));
            if (!ink) continue;  // blank glyphs need not be there
            ASSERT_NE(index, 0u) << "no glyph in the TrueType file";
            ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO), 0);
            ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), 0);
            const FT_GlyphSlot g = face->glyph;
            // Both grids cover the scaled cell, one byte per pixel. The second takes its size from
            // the first, so their order in this declaration matters.
            std::vector<uint8_t> rendered(size_t(f.h.width) * f.h.height * scale * scale, 0), expected(rendered.size(), 0);
            const int w = f.h.width * scale;
            bool outside = false;
            for (int y = 0; y < int(g->bitmap.rows); ++y) {
                for (int x = 0; x < int(g->bitmap.width); ++x) {
                    // A mono bitmap packs eight pixels to a byte, leftmost in the highest bit, and
                    // pitch is the byte step between rows: x = 10 is bit 5 of byte 1.
                    if (((g->bitmap.buffer[long(y) * g->bitmap.pitch + x / 8] >> (7 - x % 8)) & 1) == 0) continue;
                    // Moves from FreeType's pen and baseline to the cell's top left corner. With
                    // an ascent of 11 at 1x, a bitmap whose top is 11 starts at row 0, and its y =
                    // 10 lands on row 10, just above the baseline.
                    const int col = g->bitmap_left + x, row = ascent * scale - g->bitmap_top + y;
                    // Such ink has no place in the grid and would index past it or into a
                    // neighbouring row, so it is only noted here and fails the glyph afterwards.
                    if (col < 0 || row < 0 || col >= w || row >= f.h.height * scale) {
                        outside = true;
                        continue;
                    }
                    rendered[size_t(row) * w + size_t(col)] = 1;
                }
            }
            for (int row = 0; row < f.h.height * scale; ++row) {
                for (int col = 0; col < w; ++col) {
                    // Dividing by the scale repeats each font pixel: at 2x, column 5 of row 3
                    // reads pixel (2, 1).
                    const uint8_t v = kvx_pixel_get(f, code, col / scale, row / scale);
                    expected[size_t(row) * w + size_t(col)] = f.h.bits_per_pixel == 8 ? v != f.h.clear_pixel : v != 0;
                }
            }
            EXPECT_FALSE(outside) << "ink outside the cell";
            if (rendered != expected) {
                // Reports the first differing pixel only, so one bad glyph gives one readable
                // failure.
                for (size_t p = 0; p < rendered.size(); ++p) {
                    if (rendered[p] != expected[p]) {
                        ADD_FAILURE() << "pixel (" << p % w << ", " << p / w << ") is " << int(rendered[p]) << ", the font's "
                                      << int(expected[p]);
                        break;
                    }
                }
            }
            // The advance follows the font's spacing kind: the cell's width, with or without one
            // extra column, the glyph's own width plus one, or the table's entry. The kinds
            // exclude each other, so at most one line below changes the starting value.
            int advance = font.get_width(int16_t(code));
            if (f.k.kern == Monospaced) advance = f.h.width + 1;
            if (f.k.kern == Mono_Script) advance = f.h.width;
            if (f.k.kern == Normal_Space) advance += 1;
            if (f.k.kern == Font_Defined_Space) advance = f.k.kern_string[code];
            // FreeType gives advances in 64ths of a pixel, so 7 pixels at 2x must read 896.
            EXPECT_EQ(g->advance.x, advance * scale * 64);
            ++drawn;
        }
        // Blank glyphs are passed over above, so without this count a font read as wholly blank
        // would pass with nothing compared.
        EXPECT_GT(drawn, 0);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // FontForge opens it and says nothing beyond its banner.
    const conv_run_result open = conv_run("/usr/bin/python3 -I -c 'import fontforge, sys; f = fontforge.open(sys.argv[1]); "
                                          "print(len([g for g in f.glyphs()]))' " + conv_quote(dir + "/font.ttf"));
    ASSERT_EQ(open.status, 0) << open.err;
    std::string complaints;
    std::istringstream lines(open.err);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 matches only at the start of the line, so the banner's words
        // further along a line do not hide a complaint.
        if (!line.empty() && line.rfind("Program root:", 0) != 0) complaints += line + "\n";
    }
    EXPECT_EQ(complaints, "");
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, KvxconvTrueTypeOut,
    // Naples: capitals and digits stand on row 10 of 14, so 3 rows below.
    ::testing::Values(ttf_case{"naples_ink_width_spacing", {KVX_NAPLES_FILE}, 3},
                      ttf_case{"naples_8_bit_table", {KVX_NAPLES8_FILE}, 3},
                      ttf_case{"dejavu_mono_12_cp437", {"--size", "12", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}, -1},
                      ttf_case{"dejavu_sans_16_cp437", {"--size", "16", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KvxconvTrueTypeOut, WithoutFontforgeItSaysWhichPackageAndWritesNothing) {
    // FontForge's module hidden behind an empty folder in a mount namespace
    // of this command alone (root only; skipped where that is not allowed).
    const std::string dir = kvx_temp_dir("ttf-no-fontforge");
    const std::string modules = "/usr/lib/python3/dist-packages";
    std::filesystem::create_directory(dir + "/empty");
    // The mount is tried alone first, so that a refusal by the system skips the test and is not
    // taken for kvxconv's own failure below.
    if (conv_run("unshare -m sh -c " + conv_quote("mount --bind " + conv_quote(dir + "/empty") + " " + modules)).status != 0) {
        GTEST_SKIP() << "cannot hide FontForge's module here (needs unshare and mount as root)";
    }
    // Two shells read this command, so paths are quoted for the inner one and the whole script
    // again for the outer. The && keeps kvxconv from running with the module still visible.
    const conv_run_result r = conv_run("unshare -m sh -c " + conv_quote("mount --bind " + conv_quote(dir + "/empty") + " " + modules + " && " +
                                                        conv_quote(KVXCONV_PROGRAM) + " " + conv_quote(KVX_NAPLES_FILE) + " " +
                                                        conv_quote(dir + "/font.ttf")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("FontForge's Python module, which is not installed (Debian package python3-fontforge)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(kvx_file_exists(dir + "/font.ttf"));
}

// Ended while FontForge works, by SIGTERM or SIGKILL: FontForge goes with
// kvxconv either way; after SIGTERM its private folder goes too (SIGKILL
// gives no chance to remove it), and no TrueType file is written.
TEST(KvxconvTrueTypeOut, EndedHalfWayItLeavesNoChildAndNoFolder) {
    if (!conv_have_program("fontforge")) GTEST_SKIP() << "FontForge is not installed (Debian package python3-fontforge)";
    for (const int signal_number : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal_number);
        const std::string dir = kvx_temp_dir("ttf-ended-" + std::to_string(signal_number));
        // TMPDIR points kvxconv at a folder of this test's own, so anything left behind can be
        // seen by checking that it is empty.
        std::filesystem::create_directories(dir + "/tmp");
        const pid_t pid = fork();
        // After the fork this branch only sets up and becomes kvxconv. If exec fails, _exit leaves
        // at once, without running the test program's exit handlers in the copy.
        if (pid == 0) {
            ::setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
            ::freopen("/dev/null", "w", stderr);
            ::execl(KVXCONV_PROGRAM, KVXCONV_PROGRAM, KVX_NAPLES_FILE, (dir + "/out.ttf").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Its child, once it runs.
        pid_t child = 0;
        // Polls /proc for a process whose parent is kvxconv, pausing a millisecond between rounds,
        // so the signal is sent only once there is a child to leave behind.
        for (int i = 0; i < 3000 && child == 0; ++i) {
            for (const auto& e : std::filesystem::directory_iterator("/proc")) {
                std::ifstream stat(e.path() / "stat");
                std::string line;
                // Entries that are not processes, and processes that ended since the listing,
                // yield no line and are passed over.
                if (!std::getline(stat, line)) continue;
                // The program name sits in parentheses and may itself hold spaces or parentheses,
                // so fields are counted from the last one: in "4321 (sh) S 4310", what follows is
                // the state S and the parent 4310.
                const size_t close = line.rfind(')');
                if (close == std::string::npos) continue;
                std::istringstream rest(line.substr(close + 2));
                char state;
                long parent = 0;
                rest >> state >> parent;
                if (parent == pid) child = std::stoi(e.path().filename().string());
            }
            if (child == 0) usleep(1000);
        }
        ASSERT_NE(child, 0) << "FontForge never started";
        ::kill(pid, signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Holds for SIGTERM too: after its cleanup kvxconv must still die by a signal, and an
        // ordinary exit would fail here.
        EXPECT_TRUE(WIFSIGNALED(status));
        // The child is gone (or a zombie on its way) within a second.
        bool gone = false;
        for (int i = 0; i < 1000 && !gone; ++i) {
            std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
            std::string line;
            // An unreadable stat file means the process is gone. A zombie has already ended and
            // keeps its entry only until its new parent collects it, so it counts as gone.
            gone = !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
            if (!gone) usleep(1000);
        }
        EXPECT_TRUE(gone) << "FontForge outlived kvxconv";
        if (signal_number == SIGTERM) {
            EXPECT_TRUE(std::filesystem::is_empty(dir + "/tmp")) << "a folder was left";
        }
        EXPECT_FALSE(std::filesystem::exists(dir + "/out.ttf"));
    }
}
