// BMFont out, proved against a real reader: LÖVE loads the .fnt kvxconv
// wrote (under a private X server) and prints lines of every printable
// ASCII character; its picture must equal the same lines drawn by Putstr,
// pixel for pixel in RGB. Then the .fnt read back gives the font again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "conv_fixture.h"
#include "pc_dac.h"
#include "test_paths.h"

namespace {

const char* const LINES[] = {" !\"#$%&'()*+,-./0123456", "789:;<=>?@ABCDEFGHIJKLMN", "OPQRSTUVWXYZ[\\]^_`abcdef",
                             "ghijklmnopqrstuvwxyz{|}~"};
constexpr int LEFT = 3, TOP = 5, LINE_STEP = 20;

// LÖVE's side, beside font.fnt and its page in the game's folder: prints
// each line of the file named by its second argument at (LEFT, TOP + i *
// LINE_STEP) in white on a black 320x200 canvas with nearest filtering and
// writes the canvas as raw RGBA bytes to the file named by its first.
const char* const LOVE_MAIN = R"LUA(
function love.load(args)
  local out = args[1]
  love.graphics.setDefaultFilter("nearest", "nearest")
  local font = love.graphics.newFont("font.fnt")
  local canvas = love.graphics.newCanvas(320, 200)
  love.graphics.setCanvas(canvas)
  love.graphics.clear(0, 0, 0, 1)
  love.graphics.setColor(1, 1, 1, 1)
  love.graphics.setFont(font)
  local lines = {}
  for line in io.lines(args[2]) do table.insert(lines, line) end
  for i, line in ipairs(lines) do
    love.graphics.print(line, LEFT, TOP + (i - 1) * LINE_STEP)
  end
  love.graphics.setCanvas()
  local f = io.open(out, "wb")
  f:write(canvas:newImageData():getString())
  f:close()
  love.event.quit(0)
end
)LUA";

const char* const LOVE_CONF = R"LUA(
function love.conf(t)
  t.window.width = 320
  t.window.height = 200
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
end
)LUA";

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The Putstr lines in RGB: the frame's indexes through the default VGA
// palette with the font's own entries over it (what Load_Palette sends).
std::vector<uint8_t> putstr_rgb(Lettra& font) {
    kvx_frame frame;
    font.Set_Clear(1);
    font.Redirect_Output(frame.pixels.data());
    for (int i = 0; i < 4; ++i) font.Putstr(LEFT, int16_t(TOP + i * LINE_STEP), LINES[i], 0x000F);
    std::vector<RGB_color_typ> dac(256);
    for (int i = 0; i < 256; ++i) {
        const pc_dac_entry e = pc_dac_default(i);
        dac[size_t(i)] = {e.red, e.green, e.blue};
    }
    for (int i = 0; i < font.font.palette.color_num; ++i) dac[(font.font.palette.color_offset + i) & 255] = font.font.palette.color[i];
    std::vector<uint8_t> rgb;
    for (uint8_t v : frame.pixels) {
        for (uint8_t level : {dac[v].red, dac[v].green, dac[v].blue}) rgb.push_back(uint8_t((level * 255 + 31) / 63));
    }
    return rgb;
}

struct bmfont_case {
    const char* name;
    const char* file;
};

class KvxconvBmfontInLove : public ::testing::TestWithParam<bmfont_case> {};

}  // namespace

