// The .kvx file: its bytes as Save writes them, Load of good, odd and
// hostile files, and saves that fail without losing the file that was there.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "KVX_USE.h"
#include "font_fixture.h"
#include "frame_check.h"
#include "pc_memory.h"
#include "pc_rom_font.h"
#include "pc_video.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder, named after the test, and a heap set back to its full budget.
// blocks_at_start is read after that reset, so a test that ends with the same count has leaked no
// block.
class FontFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = kvx_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        pc_memory_set_free(pc_memory_budget);
        blocks_at_start = pc_memory_blocks_in_use();
    }
    // Runs even when a test stops at a failed ASSERT, so a heap budget made short by one test
    // doesn't reach the next. The error_code overload of remove_all reports a failure through ec
    // instead of throwing.
    void TearDown() override {
        pc_memory_set_free(pc_memory_budget);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // The names in the folder, to see that no temporary file stays behind.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // A directory_iterator gives entries in no fixed order, so they are sorted to let tests
        // compare against a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string dir;
    uint32_t blocks_at_start = 0;
};

// A font object holding `f`, through Create.
void hold(Lettra* font, kvx_test_font& f) {
    KVX_Font r = f.record();
    font->Create(&r);
    ASSERT_TRUE(kvx_holds_font(*font, f));
}

}  // namespace

// ---- Layout ---------------------------------------------------------------

TEST_F(FontFile, BuiltInFontIs2059BytesWithTheRomSetAtOffset8) {
    // A null name gives the built-in font: 256 glyphs of 8 x 8 x 1 bit, 8 bytes each. The size is
    // 8 header bytes + 2048 + 1 for the glyph block + 2 for color_num and color_offset = 2059.
    Lettra font(nullptr);
    ASSERT_EQ(font.Save(path("rom.kvx").c_str()), 1);
    const std::vector<uint8_t> b = kvx_read_file(path("rom.kvx"));
    ASSERT_EQ(b.size(), 2059u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8),
              (std::vector<uint8_t>{1, 8, 8, 1, 0x00, 0x01, 0, Mono_Script}));
    // The ROM set fills the first 1024 bytes, which is 128 glyphs. The other 128 glyphs and the
    // block's one extra byte are the 1025 zeros checked next.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.begin() + 8 + 1024),
              std::vector<uint8_t>(pc_rom_font, pc_rom_font + 1024));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1032, b.begin() + 2057), std::vector<uint8_t>(1025, 0));
    EXPECT_EQ(b[2057], 0);  // color_num
    EXPECT_EQ(b[2058], 0);  // color_offset
}

TEST_F(FontFile, Kern4PutsTheTableBetweenHeaderAndBlock) {
    kvx_test_font f = kvx_pattern_font(8, 8, 1, 256, Font_Defined_Space, 2);
    f.color_offset = 0xC5;
    f.palette = {{1, 2, 3}, {61, 62, 63}};
    Lettra font(nullptr);
    hold(&font, f);
    ASSERT_EQ(font.Save(path("k4.kvx").c_str()), 1);
    const std::vector<uint8_t> b = kvx_read_file(path("k4.kvx"));
    // With kern 4 the file grows by one table byte per glyph (256) and three bytes per palette
    // entry (2 x 3 = 6). The offsets follow: table at 8, block at 8 + 256 = 264, color_num at 264
    // + 2049 = 2313.
    ASSERT_EQ(b.size(), 2059u + 256u + 6u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8), (std::vector<uint8_t>{7, 8, 8, 1, 0x00, 0x01, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.begin() + 264), f.table);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 264, b.begin() + 264 + 2049), f.block);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 2313, b.end()), (std::vector<uint8_t>{2, 0xC5, 1, 2, 3, 61, 62, 63}));
}

