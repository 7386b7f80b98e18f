// PCX pictures: byte streams built by hand for each rule of the decoder,
// short and odd files, files that cannot be opened, a file written by a real
// encoder (ImageMagick, when installed), showing pictures and cutting sprites.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GRAPH.h"
#include "frame_check.h"
#include "graph_fixture.h"
#include "pc_console.h"
#include "pc_host.h"
#include "pc_memory.h"
#include "pc_video.h"
#include "test_paths.h"

namespace {

using bytes = std::vector<uint8_t>;

void put16(bytes& b, size_t at, int v) {
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t((v >> 8) & 0xFF);
}

// The header of a 320x200, 256-colour file, with distinct values in the
// fields the library stores (to catch a swapped byte order).
bytes header() {
    bytes h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    put16(h, 4, 0);
    put16(h, 6, 0);
    put16(h, 8, 319);
    put16(h, 10, 199);
    put16(h, 12, 0x1234);
    put16(h, 14, -2);
    for (int i = 0; i < 48; ++i) h[16 + i] = uint8_t(i * 5);
    h[65] = 1;
    put16(h, 66, 320);
    put16(h, 68, 1);
    for (int i = 0; i < 58; ++i) h[70 + i] = uint8_t(200 + i % 50);
    return h;
}

// 768 palette bytes with distinct red, green and blue in every entry.
bytes palette_bytes() {
    bytes p(768);
    for (int i = 0; i < 256; ++i) {
        p[i * 3] = uint8_t(i);
        p[i * 3 + 1] = uint8_t(255 - i);
        p[i * 3 + 2] = uint8_t((i * 7 + 3) & 0xFF);
    }
    return p;
}

// Run-length encodes 64000 pixels the way encoders do: runs of up to 63,
// and a single pixel of 192 or more written as a run of one.
bytes encode(const std::vector<uint8_t>& pixels) {
    bytes out;
    for (size_t i = 0; i < pixels.size();) {
        size_t n = 1;
        while (i + n < pixels.size() && n < 63 && pixels[i + n] == pixels[i] && (i + n) % 320 != 0) ++n;
        if (n > 1 || pixels[i] >= 192) out.push_back(uint8_t(192 + n));
        out.push_back(pixels[i]);
        i += n;
    }
    return out;
}

bytes cat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

bytes repeat(bytes unit, size_t times) {
    bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

std::vector<uint8_t> test_picture() {
    std::vector<uint8_t> p(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) p[y * 320 + x] = uint8_t(((x / 4) * 7 + y * 3 + (x > 200 ? 190 : 0)) & 0xFF);
    return p;
}

class GraphPcx : public ::testing::Test {
protected:
    void SetUp() override {
        SETMODE(0x13);
        dir_ = kvx_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::memset(&image_, 0, sizeof image_);
        PCX_INIT(&image_);
        ASSERT_NE(image_.buffer, nullptr);
        blocks_ = pc_memory_blocks_in_use();
    }
    void TearDown() override {
        PCX_DELETE(&image_);
        pc_memory_set_free(pc_memory_budget);
    }
    std::string write(const std::string& name, const bytes& content) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                    std::streamsize(content.size()));
        return path;
    }
    // Loads `content` without touching the registers; returns PCX_LOAD's result.
    int load(const bytes& content, int16_t enable_palette = 0) {
        return PCX_LOAD(write("picture.pcx", content).c_str(), &image_, enable_palette);
    }
    std::vector<uint8_t> buffer(size_t n = 64001) const { return {image_.buffer, image_.buffer + n}; }
    std::string dir_;
    pcx_picture_typ image_;
    uint32_t blocks_ = 0;
};

