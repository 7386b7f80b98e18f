// The corpus of bad files (tests/hostile/bad, one line each in its README):
// every damaged font is refused with the font held before kept whole and
// no block left behind; every damaged picture is decoded by the run-length
// rules into exactly the buffer's 64001 bytes. Names that are no regular
// file (a folder, a FIFO, a missing file) are refused by both loaders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "GRAPH.h"
#include "KVX_USE.h"
#include "hostile_support.h"
#include "pc_memory.h"
#include "test_paths.h"

namespace {

std::string bad_file(const std::string& name) { return kvx_source_path("tests/hostile/bad/" + name); }
std::string seed_file(const std::string& name) { return kvx_source_path("tests/hostile/seeds/" + name); }

// ---- Fonts -----------------------------------------------------------------

struct bad_font_case {
    const char* file;
    // Text for failure messages only; what is expected of the load does not depend on it.
    const char* fault;
};

// The block size is height * width * bits * glyphs / 8 + 1, as expected_of in fuzz_font.cpp works
// it out. The last row claims 255 * 255 * 255 * 32767 bits, over 543 thousand million, so that
// product does not fit into 32 bits and has to be judged in a wider type.
const bad_font_case refused_fonts[] = {
    {"font_empty.kvx", "no bytes at all"},
    {"font_short_header.kvx", "ends inside the header"},
    {"font_header_without_kern.kvx", "ends before the spacing option"},
    {"font_short_advance_table.kvx", "ends inside the advance table"},
    {"font_short_block.kvx", "ends inside the glyph block"},
    {"font_no_trailer.kvx", "ends after the glyph block"},
    {"font_half_trailer.kvx", "ends between color_num and color_offset"},
    {"font_short_palette.kvx", "ends inside the palette"},
    {"font_negative_count.kvx", "character_num -1"},
    {"font_most_negative_count.kvx", "character_num -32768 with an advance table"},
    {"font_block_over_limit.kvx", "a 32769-byte block, past the format's 32767"},
    {"font_huge_claims.kvx", "255x255 at 255 bits, 32767 glyphs, 255 colours"},
};

// GoogleTest finds this overload through the type's own namespace, so it has to stay beside
// bad_font_case; without it a failing case would be printed as raw bytes.
void PrintTo(const bad_font_case& c, std::ostream* os) { *os << c.file; }

class BadFont : public ::testing::TestWithParam<bad_font_case> {};

TEST_P(BadFont, IsRefusedAndTheFontHeldBeforeStaysWhole) {
    Lettra font(nullptr);
    // A twin that never loads the file, to compare with after the refusal.
    Lettra before(nullptr);
    // Taken once both objects exist, so their own blocks are in the figure and a block lost shows
    // as well as one left over.
    const uint32_t heap = pc_memory_bytes_in_use();
    EXPECT_EQ(font.Load(bad_file(GetParam().file).c_str(), 1, 15), 0) << GetParam().fault;
    EXPECT_EQ(hostile_font_difference(font.font, before.font), "") << GetParam().fault;
    EXPECT_EQ(pc_memory_bytes_in_use(), heap) << "a refused file left a block behind";
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadFont, ::testing::ValuesIn(refused_fonts),
                         [](const auto& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // extension is cut off: font_empty.kvx becomes font_empty. Two rows
                             // with the same stem would clash.
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(BadFontCorpus, BytesAfterTheLastEntryAreIgnored) {
    Lettra with_tail(bad_file("font_trailing_bytes.kvx").c_str());
    Lettra plain(seed_file("font/mono_5x5_96_monospaced.kvx").c_str());
    // Two objects without a glyph block compare as equal, so the comparison below proves nothing
    // unless the seed was really loaded.
    ASSERT_NE(plain.font.character, nullptr);
    EXPECT_EQ(hostile_font_difference(with_tail.font, plain.font), "");
}

TEST(BadFontCorpus, NamesThatAreNoRegularFileAreRefused) {
    const std::string dir = kvx_temp_dir("bad-font-names");
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    // Opening a FIFO for reading waits for a writer, and /dev/zero has no end, so a loader that
    // opened or read these like files would hang here.
    for (const std::string& name : {dir, dir + "/fifo", dir + "/missing.kvx", std::string("/dev/zero")}) {
        Lettra font(nullptr);
        Lettra before(nullptr);
        EXPECT_EQ(font.Load(name.c_str(), 1, 15), 0) << name;
        EXPECT_EQ(hostile_font_difference(font.font, before.font), "") << name;
    }
}

// ---- Pictures ------------------------------------------------------------------

// What a picture's buffer must hold: pixel i of the 64001 and palette entry i.
struct bad_picture_case {
    const char* file;
    const char* fault;
    std::function<uint8_t(int)> pixel;
    std::function<RGB_color_typ(int)> palette;  // null: not checked
};

RGB_color_typ white(int) { return {63, 63, 63}; }
// Entry 100, for example, is 100, 155, 188 in the file and 25, 38, 47 after the shift.
RGB_color_typ seed_palette(int i) {  // make_seeds.py's default palette, shifted
    return {uint8_t(i >> 2), uint8_t((255 - i) >> 2), uint8_t(((i * 7) % 256) >> 2)};
}

// Past the end of a file each byte reads as 255, which as a code means a run of 63 and as its
// value colour 255, so the rest of the buffer fills with 255. Pixel 64000 lies one past the
// 320x200 picture: where it is 12, the byte in front of the palette was decoded as a plain pixel,
// being below 192. With runs of 63, 1015 of them give 63945 pixels and the next is cut after 56.
const bad_picture_case bad_pictures[] = {
    {"pcx_empty.pcx", "no bytes: the whole picture reads as the end of the file",
     [](int) { return uint8_t{255}; }, white},
    {"pcx_header_only.pcx", "a header and nothing more", [](int) { return uint8_t{255}; }, white},
    {"pcx_shorter_than_palette.pcx", "100 runs of 63 pixels and no room for a palette",
     [](int i) { return uint8_t(i < 6300 ? 9 : 255); }, white},
    {"pcx_ends_mid_picture.pcx", "the first 100 rows of a picture of row colours",
     [](int i) { return uint8_t(i < 100 * 320 ? i / 320 : 255); }, nullptr},
    {"pcx_runs_past_end.pcx", "1100 runs of 63: 69300 pixels for a buffer of 64001",
     [](int) { return uint8_t{77}; }, [](int) { return RGB_color_typ{0, 0, 0}; }},
    {"pcx_zero_length_runs.pcx", "2000 runs of length 0 before the pixels",
     [](int i) { return uint8_t(i < 64000 ? 3 : 12); }, seed_palette},
    {"pcx_other_format_header.pcx", "a 640x480 4-plane header over a 320x200 picture",
     [](int i) { return uint8_t(i < 64000 ? (i % 320 / 16) % 16 : 12); }, seed_palette},
};

void PrintTo(const bad_picture_case& c, std::ostream* os) { *os << c.file; }

class BadPicture : public ::testing::TestWithParam<bad_picture_case> {};

void check_picture(const std::string& path, const bad_picture_case& c) {
    pcx_picture_typ picture;
    PCX_INIT(&picture);
    // With 0 as the last argument the test asks only for the record's palette, not for the colour
    // registers to be set.
    ASSERT_EQ(PCX_LOAD(path.c_str(), &picture, 0), 1) << c.fault;
    int wrong = 0;
    // Stops after five wrong bytes, since one slip in a run shifts everything behind it.
    for (int i = 0; i < 64001 && wrong < 5; ++i) {
        if (picture.buffer[i] != c.pixel(i)) {
            ADD_FAILURE() << c.fault << ": byte " << i << " is " << int(picture.buffer[i]) << ", not "
                          << int(c.pixel(i));
            ++wrong;
        }
    }
    if (c.palette) {
        for (int i = 0; i < 256; ++i) {
            const RGB_color_typ want = c.palette(i), got = picture.palette[i];
            EXPECT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue)
                << c.fault << ": palette entry " << i;
        }
    }
    PCX_DELETE(&picture);
}

TEST_P(BadPicture, IsDecodedByTheRulesInsideTheBuffer) { check_picture(bad_file(GetParam().file), GetParam()); }

INSTANTIATE_TEST_SUITE_P(Corpus, BadPicture, ::testing::ValuesIn(bad_pictures), [](const auto& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
});

// Longer than the loader's first read: the runs of length 0 alone take
// 140000 bytes, and the picture after them must still come out whole.
TEST(BadPictureCorpus, ZeroLengthRunsPastTheFirstRead) {
    const std::vector<uint8_t> seed = hostile_read(seed_file("pcx/solid_85.pcx"));
    // hostile_read gives an empty vector when it fails, and the iterators at 128 below need a
    // header to step over.
    ASSERT_GT(seed.size(), 128u + 768u);
    std::vector<uint8_t> file(seed.begin(), seed.begin() + 128);
    // Code 192 is a run of 192 - 192 = 0 pixels; its value byte 44 must be consumed yet never
    // appear in the picture.
    for (int i = 0; i < 70000; ++i) file.insert(file.end(), {192, 44});
    // The seed's tail goes last, because the palette is taken from the final 768 bytes of the
    // file.
    file.insert(file.end(), seed.begin() + 128, seed.end());
    const std::string path = kvx_temp_dir("zero-runs") + "/long.pcx";
    ASSERT_TRUE(hostile_write(path, file.data(), file.size()));
    const bad_picture_case c = {"long.pcx", "70000 runs of length 0, then a picture of colour 85",
                                [](int i) { return uint8_t(i < 64000 ? 85 : 12); }, seed_palette};
    check_picture(path, c);
}

TEST(BadPictureCorpus, NamesThatAreNoRegularFileLeaveThePictureAlone) {
    const std::string dir = kvx_temp_dir("bad-picture-names");
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    pcx_picture_typ picture;
    PCX_INIT(&picture);
    // A known pattern, so that a single byte stored by a refused load shows up below.
    std::memset(picture.buffer, 0x5A, 64001);
    for (const std::string& name : {dir, dir + "/fifo", dir + "/missing.pcx", std::string("/dev/zero")}) {
        EXPECT_EQ(PCX_LOAD(name.c_str(), &picture, 1), 0) << name;
    }
    for (int i = 0; i < 64001; ++i) ASSERT_EQ(picture.buffer[i], 0x5A) << "byte " << i;
    PCX_DELETE(&picture);
}

}  // namespace