TEST_F(FontFile, SizesOfTheGlyphBlock) {
    struct size_case {
        const char* name;
        uint8_t height, width, bits;
        int16_t count;
        uint8_t kern;
        size_t file_bytes;  // 10 + K + S, no palette
    };
    // The block takes count x height x width x bits / 8 bytes, rounded down, plus one. So 96
    // glyphs of 5 x 5 x 1 give 2400 / 8 + 1 = 301, and 300 single-pixel glyphs give 37 + 1 = 38. A
    // font without pixels still has a one-byte block, hence the 11-byte files. The table adds
    // count bytes with kern 4 alone.
    const size_case cases[] = {
        {"no_glyphs", 8, 8, 1, 0, 1, 11},
        {"no_glyphs_kern4", 8, 8, 1, 0, 4, 11},
        {"zero_height", 0, 8, 1, 10, 1, 11},
        {"zero_width", 16, 0, 8, 10, 0, 11},
        {"five_by_five_96", 5, 5, 1, 96, 2, 10 + 301},
        {"eight_bit_3x2_of_5", 3, 2, 8, 5, 3, 10 + 31},
        {"builtin_8bit", 8, 8, 8, 256, 1, 10 + 16385},
        {"sixteen_8bit_127", 16, 16, 8, 127, 1, 10 + 32513},
        {"largest_block", 1, 1, 8, 32766, 1, 10 + 32767},
        {"300_glyphs_kern4", 1, 1, 1, 300, 4, 10 + 300 + 38},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.name);
        kvx_test_font f = kvx_pattern_font(c.height, c.width, c.bits, c.count, c.kern, 0);
        Lettra font(nullptr);
        hold(&font, f);
        ASSERT_EQ(font.Save(path("s.kvx").c_str()), 1);
        const std::vector<uint8_t> b = kvx_read_file(path("s.kvx"));
        EXPECT_EQ(b.size(), c.file_bytes);
        // A count of 300 is 0x012C, so byte 4 holds 0x2C and byte 5 holds 0x01.
        EXPECT_EQ(b[4], uint16_t(c.count) & 0xFF);  // little-endian count
        EXPECT_EQ(b[5], uint16_t(c.count) >> 8);
        // Compares with bytes put together by the fixture, so the content and order of every
        // section count here, not just the total size.
        EXPECT_EQ(b, f.file_bytes());
    }
}

// ---- Round trips ----------------------------------------------------------

TEST_F(FontFile, SaveThenLoadGivesTheSameFontAtBothDepthsAndEveryKern) {
    for (int bits : {1, 8}) {
        // Kern 4 is the one value that brings an advance table. The others, 5 and 255 included,
        // must come back as the same byte with no table.
        for (int kern : {0, 1, 2, 3, 4, 5, 255}) {
            SCOPED_TRACE("bits " + std::to_string(bits) + " kern " + std::to_string(kern));
            kvx_test_font f = kvx_pattern_font(7, 5, bits, 40, static_cast<uint8_t>(kern), 5);
            Lettra out(nullptr);
            hold(&out, f);
            ASSERT_EQ(out.Save(path("rt.kvx").c_str()), 1);
            Lettra in(path("rt.kvx").c_str());
            EXPECT_TRUE(kvx_holds_font(in, f));
            EXPECT_TRUE(kvx_holds_font(out, f));  // Save changes nothing
        }
    }
}

TEST_F(FontFile, LoadKeepsTransparentAndTarget) {
    // The settings chosen below differ from the 1 and pc_vga_memory that a fresh object shows in
    // the missing-file test, so a Load that reset them would be seen. The target buffer is
    // declared before the font and so outlives it.
    kvx_test_font f = kvx_pattern_font(4, 4, 1, 3, 0, 0);
    kvx_write_file(path("f.kvx"), f.file_bytes());
    std::vector<uint8_t> other(64000);
    Lettra font(nullptr);
    font.Set_Clear(0);
    font.Redirect_Output(other.data());
    ASSERT_EQ(font.Load(path("f.kvx").c_str(), 8, 0x0F01), 1);
    EXPECT_TRUE(kvx_holds_font(font, f));
    EXPECT_EQ(font.transparent, 0);
    EXPECT_EQ(font.video_buffer, other.data());
}

TEST_F(FontFile, OddButValidFilesLoad) {
    struct odd_case {
        const char* name;
        kvx_test_font font;
        std::vector<uint8_t> extra;  // after the palette
    };
    kvx_test_font trailing = kvx_pattern_font(3, 3, 1, 4, 1, 2);
    kvx_test_font versions = kvx_pattern_font(2, 2, 8, 2, 0, 0);
    versions.h.version = 255;
    // The depth is used in the size rule as it stands. Depth 0 gives a one-byte block, depth 2
    // gives 5 x 5 x 2 x 10 / 8 + 1 = 63 bytes, and depth 255 gives 3 x 4 x 255 x 7 / 8 + 1 = 2678.
    // Since color_num is one byte, 255 is the longest palette a file can state.
    const odd_case cases[] = {
        {"kern4_without_glyphs", kvx_pattern_font(8, 8, 1, 0, 4, 0), {}},
        {"depth_0", kvx_pattern_font(5, 5, 0, 10, 1, 0), {}},
        {"depth_2", kvx_pattern_font(5, 5, 2, 10, 3, 1), {}},
        {"depth_255", kvx_pattern_font(3, 4, 255, 7, 4, 0), {}},
        {"bytes_after_the_palette", trailing, {0xDE, 0xAD, 0xBE, 0xEF}},
        {"version_255", versions, {}},
        {"palette_of_255", kvx_pattern_font(1, 1, 1, 1, 0, 255), {}},
    };
    for (const odd_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.font.file_bytes();
        bytes.insert(bytes.end(), c.extra.begin(), c.extra.end());
        kvx_write_file(path("odd.kvx"), bytes);
        Lettra font(path("odd.kvx").c_str());
        // The extra bytes are not part of c.font, so this also shows that they leave the loaded
        // font as it would be without them.
        EXPECT_TRUE(kvx_holds_font(font, c.font));
    }
}