TEST_F(GraphPcx, RegularFileGivesPictureSpareByteHeaderAndPalette) {
    const auto picture = test_picture();
    ASSERT_EQ(load(cat({header(), encode(picture), {12}, palette_bytes()})), 1);
    EXPECT_EQ(buffer(64000), picture);
    EXPECT_EQ(image_.buffer[64000], 12);
    const pcx_header_typ& h = image_.header;
    EXPECT_EQ(h.manufacturer, 10);
    EXPECT_EQ(h.version, 5);
    EXPECT_EQ(h.encoding, 1);
    EXPECT_EQ(h.bits_per_pixel, 8);
    EXPECT_EQ(h.width, 319);
    EXPECT_EQ(h.height, 199);
    EXPECT_EQ(h.horz_res, 0x1234);
    EXPECT_EQ(h.vert_res, -2);
    EXPECT_EQ(h.ega_palette[47], 235);
    EXPECT_EQ(h.num_color_planes, 1);
    EXPECT_EQ(h.bytes_per_line, 320);
    EXPECT_EQ(h.palette_type, 1);
    EXPECT_EQ(h.padding[0], 200);
    EXPECT_EQ(h.padding[57], 207);
    for (int i = 0; i < 256; ++i) {
        RGB_color_typ want = {uint8_t(i >> 2), uint8_t((255 - i) >> 2), uint8_t(((i * 7 + 3) & 0xFF) >> 2)};
        ASSERT_EQ(image_.palette[i], want) << "entry " << i;
    }
}

// Each rule of the decoder on a stream built by hand: the pixel bytes after
// the header, then what the first pixels must be. The files are long enough
// to hold a palette, which is not looked at here.
TEST_F(GraphPcx, DecodingRules) {
    struct rule {
        const char* name;
        bytes stream;
        bytes first_pixels;
    };
    const rule rules[] = {
        {"code_192_makes_no_pixel_and_eats_its_value", {192, 77, 5, 6}, {5, 6}},
        {"code_193_makes_one_pixel", {193, 5, 6}, {5, 6}},
        {"code_255_makes_63_pixels", {255, 7, 9}, cat({bytes(63, 7), {9}})},
        {"byte_191_is_a_pixel", {191, 0, 191}, {191, 0, 191}},
        {"a_run_value_may_be_a_code", {194, 200, 1}, {200, 200, 1}},
        {"several_count_0_codes_in_a_row", {192, 1, 192, 2, 192, 3, 4}, {4}},
    };
    for (const rule& r : rules) {
        SCOPED_TRACE(r.name);
        // After the stream: ordinary pixels to fill the picture, then a palette.
        bytes file = cat({header(), r.stream, repeat({255, 1}, 64001 / 63 + 1), {12}, palette_bytes()});
        ASSERT_EQ(load(file), 1);
        EXPECT_EQ(buffer(r.first_pixels.size()), r.first_pixels);
        EXPECT_EQ(image_.buffer[r.first_pixels.size()], 1);
    }
}

// The header says nothing to the decoder: a file claiming another size,
// depth and encoding decodes the same.
TEST_F(GraphPcx, HeaderIsStoredButNotUsed) {
    bytes h = header();
    h[1] = 0;
    h[2] = 0;
    h[3] = 4;
    put16(h, 8, 639);
    put16(h, 10, 479);
    h[65] = 4;
    put16(h, 66, 80);
    const auto picture = test_picture();
    ASSERT_EQ(load(cat({h, encode(picture), {12}, palette_bytes()})), 1);
    EXPECT_EQ(buffer(64000), picture);
    EXPECT_EQ(image_.header.width, 639);
    EXPECT_EQ(image_.header.bits_per_pixel, 4);
}

TEST_F(GraphPcx, RunPastTheBufferIsCutAtItsEnd) {
    // 1015 runs of 63 make 63945 pixels; a run of 63 more is cut to the 56
    // bytes left (the spare byte included); the bytes after it are not pixels.
    bytes file = cat({header(), repeat({255, 3}, 1015), {255, 4}, {9, 9, 9}, palette_bytes()});
    ASSERT_EQ(load(file), 1);
    auto b = buffer();
    for (int i = 0; i < 63945; ++i) ASSERT_EQ(b[i], 3) << i;
    for (int i = 63945; i < 64001; ++i) ASSERT_EQ(b[i], 4) << i;
}