TEST_P(KvxconvBmfontInLove, LovePrintsWhatPutstrDraws) {
    const bmfont_case& c = GetParam();
    const std::string dir = KVX_TEMP_DIR(std::string("bmfont-") + c.name);
    std::filesystem::create_directory(dir + "/game");
    const run_result r = KVXCONV({c.file, dir + "/game/font.fnt"});
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra font(nullptr);
    ASSERT_EQ(font.Load(c.file, 1, 15), 1);

    // Read back by kvxconv: the same glyphs, palette and advances.
    const run_result back = KVXCONV({dir + "/game/font.fnt", dir + "/back.kvx"});
    ASSERT_EQ(back.status, 0) << back.err;
    Lettra again(nullptr);
    ASSERT_EQ(again.Load((dir + "/back.kvx").c_str(), 1, 15), 1);
    EXPECT_TRUE(SAME_FONT(font, again, false));
    EXPECT_TRUE(SAME_FRAMES(std::string(c.name) + "-back", PUTSTR_FRAMES(font), PUTSTR_FRAMES(again)));

    if (!HAVE_PROGRAM("love") || !HAVE_PROGRAM("xvfb-run")) {
        GTEST_SKIP() << "LÖVE or xvfb-run is not installed (Debian packages love, xvfb)";
    }
    write_text(dir + "/game/main.lua", "local LEFT, TOP, LINE_STEP = " + std::to_string(LEFT) + ", " + std::to_string(TOP) +
                                           ", " + std::to_string(LINE_STEP) + "\n" + LOVE_MAIN);
    write_text(dir + "/game/conf.lua", LOVE_CONF);
    std::string lines;
    for (const char* line : LINES) lines += std::string(line) + "\n";
    write_text(dir + "/lines.txt", lines);
    const run_result love = RUN("timeout 60 xvfb-run -a -n " + std::to_string(100 + getpid() % 800) + " love " +
                                QUOTE(dir + "/game") + " " + QUOTE(dir + "/love.rgba") + " " + QUOTE(dir + "/lines.txt"));
    ASSERT_EQ(love.status, 0) << love.out << love.err;
    const std::vector<uint8_t> rgba = READ_BYTES(dir + "/love.rgba");
    ASSERT_EQ(rgba.size(), size_t(64000 * 4));
    const std::vector<uint8_t> expected = putstr_rgb(font);
    int wrong = 0;
    std::string first;
    for (int p = 0; p < 64000; ++p) {
        for (int k = 0; k < 3; ++k) {
            if (rgba[size_t(p) * 4 + size_t(k)] != expected[size_t(p) * 3 + size_t(k)]) {
                if (wrong++ == 0) {
                    first = "(" + std::to_string(p % 320) + ", " + std::to_string(p / 320) + ") channel " + std::to_string(k) +
                            " is " + std::to_string(rgba[size_t(p) * 4 + size_t(k)]) + ", Putstr's " +
                            std::to_string(expected[size_t(p) * 3 + size_t(k)]);
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "first difference at " << first;
}

INSTANTIATE_TEST_SUITE_P(Fonts, KvxconvBmfontInLove,
                         ::testing::Values(bmfont_case{"naples_1_bit", KVX_NAPLES_FILE},
                                           bmfont_case{"naples_8_bit_table_palette", KVX_NAPLES8_FILE}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

std::string read_text(const std::string& path) {
    const std::vector<uint8_t> b = READ_BYTES(path);
    return std::string(b.begin(), b.end());
}

// Every "key=N" in the line changed by `delta`.
void shift(std::string* line, const std::string& key, int delta) {
    const size_t at = line->find(" " + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    const size_t from = at + key.size() + 2;
    const size_t to = line->find(' ', from);
    line->replace(from, to - from, std::to_string(std::stoi(line->substr(from, to - from)) + delta));
}

}  // namespace

TEST(KvxconvBmfontIn, GlyphsTrimmedToTheirInkComeBackInTheirCells) {
    // What other tools write: each glyph's box without its blank columns,
    // placed by xoffset. Naples' glyphs all start one column in.
    const std::string dir = KVX_TEMP_DIR("bmfont-trimmed");
    ASSERT_EQ(KVXCONV({KVX_NAPLES_FILE, dir + "/font.fnt"}).status, 0);
    std::istringstream in(read_text(dir + "/font.fnt"));
    std::string line, text;
    while (std::getline(in, line)) {
        if (line.rfind("char ", 0) == 0) {
            shift(&line, "x", 1);
            shift(&line, "width", -1);
            shift(&line, "xoffset", 1);
        }
        text += line + "\n";
    }
    write_text(dir + "/font.fnt", text);
    const run_result r = KVXCONV({dir + "/font.fnt", dir + "/back.kvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra naples(KVX_NAPLES_FILE), back((dir + "/back.kvx").c_str());
    EXPECT_TRUE(SAME_FONT(naples, back));
}

TEST(KvxconvBmfontIn, DamagedDescriptorsAreRefused) {
    const std::string dir = KVX_TEMP_DIR("bmfont-damaged");
    ASSERT_EQ(KVXCONV({KVX_NAPLES_FILE, dir + "/font.fnt"}).status, 0);
    const std::string good = read_text(dir + "/font.fnt");
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct bad_case {
        const char* name;
        std::string text;
        const char* says;
    };
    const bad_case cases[] = {
        {"page_in_another_folder", with("file=\"font_0.png\"", "file=\"../font_0.png\""), "no plain file name"},
        {"page_by_absolute_path", with("file=\"font_0.png\"", "file=\"/etc/passwd\""), "no plain file name"},
        {"missing_page", with("file=\"font_0.png\"", "file=\"none.png\""), "cannot open"},
        {"two_pages", with("pages=1", "pages=2"), "one page is read"},
        {"char_outside_its_page", with("page=0 chnl=15\nchar id=66 ", "page=0 chnl=15 x=1000\nchar id=66 "), "outside its page"},
        {"advance_past_255", with("xadvance=7", "xadvance=300"), "0-255"},
        {"not_a_number", with("lineHeight=14", "lineHeight=fourteen"), "lineHeight"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(dir + "/bad.fnt", c.text);
        const run_result r = KVXCONV({"--from", "bmfont", dir + "/bad.fnt", dir + "/out.kvx"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(FILE_EXISTS(dir + "/out.kvx"));
    }
}