// ---- Files refused ----------------------------------------------------------

// Every file here is refused: Load gives 0 and the object keeps exactly the
// font it had (the same blocks, the same bytes), and no block is lost.
TEST_F(FontFile, HostileFilesAreRefusedWithTheObjectUnchanged) {
    struct bad_case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<bad_case> cases;
    // A kern-4 font with a palette, cut at every length short of whole: at
    // each section boundary (header, kern byte, table, block, color_num,
    // color_offset, palette) and inside each.
    kvx_test_font whole = kvx_pattern_font(3, 5, 1, 6, Font_Defined_Space, 3);
    const std::vector<uint8_t> all = whole.file_bytes();
    ASSERT_EQ(all.size(), 8u + 6u + 12u + 2u + 9u);
    // The whole file is 37 bytes, so this makes 37 cases, from the empty file to one that lacks
    // only its last palette byte. The section ends fall at 7, 8, 14, 26, 27 and 28.
    for (size_t n = 0; n < all.size(); ++n) {
        cases.push_back({"cut_at_" + std::to_string(n), std::vector<uint8_t>(all.begin(), all.begin() + long(n))});
    }
    // The same with an 8-bit font and no table: cut inside the block and
    // just before the trailer.
    kvx_test_font eight = kvx_pattern_font(4, 4, 8, 2, Script, 0);
    std::vector<uint8_t> e = eight.file_bytes();
    cases.push_back({"eight_bit_cut_in_block", std::vector<uint8_t>(e.begin(), e.begin() + 8 + 16)});
    cases.push_back({"eight_bit_cut_before_trailer", std::vector<uint8_t>(e.begin(), e.begin() + 8 + 33)});

    // Writes the eight bytes up to and including kern, with version 1 and clear_pixel 0. The count
    // goes through uint16_t so that negative values keep their bit pattern: -1 becomes FF FF and
    // -32768 becomes 00 80.
    auto header = [](uint8_t h, uint8_t w, uint8_t b, int16_t n, uint8_t kern) {
        return std::vector<uint8_t>{1, h, w, b, uint8_t(uint16_t(n) & 0xFF), uint8_t(uint16_t(n) >> 8), 0, kern};
    };
    // The zeros stand in for the block and the two bytes after it. A color_num of 0 means no
    // palette has to follow, so adding the block size + 2 makes a file that is complete for that
    // size.
    auto padded = [](std::vector<uint8_t> v, size_t more) {
        v.resize(v.size() + more, 0);
        return v;
    };
    cases.push_back({"negative_count", padded(header(8, 8, 1, -1, 1), 64)});
    cases.push_back({"most_negative_count", padded(header(8, 8, 1, -32768, 4), 64)});
    // With no pixels the size rule gives 0 / 8 + 1 = one byte, which the padding covers. Only the
    // sign of the count is left to refuse this file.
    cases.push_back({"negative_count_no_pixels", padded(header(0, 0, 1, -5, 1), 64)});
    // 16x16 8-bit, 128 glyphs: 32769 bytes, two over the limit; the file
    // holds them all, so only the size refuses it.
    cases.push_back({"block_over_32767", padded(header(16, 16, 8, 128, 1), 32769 + 2)});
    cases.push_back({"block_of_32768", padded(header(1, 1, 8, 32767, 1), 32768 + 2)});
    // 255 x 255 x 255 x 10879 bits wraps in 32 bits to a block of 19025 bytes.
    cases.push_back({"size_wraps_32_bits", padded(header(255, 255, 255, 10879, 1), 19025 + 2)});
    cases.push_back({"largest_header", padded(header(255, 255, 255, 32767, 4), 32767 + 64)});

    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        kvx_write_file(path("bad.kvx"), c.bytes);
        // The first held font has all three blocks; the second has no table and no palette, so its
        // null pointers must stay null too. The loop copies each font because list elements are
        // const and hold() needs one it can change.
        for (kvx_test_font held : {kvx_pattern_font(2, 3, 1, 5, 4, 2), kvx_pattern_font(8, 8, 8, 3, 1, 0)}) {
            Lettra font(nullptr);
            hold(&font, held);
            // Counted after hold(), so the held font's own blocks are in the number and a block
            // left over from the refused Load would raise it.
            const uint32_t blocks = pc_memory_blocks_in_use();
            const kvx_font_state before = kvx_state_of(font);
            EXPECT_EQ(font.Load(path("bad.kvx").c_str(), 1, 15), 0);
            EXPECT_TRUE(kvx_same_state(before, kvx_state_of(font)));
            EXPECT_EQ(pc_memory_blocks_in_use(), blocks);
        }
    }
}