TEST_F(GraphPcx, FileEndingEarlyFillsTheRestWith255) {
    // 1000 literal pixels, then the end of the file: code 255, value 255
    // again and again. The palette is then the file's last 768 bytes.
    bytes file = cat({header(), bytes(1000, 17)});
    ASSERT_EQ(load(file), 1);
    auto b = buffer();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(b[i], 17) << i;
    for (int i = 1000; i < 64001; ++i) ASSERT_EQ(b[i], 255) << i;
    for (int i = 0; i < 256; ++i) ASSERT_EQ(image_.palette[i], (RGB_color_typ{4, 4, 4})) << i;
}

TEST_F(GraphPcx, PaletteIsTheLastBytesShiftedToSixBits) {
    bytes pal(768, 0);
    const uint8_t levels[][2] = {{255, 63}, {3, 0}, {4, 1}, {252, 63}, {251, 62}, {0, 0}, {128, 32}};
    for (size_t i = 0; i < std::size(levels); ++i) pal[i * 3 + 1] = levels[i][0];
    pal[767] = 255;
    // Whatever comes before the last 768 bytes (here a stray marker) is ignored.
    ASSERT_EQ(load(cat({header(), encode(test_picture()), {99, 98}, pal})), 1);
    for (size_t i = 0; i < std::size(levels); ++i) EXPECT_EQ(image_.palette[i].green, levels[i][1]) << i;
    EXPECT_EQ(image_.palette[255], (RGB_color_typ{0, 0, 63}));
    EXPECT_EQ(image_.buffer[64000], 99);
}

// Files too short to hold the header or a palette: decoded all the same; a
// palette that is not there reads as end-of-file bytes (255), so (63, 63, 63).
TEST_F(GraphPcx, ShortFiles) {
    struct short_file {
        const char* name;
        bytes content;
        std::vector<uint8_t> pixels;  // the first pixels; the rest are 255
    };
    const short_file cases[] = {
        {"empty", {}, {}},
        {"half_a_header", bytes(50, 10), {}},
        {"header_only", header(), {}},
        {"header_and_a_few_pixels", cat({header(), {1, 2, 194, 3}}), {1, 2, 3, 3}},
        {"767_bytes", cat({header(), bytes(639, 5)}), std::vector<uint8_t>(639, 5)},
    };
    for (const short_file& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(load(c.content, 1), 1);
        auto b = buffer();
        for (size_t i = 0; i < b.size(); ++i)
            ASSERT_EQ(b[i], i < c.pixels.size() ? c.pixels[i] : 255) << i;
        std::array<RGB_color_typ, 256> white;
        white.fill({63, 63, 63});
        for (int i = 0; i < 256; ++i) ASSERT_EQ(image_.palette[i], white[i]) << i;
        EXPECT_EQ(kvx_dac_now(), white);
        SETMODE(0x13);
    }
    // Header bytes past the end of a short file read as 255 too.
    ASSERT_EQ(load(bytes(50, 10)), 1);
    EXPECT_EQ(image_.header.manufacturer, 10);
    EXPECT_EQ(image_.header.bytes_per_line, -1);
    EXPECT_EQ(image_.header.padding[57], 255);
}

TEST_F(GraphPcx, ExactlyOnePaletteLong) {
    // 768 bytes: the palette is the whole file, header included.
    bytes file = palette_bytes();
    ASSERT_EQ(load(file), 1);
    EXPECT_EQ(image_.palette[0], (RGB_color_typ{0, 63, 0}));
    EXPECT_EQ(image_.palette[255], (RGB_color_typ{63, 0, uint8_t(((255 * 7 + 3) & 0xFF) >> 2)}));
}

// Runs of length 0 eat bytes without making pixels, so the decoder may need
// more of the file than a regular picture takes; it reads on as far as the
// picture needs, and the palette is still the last 768 bytes.
TEST_F(GraphPcx, LongStretchesOfEmptyRunsAreReadThrough) {
    struct stretch {
        const char* name;
        bytes lead;  // pixels before the stretch
    };
    // With one pixel first, a code falls on the last byte of a piece read
    // and its value on the first byte of the next.
    for (const stretch& s : {stretch{"codes_on_even_offsets", {}}, stretch{"a_code_split_between_reads", {7}}}) {
        SCOPED_TRACE(s.name);
        bytes file = cat({header(), s.lead, bytes(300000, 192), {5, 6}});
        ASSERT_EQ(load(file), 1);
        bytes want = cat({s.lead, {5, 6}});
        auto b = buffer();
        EXPECT_EQ(buffer(want.size()), want);
        for (size_t i = want.size(); i < b.size(); ++i) ASSERT_EQ(b[i], 255) << i;
        EXPECT_EQ(image_.palette[255], (RGB_color_typ{48, 1, 1}));
        EXPECT_EQ(image_.palette[0], (RGB_color_typ{48, 48, 48}));
    }
}

// A file of several gigabytes (sparse, so it costs no disk): the picture at
// its start and the palette at its end are read, and nothing in between.
TEST_F(GraphPcx, HugeFileIsNotReadWhole) {
    const auto picture = test_picture();
    std::string path = write("huge.pcx", cat({header(), encode(picture), {12}}));
    const long long size = 5LL * 1024 * 1024 * 1024;
    ASSERT_EQ(truncate(path.c_str(), size - 768), 0);
    {
        std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(0, std::ios::end);
        bytes pal = palette_bytes();
        out.write(reinterpret_cast<const char*>(pal.data()), 768);
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    ASSERT_EQ(st.st_size, size);
    ASSERT_EQ(PCX_LOAD(path.c_str(), &image_, 0), 1);
    EXPECT_EQ(buffer(64000), picture);
    EXPECT_EQ(image_.buffer[64000], 12);
    EXPECT_EQ(image_.palette[10], (RGB_color_typ{2, 61, 18}));
}

TEST_F(GraphPcx, EnablePaletteDecidesWhetherTheRegistersFollow) {
    bytes file = cat({header(), encode(test_picture()), {12}, palette_bytes()});
    const auto before = kvx_dac_now();
    ASSERT_EQ(load(file, 0), 1);
    EXPECT_EQ(kvx_dac_now(), before);
    EXPECT_EQ(image_.palette[10], (RGB_color_typ{2, 61, 18}));  // filled all the same

    for (int16_t enable : {int16_t(1), int16_t(2), int16_t(-1)}) {
        SETMODE(0x13);
        ASSERT_EQ(load(file, enable), 1);
        std::array<RGB_color_typ, 256> want;
        for (int i = 0; i < 256; ++i) want[i] = image_.palette[i];
        EXPECT_EQ(kvx_dac_now(), want) << "enable_palette " << enable;
    }
}

TEST_F(GraphPcx, NamesThatCannotBeOpenedChangeNothing) {
    ASSERT_EQ(load(cat({header(), encode(test_picture()), {12}, palette_bytes()})), 1);
    pcx_picture_typ before = image_;
    const auto pixels_before = buffer();
    graph_test_set_dac(graph_test_palette(9));
    const auto dac_before = kvx_dac_now();

    std::string fifo = dir_ + "/fifo.pcx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string names[] = {dir_ + "/missing.pcx", dir_, fifo, "/dev/zero", ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PCX_LOAD(name.c_str(), &image_, 1), 0);
        EXPECT_EQ(std::memcmp(&image_.header, &before.header, sizeof before.header), 0);
        EXPECT_EQ(std::memcmp(image_.palette, before.palette, sizeof before.palette), 0);
        EXPECT_EQ(image_.buffer, before.buffer);
        EXPECT_EQ(buffer(), pixels_before);
        EXPECT_EQ(kvx_dac_now(), dac_before);
    }
    EXPECT_EQ(PCX_LOAD(nullptr, &image_, 1), 0);
}