TEST_F(FontFile, NamesThatAreNoRegularFileAreRefused) {
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a Load
    // that simply opened the name would hang. Reading /dev/zero to its end would not finish
    // either, while /dev/null opens but yields no bytes.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    fs::create_directory(path("folder"));
    const std::string names[] = {path("missing.kvx"), path("folder"), path("fifo"), "/dev/null", "/dev/zero", ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Lettra font(nullptr);
        const kvx_font_state before = kvx_state_of(font);
        EXPECT_EQ(font.Load(name.c_str(), 1, 15), 0);
        EXPECT_TRUE(kvx_same_state(before, kvx_state_of(font)));
    }
}

TEST_F(FontFile, ShortHeapRefusesTheFileWithTheObjectUnchanged) {
    // Blocks of 6 (table), 12 (glyphs) and 9 (palette) bytes: the heap is
    // short for the first, the second and the third in turn.
    kvx_test_font f = kvx_pattern_font(3, 5, 1, 6, Font_Defined_Space, 3);
    kvx_write_file(path("f.kvx"), f.file_bytes());
    // The three blocks need 6, 18 and 27 bytes in running total. With 0 or 5 free the table fails,
    // with 6 or 17 the glyph block, and with 18 or 26 the palette. The later failures show that
    // blocks already obtained don't replace what the object holds.
    for (uint32_t free_bytes : {0u, 5u, 6u, 17u, 18u, 26u}) {
        SCOPED_TRACE(free_bytes);
        Lettra font(nullptr);
        const kvx_font_state before = kvx_state_of(font);
        pc_memory_set_free(free_bytes);
        EXPECT_EQ(font.Load(path("f.kvx").c_str(), 1, 15), 0);
        EXPECT_TRUE(kvx_same_state(before, kvx_state_of(font)));
        pc_memory_set_free(27);
        EXPECT_EQ(font.Load(path("f.kvx").c_str(), 1, 15), 1);  // exactly enough
        EXPECT_TRUE(kvx_holds_font(font, f));
        pc_memory_set_free(pc_memory_budget);
    }
}

TEST_F(FontFile, MissingFileLeavesTheFontHeldBeforeDrawing) {
    kvx_test_font f = kvx_pictured_font(2, 2, 1, {{"#.", ".#"}, {"##", "#."}});
    Lettra font(nullptr);
    hold(&font, f);
    EXPECT_EQ(font.Load(path("nowhere.kvx").c_str(), 1, 15), 0);
    kvx_set_screen(kvx_frame{});
    // The string ends at \x00, so glyph 1 alone is drawn. Its rows "##" and "#." put ink at
    // (10,20), (11,20) and (10,21), which are the three pixels expected below.
    font.Putstr(10, 20, "\x01\x00", 9);
    kvx_frame expected;
    expected.at(10, 20) = expected.at(11, 20) = expected.at(10, 21) = 9;
    EXPECT_TRUE(kvx_screen_is("missing_file_old_font", expected));
}

TEST_F(FontFile, ConstructedFromAMissingFileTheObjectIsEmptyAndZeroed) {
    Lettra font(path("nowhere.kvx").c_str());
    EXPECT_EQ(font.font.character, nullptr);
    EXPECT_EQ(font.font.k.kern_string, nullptr);
    EXPECT_EQ(font.font.palette.color, nullptr);
    EXPECT_EQ(font.font.h.version + font.font.h.height + font.font.h.width + font.font.h.bits_per_pixel +
                  font.font.h.character_num + font.font.h.clear_pixel,
              0);
    EXPECT_EQ(font.font.k.kern + font.font.palette.color_num + font.font.palette.color_offset, 0);
    EXPECT_EQ(font.transparent, 1);
    EXPECT_EQ(font.video_buffer, pc_vga_memory);
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks_at_start);
    EXPECT_EQ(font.Save(path("empty.kvx").c_str()), 0);  // no font, no file
    EXPECT_FALSE(kvx_file_exists(path("empty.kvx")));
}