// A file written by an encoder that is not this project's: ImageMagick's,
// from a picture of exactly 256 colours. Decoded, every pixel's palette entry
// must be that pixel's colour, in the 6-bit range.
TEST_F(GraphPcx, FileFromARealEncoder) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed (Debian package imagemagick): "
                        "no file from an outside encoder to decode";
    std::vector<uint8_t> rgb(64000 * 3);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int i = ((x / 5) + (y / 3) * 7) % 256;
            uint8_t* p = &rgb[(y * 320 + x) * 3];
            p[0] = uint8_t(i * 4 % 256);
            p[1] = uint8_t((i * 37 + 11) % 256);
            p[2] = uint8_t(255 - i);
        }
    std::string ppm = dir_ + "/source.ppm", pcx = dir_ + "/from_imagemagick.pcx";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n320 200\n255\n";
        out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    }
    std::string command = "convert '" + ppm + "' -type Palette 'PCX:" + pcx + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    struct stat st;
    ASSERT_EQ(stat(pcx.c_str(), &st), 0);

    ASSERT_EQ(PCX_LOAD(pcx.c_str(), &image_, 1), 1);
    EXPECT_EQ(image_.header.manufacturer, 10);
    EXPECT_EQ(image_.header.bits_per_pixel, 8);
    EXPECT_EQ(image_.header.num_color_planes, 1);
    EXPECT_EQ(image_.buffer[64000], 12);  // the palette marker after the last row
    for (int i = 0; i < 64000; ++i) {
        const RGB_color_typ& c = image_.palette[image_.buffer[i]];
        RGB_color_typ want = {uint8_t(rgb[i * 3] >> 2), uint8_t(rgb[i * 3 + 1] >> 2), uint8_t(rgb[i * 3 + 2] >> 2)};
        ASSERT_EQ(c, want) << "pixel (" << i % 320 << ", " << i / 320 << ")";
    }
    std::array<RGB_color_typ, 256> want;
    for (int i = 0; i < 256; ++i) want[i] = image_.palette[i];
    EXPECT_EQ(kvx_dac_now(), want);
}

TEST_F(GraphPcx, ShowCopiesThePictureToTheScreenOrTheDoubleBuffer) {
    const auto picture = test_picture();
    ASSERT_EQ(load(cat({header(), encode(picture), {12}, palette_bytes()})), 1);
    kvx_frame expected;
    expected.pixels = picture;
    INIT_DOUBLE_BUFFER();
    ASSERT_NE(DOUBLE_BUFFER, nullptr);
    DOUBLE_BUFFER[64000] = 0x5A;
    PCX_SHOW_BUFFER_D(&image_);
    EXPECT_TRUE(kvx_screen_is("pcx_show_d_leaves_screen", kvx_frame{}));
    EXPECT_EQ(std::memcmp(DOUBLE_BUFFER, picture.data(), 64000), 0);
    EXPECT_EQ(DOUBLE_BUFFER[64000], 0x5A);
    PCX_SHOW_BUFFER(&image_);
    EXPECT_TRUE(kvx_screen_is("pcx_show", expected));
}

TEST_F(GraphPcx, ShowWithoutADoubleBufferDoesNothing) {
    uint8_t* saved = DOUBLE_BUFFER;
    DOUBLE_BUFFER = nullptr;
    PCX_SHOW_BUFFER_D(&image_);
    DOUBLE_BUFFER = saved;
    EXPECT_TRUE(kvx_screen_is("pcx_show_d_without_buffer", kvx_frame{}));
}