TEST_F(FontFile, DeleteTwiceFreesOnce) {
    Lettra font(nullptr);
    kvx_test_font f = kvx_pattern_font(3, 3, 8, 3, 4, 2);
    hold(&font, f);
    // One block each for the table, the glyphs and the palette.
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks_at_start + 3);
    font.Delete();
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks_at_start);
    font.Delete();
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks_at_start);
    EXPECT_EQ(font.font.character, nullptr);
    // After Delete the count no longer matches a block, so the null pointer, not the header, tells
    // that no font is held.
    EXPECT_EQ(font.font.h.character_num, 3);  // the header stays
}

// ---- Saving -----------------------------------------------------------------

// A save that fails part way: a child process with a file-size limit below
// the font's size (and SIGXFSZ ignored, so the write just fails) saves over
// an existing file. The old file must stay whole and nothing else appear.
TEST_F(FontFile, SaveThatRunsOutOfSpaceKeepsTheOldFile) {
    // The old file is longer than the 2059 bytes of the new one and filled with a single value, so
    // a truncated or partly overwritten file can't compare equal.
    const std::vector<uint8_t> old_bytes(5000, 0xAB);
    kvx_write_file(path("font.kvx"), old_bytes);
    // The limits stop the write before the first byte, inside the header, inside the glyph block,
    // and one byte short of the end.
    for (long limit : {0L, 7L, 1000L, 2058L}) {
        SCOPED_TRACE(limit);
        // The limit is set in a child because it holds for the whole process, and a lowered hard
        // limit can't normally be raised again. The child leaves through _exit, so it runs neither
        // TearDown, which would delete the shared folder, nor the rest of the test. Exit code 0
        // means that Save returned 0, 1 that it returned something else, and 2 that the limit
        // could not be set.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl = {rlim_t(limit), rlim_t(limit)};
            if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(2);
            Lettra font(nullptr);  // 2059 bytes to write
            ::_exit(font.Save(path("font.kvx").c_str()) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // False if a signal ended the child, in which case there is no exit code to read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "Save reported a failed write as done";
        EXPECT_EQ(kvx_read_file(path("font.kvx")), old_bytes);
        EXPECT_EQ(names(), std::vector<std::string>{"font.kvx"});
    }
    // With room enough the same save goes through.
    Lettra font(nullptr);
    EXPECT_EQ(font.Save(path("font.kvx").c_str()), 1);
    EXPECT_EQ(kvx_read_file(path("font.kvx")).size(), 2059u);
    EXPECT_EQ(names(), std::vector<std::string>{"font.kvx"});
}

TEST_F(FontFile, SaveRefusesWhatCannotBeCreated) {
    fs::create_directory(path("folder"));
    Lettra font(nullptr);
    EXPECT_EQ(font.Save(path("folder").c_str()), 0);
    EXPECT_EQ(font.Save(path("no/such/folder/f.kvx").c_str()), 0);
    EXPECT_EQ(font.Save(""), 0);
    EXPECT_TRUE(fs::is_directory(path("folder")));
    // A refused save must leave no temporary file beside the folder either.
    EXPECT_EQ(names(), std::vector<std::string>{"folder"});
}

TEST_F(FontFile, SaveKeepsPermissionsAndFollowsALink) {
    kvx_write_file(path("real.kvx"), {1, 2, 3});
    // Set with chmod because the mode of a newly created file depends on the umask.
    ASSERT_EQ(::chmod(path("real.kvx").c_str(), 0640), 0);
    // The link target is relative, so it resolves from the link's own folder and not from the
    // working directory.
    ASSERT_EQ(::symlink("real.kvx", path("link.kvx").c_str()), 0);
    Lettra font(nullptr);
    ASSERT_EQ(font.Save(path("link.kvx").c_str()), 1);
    EXPECT_TRUE(fs::is_symlink(path("link.kvx")));
    EXPECT_EQ(kvx_read_file(path("real.kvx")).size(), 2059u);
    struct stat st;
    ASSERT_EQ(::stat(path("real.kvx").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(names(), (std::vector<std::string>{"link.kvx", "real.kvx"}));
}