TEST_F(GraphPcx, SpritesAreCellsOfTwentyToARow) {
    const auto picture = test_picture();
    ASSERT_EQ(load(cat({header(), encode(picture), {12}, palette_bytes()})), 1);
    struct cell {
        const char* name;
        int16_t num, w, h;
        int x0, y0;  // top left in the picture
    };
    const cell cells[] = {
        {"cell_0", 0, 16, 16, 0, 0},
        {"cell_21", 21, 16, 16, 16, 16},
        {"cell_19_last_of_row", 19, 16, 16, 304, 0},
        {"cell_239_bottom_right", 239, 16, 16, 304, 176},
        {"non_square", 43, 10, 7, 30, 14},
        {"whole_picture", 0, 320, 200, 0, 0},
        {"reaching_past_the_right", 18, 17, 5, 306, 0},
        {"wholly_past_the_right", 19, 17, 5, 323, 0},
        {"reaching_past_the_bottom", 260, 16, 16, 0, 208},
        {"partly_below", 220, 8, 18, 0, 198},
        {"negative_number", -1, 16, 16, -16, 0},
        {"negative_row", -21, 16, 16, -16, -16},
    };
    for (const cell& c : cells) {
        SCOPED_TRACE(c.name);
        uint32_t used = pc_memory_bytes_in_use();
        uint8_t* s = GRAB_SPRITE(&image_, c.num, c.w, c.h);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(pc_memory_bytes_in_use() - used, uint32_t(c.w) * uint32_t(c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                int px = c.x0 + x, py = c.y0 + y;
                uint8_t want = px >= 0 && px < 320 && py >= 0 && py < 200 ? picture[py * 320 + px] : 0;
                ASSERT_EQ(s[y * c.w + x], want) << "(" << x << ", " << y << ")";
            }
        farfree(s);
    }
}

TEST_F(GraphPcx, SpritesWithoutBytesAreNull) {
    struct cell {
        const char* name;
        int16_t num, w, h;
        uint32_t free_bytes;
    };
    const cell cells[] = {
        {"zero_width", 0, 0, 16, pc_memory_budget},      {"zero_height", 0, 16, 0, pc_memory_budget},
        {"negative_width", 0, -16, 16, pc_memory_budget}, {"negative_both", 0, -16, -16, pc_memory_budget},
        {"no_memory", 0, 16, 16, 255},                  {"too_big_for_memory", 0, 32767, 32767, pc_memory_budget},
    };
    for (const cell& c : cells) {
        SCOPED_TRACE(c.name);
        pc_memory_set_free(c.free_bytes);
        uint32_t blocks = pc_memory_blocks_in_use();
        EXPECT_EQ(GRAB_SPRITE(&image_, c.num, c.w, c.h), nullptr);
        EXPECT_EQ(pc_memory_blocks_in_use(), blocks);
        pc_memory_set_free(pc_memory_budget);
    }
}

TEST(GraphPcxBuffer, InitTakesTheBufferFromTheMachineAndDeleteGivesItBack) {
    EXPECT_EQ(SPRITE_WIDTH, 16);
    EXPECT_EQ(SPRITE_HEIGHT, 16);
    uint32_t used = pc_memory_bytes_in_use();
    pcx_picture_typ image;
    PCX_INIT(&image);
    ASSERT_NE(image.buffer, nullptr);
    EXPECT_EQ(pc_memory_bytes_in_use() - used, 64001u);
    PCX_DELETE(&image);
    EXPECT_EQ(pc_memory_bytes_in_use(), used);
    // A deleted picture's buffer is gone: loading and showing do nothing.
    EXPECT_EQ(image.buffer, nullptr);
    EXPECT_EQ(PCX_LOAD("/dev/null", &image, 0), 0);
    PCX_SHOW_BUFFER(&image);
}

// The one failure the library reports itself: text mode, the message, status 1.
void shutdown_showing_the_text_screen(int) {
    std::string text;
    for (int r = 0; r < pc_text_rows; ++r) {
        for (int c = 0; c < pc_text_cols; ++c) text += char(pc_text_screen[r][c].ch);
        text += '\n';
    }
    std::fprintf(stderr, "mode %02X\n%s", pc_video_mode(), text.c_str());
}

void init_without_memory() {
    static const pc_host host = {nullptr, nullptr, shutdown_showing_the_text_screen};
    pc_set_host(&host);
    SETMODE(0x13);
    pc_memory_set_free(64000);
    pcx_picture_typ image;
    PCX_INIT(&image);
    std::fprintf(stderr, "PCX_INIT returned\n");
}

TEST(GraphPcxDeathTest, InitWithoutMemoryEndsTheProgramWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(init_without_memory(), ::testing::ExitedWithCode(1),
                "mode 03\n *\n"
                "Oh dear! We couldn't allocate the PCX screen buffer\\. *\n"
                "Check your memory with the mem command, and please *\n"
                "notify us if this error persists\\. *\n"
                "You have 64000 bytes left and occured in *\n"
                "function PCX_Init\\. *\n");
}

}  // namespace
