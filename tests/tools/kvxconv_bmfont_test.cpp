// BMFont out, proved against a real reader: LÖVE loads the .fnt kvxconv
// wrote (under a private X server) and prints lines of every printable
// ASCII character; its picture must equal the same lines drawn by Putstr,
// pixel for pixel in RGB. Then the .fnt read back gives the font again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <iconv.h>

#include "KVX_USE.h"
#include "kvx_record.h"
#include "bmfont_format.h"
#include "conv_fixture.h"
#include "conv_font.h"
#include "pc_dac.h"
#include "test_paths.h"

namespace {

// Runs kvxconv as a separate program and judges its BMFont files from both sides. For writing, the
// same lines of codes go to LÖVE through a generated game and to Putstr through two frames, and
// the two pictures are compared byte by byte. For reading, a descriptor kvxconv wrote is turned
// into a trimmed, XML, binary or damaged form, and the font read from it is compared with its
// source or the refusal's message is checked. These three constants place the text in both
// drawings, so a change here moves both alike.
constexpr int text_left = 3, text_top = 5, line_step = 20;

// Lines of codes: `per_line` codes a line from each of the ranges given,
// leaving out blank glyphs other than the space (BMFont leaves them out).
std::vector<std::vector<int>> lines_of(Lettra& font, const std::vector<std::pair<int, int>>& ranges, size_t per_line) {
    // One empty line is there from the start, so lines.back() is valid at the first code and the
    // result has at least one line even when no code qualifies.
    std::vector<std::vector<int>> lines(1);
    for (auto [first, last] : ranges) {
        // Both ends of a range count, and codes past the font's last glyph are dropped, so a range
        // may be wider than the font.
        for (int c = first; c <= last && c < font.font.h.character_num; ++c) {
            bool ink = c == 32;
            // p walks the cell row by row and stops at the first inked pixel: in a glyph 6 wide, p
            // = 13 is x = 1, y = 2.
            for (int p = 0; p < font.font.h.width * font.font.h.height && !ink; ++p) {
                const uint8_t v = kvx_pixel_get(font.font, c, p % font.font.h.width, p / font.font.h.width);
                // Blank means the clear index in an 8-bit font, where 0 can be a visible colour;
                // at other depths it means 0.
                ink = font.font.h.bits_per_pixel == 8 ? v != font.font.h.clear_pixel : v != 0;
            }
            if (!ink) continue;
            // A new line is opened only when a code is waiting for it, so a count that fills the
            // last line exactly leaves no empty line after it.
            if (lines.back().size() == per_line) lines.emplace_back();
            lines.back().push_back(c);
        }
    }
    return lines;
}

// A line as LÖVE takes it: UTF-8 of each code's CP437 character.
std::string utf8_line(const std::vector<int>& codes) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP437");
    for (int c : codes) {
        // The PC's pictures at the control codes, the rest as iconv has CP437.
        const auto picture = conv_pc_pictures_expected().find(c);
        // A code with a picture is encoded by hand and never reaches iconv, which would pass
        // control codes through as controls; a raw line feed, for one, would split the line in the
        // text file LÖVE reads.
        if (picture != conv_pc_pictures_expected().end()) {
            const uint32_t ch = picture->second;
            // Only the two-byte and three-byte forms of UTF-8 are made, which suits characters
            // from 0x80 to 0xFFFF. 0x263A takes the longer one: E2 from its top four bits, 98 from
            // the middle six and BA from the last six.
            if (ch < 0x800) {
                out += char(0xC0 | ch >> 6);
            } else {
                out += char(0xE0 | ch >> 12);
                out += char(0x80 | ((ch >> 6) & 0x3F));
            }
            out += char(0x80 | (ch & 0x3F));
            continue;
        }
        // iconv moves the pointers and lowers the counts it is given, so they are set afresh for
        // each code.
        char in = char(c), buffer[8];
        char *pin = &in, *pout = buffer;
        size_t in_left = 1, out_left = sizeof buffer;
        // A call without buffers puts the descriptor back in its starting state, so one code's
        // conversion cannot affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // out_left is what remains of the buffer, so the difference is the number of bytes
        // written. A code iconv refuses adds nothing to the line.
        if (iconv(cd, &pin, &in_left, &pout, &out_left) != size_t(-1)) out.append(buffer, sizeof buffer - out_left);
    }
    iconv_close(cd);
    return out;
}

// LÖVE's side, beside font.fnt and its page in the game's folder: prints
// each line of the file named by its second argument at (LEFT, TOP + i *
// LINE_STEP), the script's names for text_left, text_top and line_step, in
// white on a black 320x200 canvas with nearest filtering and writes the
// canvas as raw RGBA bytes to the file named by its first.
const char* const love_main = R"LUA(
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

// The window has the canvas's size. The script only draws and writes a file, so it needs none of
// the modules turned off here.
const char* const love_conf = R"LUA(
function love.conf(t)
  t.window.width = 320
  t.window.height = 200
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
end
)LUA";

// The Putstr lines in RGB: the frame's indexes through the default VGA
// palette with the font's own entries over it (what Load_Palette sends).
// Pixels Putstr leaves alone are LÖVE's black background.
std::vector<uint8_t> putstr_rgb(Lettra& font, const std::vector<std::vector<int>>& lines) {
    // The lines are drawn twice over different backgrounds. A pixel Putstr sets has the same value
    // in both frames, while one it leaves alone still shows each frame's own fill; this tells
    // drawn pixels apart even when they have the background's index.
    kvx_frame frame, other;
    other.fill(1);
    font.Set_Clear(1);
    for (kvx_frame* f : {&frame, &other}) {
        font.Redirect_Output(f->pixels.data());
        for (size_t i = 0; i < lines.size(); ++i) {
            std::vector<uint8_t> str(lines[i].begin(), lines[i].end());
            // Putstr takes a string ended by zero, so code 0 cannot be part of a line drawn here.
            str.push_back(0);
            font.Putstr(text_left, int16_t(text_top + int(i) * line_step), str.data(), 0x000F);
        }
    }
    // The default palette must go in first: the font's entries then replace only the indexes they
    // cover.
    std::vector<RGB_color_typ> dac(256);
    for (int i = 0; i < 256; ++i) {
        const pc_dac_entry e = pc_dac_default(i);
        dac[size_t(i)] = {e.red, e.green, e.blue};
    }
    // The index wraps at 256, so a palette may start near the end: with an offset of 250, entry 10
    // lands on index 4.
    for (int i = 0; i < font.font.palette.color_num; ++i) dac[(font.font.palette.color_offset + i) & 255] = font.font.palette.color[i];
    std::vector<uint8_t> rgb;
    for (size_t p = 0; p < frame.pixels.size(); ++p) {
        const uint8_t v = frame.pixels[p];
        const bool drawn = v == other.pixels[p];
        // DAC levels run from 0 to 63 and are scaled to 0-255 with rounding to the nearest: 63
        // gives 255, and 32 gives 8191 / 63 = 130. Undrawn pixels become 0 whatever index the
        // frame holds.
        for (uint8_t level : {dac[v].red, dac[v].green, dac[v].blue}) rgb.push_back(drawn ? uint8_t((level * 255 + 31) / 63) : 0);
    }
    return rgb;
}

// One font and the lines to print with it. Exactly one source is used: with an empty `file` the
// test calls `pattern`, which then must not be null; otherwise `pattern` is ignored.
struct bmfont_case {
    const char* name;
    const char* file;  // a .kvx file, or "" for the pattern font below
    conv_built_font (*pattern)();
    std::vector<std::pair<int, int>> ranges;  // the codes of the test lines
    // The most codes on a line. With 24, the 95 codes from 32 to 126 take at most four lines, the
    // last of them at y = 5 + 3 * 20 = 65.
    size_t per_line;
};

// 256 glyphs 2 x 255 with an advance table (zeros among it): 16 rows of
// cells need two pages of at most 4096 rows, the last 16 glyphs (CP437's
// signs and symbols) on the second.
conv_built_font two_pages() { return conv_pattern_font(2, 255, 1, 256, Font_Defined_Space, 7); }
// 8-bit glyphs of every palette index, the clear one 3, a palette that
// runs past 255 to 0, an advance table.
conv_built_font eight_bit_pattern() { return conv_pattern_font(6, 9, 8, 256, Font_Defined_Space, 11); }

class KvxconvBmfontInLove : public ::testing::TestWithParam<bmfont_case> {};

}  // namespace

// One .fnt serves two checks. Reading it back comes first because it needs only kvxconv; the LÖVE
// half may be skipped, and by then the first half has already counted.
TEST_P(KvxconvBmfontInLove, LovePrintsWhatPutstrDraws) {
    const bmfont_case& c = GetParam();
    const std::string dir = kvx_temp_dir(std::string("bmfont-") + c.name);
    std::filesystem::create_directory(dir + "/game");
    std::string file = c.file;
    if (file.empty()) {
        file = dir + "/pattern.kvx";
        c.pattern().save(file);
    }
    const conv_run_result r = conv_run_kvxconv({file, dir + "/game/font.fnt"});
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra font(nullptr);
    ASSERT_EQ(font.Load(file.c_str(), 1, 15), 1);

    // Read back by kvxconv: the same glyphs, palette and advances, from
    // every page.
    const conv_run_result back = conv_run_kvxconv({dir + "/game/font.fnt", dir + "/back.kvx"});
    {
        ASSERT_EQ(back.status, 0) << back.err;
        Lettra again(nullptr);
        ASSERT_EQ(again.Load((dir + "/back.kvx").c_str(), 1, 15), 1);
        EXPECT_TRUE(conv_same_font(font, again, false));
        // With room for 256 codes on a line, every code from 0 to 255 that has ink fits on the
        // first, so front() leaves none out.
        const std::vector<int> codes = lines_of(font, {{0, 255}}, 256).front();
        EXPECT_TRUE(conv_same_frames(std::string(c.name) + "-back", conv_putstr_frames(font, codes), conv_putstr_frames(again, codes)));
    }

    // GTEST_SKIP returns from the test, so nothing below runs without both programs.
    if (!conv_have_program("love") || !conv_have_program("xvfb-run")) {
        GTEST_SKIP() << "LÖVE or xvfb-run is not installed (Debian packages love, xvfb)";
    }
    // The constants go in front of the script as Lua locals, "local LEFT, TOP, LINE_STEP = 3, 5,
    // 20", and must come before love_main, whose load function uses them.
    kvx_write_text(dir + "/game/main.lua", "local LEFT, TOP, LINE_STEP = " + std::to_string(text_left) + ", " + std::to_string(text_top) +
                                           ", " + std::to_string(line_step) + "\n" + love_main);
    kvx_write_text(dir + "/game/conf.lua", love_conf);
    const std::vector<std::vector<int>> lines = lines_of(font, c.ranges, c.per_line);
    std::string text;
    // Each line gets its own line feed, since the script numbers lines as io.lines hands them out
    // and works out their height from that number.
    for (const std::vector<int>& line : lines) text += utf8_line(line) + "\n";
    kvx_write_text(dir + "/lines.txt", text);
    // The X display number comes from the process id, from 100 to 899, so that tests running side
    // by side seldom start at the same one: process 4321 begins at 421. With -a, xvfb-run looks
    // for a free number if that one is taken, and timeout ends a LÖVE that hangs after 60 seconds.
    const conv_run_result love = conv_run("timeout 60 xvfb-run -a -n " + std::to_string(100 + getpid() % 800) + " love " +
                                          conv_quote(dir + "/game") + " " + conv_quote(dir + "/love.rgba") + " " + conv_quote(dir + "/lines.txt"));
    ASSERT_EQ(love.status, 0) << love.out << love.err;
    const std::vector<uint8_t> rgba = kvx_read_file(dir + "/love.rgba");
    // 320 x 200 pixels of four bytes. This has to stop the test on a short file, because the loop
    // below indexes without checking.
    ASSERT_EQ(rgba.size(), size_t(64000 * 4));
    const std::vector<uint8_t> expected = putstr_rgb(font, lines);
    int wrong = 0;
    std::string first;
    // LÖVE's pixels are four bytes apart and the expected ones three, hence the two strides; alpha
    // is not compared. Pixel 641 is reported as (1, 2).
    for (int p = 0; p < 64000; ++p) {
        for (int k = 0; k < 3; ++k) {
            if (rgba[size_t(p) * 4 + size_t(k)] != expected[size_t(p) * 3 + size_t(k)]) {
                // Every differing channel is counted but only the first is described, which keeps
                // a wholly wrong picture to one message.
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

// The ranges are chosen for what they reach: 1-31 and 127 take the hand-made UTF-8 path, 32-255
// goes through the upper half of CP437, and 200-255 crosses to the second page, which begins at
// glyph 240.
INSTANTIATE_TEST_SUITE_P(Fonts, KvxconvBmfontInLove,
                         ::testing::Values(bmfont_case{"naples_1_bit", KVX_NAPLES_FILE, nullptr, {{32, 126}}, 24},
                                           bmfont_case{"naples_8_bit_table_palette", KVX_NAPLES8_FILE, nullptr, {{32, 126}}, 24},
                                           bmfont_case{"eight_bit_pattern_cp437", "", eight_bit_pattern, {{32, 255}}, 40},
                                           bmfont_case{"the_pcs_pictures", "", eight_bit_pattern, {{1, 31}, {127, 127}}, 40},
                                           bmfont_case{"two_pages", "", two_pages, {{33, 90}, {200, 255}}, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

std::string read_text(const std::string& path) {
    const std::vector<uint8_t> b = kvx_read_file(path);
    return std::string(b.begin(), b.end());
}

// Every "key=N" in the line changed by `delta`.
void shift(std::string* line, const std::string& key, int delta) {
    // The space before and the equals sign after make the key match whole, so "x" does not find
    // "xoffset" or "xadvance".
    const size_t at = line->find(" " + key + "=");
    // A fatal assertion in a helper returns from the helper alone; the test goes on with the line
    // unchanged and is still marked as failed.
    ASSERT_NE(at, std::string::npos) << key;
    // Skips the space, the key and the equals sign to reach the first digit.
    const size_t from = at + key.size() + 2;
    // The value ends at the next space. For the last pair of a line `to` is npos, and substr and
    // replace then stop at the line's end.
    const size_t to = line->find(' ', from);
    line->replace(from, to - from, std::to_string(std::stoi(line->substr(from, to - from)) + delta));
}

}  // namespace

TEST(KvxconvBmfontIn, GlyphsTrimmedToTheirInkComeBackInTheirCells) {
    // What other tools write: each glyph's box without its blank columns,
    // placed by xoffset. Naples' glyphs all start one column in.
    const std::string dir = kvx_temp_dir("bmfont-trimmed");
    ASSERT_EQ(conv_run_kvxconv({KVX_NAPLES_FILE, dir + "/font.fnt"}).status, 0);
    std::istringstream in(read_text(dir + "/font.fnt"));
    std::string line, text;
    while (std::getline(in, line)) {
        // A match at position 0 means the line starts with the tag. The space after "char" keeps
        // the "chars" count line out.
        if (line.rfind("char ", 0) == 0) {
            // The three shifts belong together: the box loses its left column while its right edge
            // and the ink's place in the cell stay. A box at x 10, width 8, offset 0 becomes x 11,
            // width 7, offset 1, and still ends at 18.
            shift(&line, "x", 1);
            shift(&line, "width", -1);
            shift(&line, "xoffset", 1);
        }
        text += line + "\n";
    }
    kvx_write_text(dir + "/font.fnt", text);
    const conv_run_result r = conv_run_kvxconv({dir + "/font.fnt", dir + "/back.kvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra naples(KVX_NAPLES_FILE), back((dir + "/back.kvx").c_str());
    EXPECT_TRUE(conv_same_font(naples, back));
}

// The XML form of a text descriptor, as BMFont's own XML output lays it
// out: each line an element, the pages and chars inside their own.
std::string as_xml(const std::string& text) {
    std::istringstream in(text);
    // `open` is the group element now open, or empty between groups.
    std::string line, xml = "<?xml version=\"1.0\"?>\n<!-- made from a text descriptor -->\n<font>\n", open;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag, pair, attributes;
        words >> tag;
        // Pairs are split at white space, so this works only for descriptors whose quoted values
        // hold no spaces; values must not be empty either, as front() is taken below.
        while (words >> pair) {
            const size_t eq = pair.find('=');
            std::string value = pair.substr(eq + 1);
            // Names are already quoted in the text form and numbers are not, while XML needs
            // quotes around both.
            if (value.front() != '"') value = "\"" + value + "\"";
            attributes += " " + pair.substr(0, eq) + "=" + value;
        }
        const std::string group = tag == "page" ? "pages" : tag == "char" ? "chars" : "";
        // Tags are written only when the group changes, so consecutive pages share one <pages>
        // element. The info, common and chars count lines have no group and close whichever is
        // open.
        if (group != open) {
            if (!open.empty()) xml += "  </" + open + ">\n";
            if (!group.empty()) xml += "  <" + group + ">\n";
            open = group;
        }
        xml += "  <" + tag + attributes + " />\n";
    }
    // The last group has no following line to close it, so it is closed here.
    if (!open.empty()) xml += "  </" + open + ">\n";
    return xml + "</font>\n";
}

// Calls the reader directly instead of running the program, so that the fonts can be compared
// field by field before anything is written as a .kvx. A font of one page and one of two are
// tried, the second needing its page elements matched to the right images.
TEST(KvxconvBmfontIn, XmlDescriptorGivesTheFontOfItsText) {
    for (const char* name : {"naples", "two_pages"}) {
        SCOPED_TRACE(name);
        const std::string dir = kvx_temp_dir(std::string("bmfont-xml-") + name);
        std::string source = KVX_NAPLES_FILE;
        if (std::string(name) == "two_pages") {
            source = dir + "/pattern.kvx";
            two_pages().save(source);
        }
        ASSERT_EQ(conv_run_kvxconv({source, dir + "/font.fnt"}).status, 0);
        const std::string text = read_text(dir + "/font.fnt");
        const std::string xml = as_xml(text);
        const std::vector<uint8_t> text_bytes(text.begin(), text.end()), xml_bytes(xml.begin(), xml.end());
        // The form is told from the bytes, as both kinds have the same file ending; each must be
        // recognised as what it is.
        ASSERT_TRUE(conv_bmfont_xml(xml_bytes));
        ASSERT_FALSE(conv_bmfont_xml(text_bytes));
        conv_options a, b;
        conv_font from_text, from_xml;
        std::string error;
        // Both reads get the same path, so the page names in either form lead to the same images.
        ASSERT_TRUE(conv_bmfont_read(text_bytes, dir + "/font.fnt", &a, &from_text, &error)) << error;
        ASSERT_TRUE(conv_bmfont_read(xml_bytes, dir + "/font.fnt", &b, &from_xml, &error)) << error;
        EXPECT_EQ(from_xml.width, from_text.width);
        EXPECT_EQ(from_xml.height, from_text.height);
        EXPECT_EQ(from_xml.count, from_text.count);
        EXPECT_EQ(from_xml.advances, from_text.advances);
        EXPECT_TRUE(from_xml.pixels == from_text.pixels);
    }
}

TEST(KvxconvBmfontIn, DamagedXmlDescriptorsAreRefused) {
    const std::string dir = kvx_temp_dir("bmfont-xml-damaged");
    ASSERT_EQ(conv_run_kvxconv({KVX_NAPLES_FILE, dir + "/font.fnt"}).status, 0);
    const std::string good = as_xml(read_text(dir + "/font.fnt"));
    struct bad_case {
        const char* name;
        std::string from, to;
        const char* says;
    };
    // Each case makes one change and names a part of the message it must give. Without its closing
    // quote, lineHeight's value runs on to the quote that opens the next attribute, and what
    // follows has no value. The page entity spells "../" in character references, so the name has
    // to be checked after they are decoded.
    const bad_case cases[] = {
        {"unquoted_attribute", "lineHeight=\"14\"", "lineHeight=14", "is not quoted"},
        {"a_quote_missing", "lineHeight=\"14\"", "lineHeight=\"14", "attribute without a value"},
        {"cut_inside_a_value", "</font>\n", "<x a=\"1", "closing quote"},
        {"comment_without_its_end", "-->", "--", "comment without its end"},
        {"no_font_element", "<font>", "<fonts>", "no <font> element"},
        {"page_named_twice", "</pages>", "<page id=\"0\" file=\"x.png\" /></pages>", "named twice"},
        {"page_entity_in_another_folder", "file=\"font_0.png\"", "file=\"&#46;&#46;&#47;font_0.png\"", "no plain file name"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = good;
        const size_t at = xml.find(c.from);
        // Stops the test if the text to damage is not there; otherwise an undamaged descriptor
        // would be tried in its place.
        ASSERT_NE(at, std::string::npos);
        xml.replace(at, c.from.size(), c.to);
        conv_options options;
        conv_font font;
        std::string error;
        EXPECT_FALSE(conv_bmfont_read(std::vector<uint8_t>(xml.begin(), xml.end()), dir + "/font.fnt", &options, &font, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(KvxconvBmfontIn, DamagedDescriptorsAreRefused) {
    const std::string dir = kvx_temp_dir("bmfont-damaged");
    ASSERT_EQ(conv_run_kvxconv({KVX_NAPLES_FILE, dir + "/font.fnt"}).status, 0);
    const std::string good = read_text(dir + "/font.fnt");
    // Changes the first match in a fresh copy, so damage does not add up over the cases. A `from`
    // that is absent makes replace throw, since find then gives npos.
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
    // The char case matches from the end of one line to the start of glyph 66's, which puts the
    // extra x=1000 on the line of the glyph before it. In the page count case the descriptor
    // announces two pages but has a single page line.
    const bad_case cases[] = {
        {"page_in_another_folder", with("file=\"font_0.png\"", "file=\"../font_0.png\""), "no plain file name"},
        {"page_by_absolute_path", with("file=\"font_0.png\"", "file=\"/etc/passwd\""), "no plain file name"},
        {"missing_page", with("file=\"font_0.png\"", "file=\"none.png\""), "cannot open"},
        {"a_page_not_named", with("pages=1", "pages=2"), "names 1 of its 2 pages"},
        {"char_outside_its_page", with("page=0 chnl=15\nchar id=66 ", "page=0 chnl=15 x=1000\nchar id=66 "), "outside its page"},
        {"advance_past_255", with("xadvance=7", "xadvance=300"), "0-255"},
        {"not_a_number", with("lineHeight=14", "lineHeight=fourteen"), "lineHeight"},
        {"glyph_far_left_of_the_pen", with("xoffset=0", "xoffset=-300"), "xoffset"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        kvx_write_text(dir + "/bad.fnt", c.text);
        // The format is named with --from, so the damaged text reaches the BMFont reader without
        // having to be recognised first.
        const conv_run_result r = conv_run_kvxconv({"--from", "bmfont", dir + "/bad.fnt", dir + "/out.kvx"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // All cases share one output name, so a .kvx written by any of them would show up here.
        EXPECT_FALSE(kvx_file_exists(dir + "/out.kvx"));
    }
}

namespace {

// The key=value pairs of a text descriptor's line (values unquoted).
std::map<std::string, std::string> pairs_of(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        const size_t eq = word.find('=');
        // The tag at the head of the line has no equals sign and is passed over.
        if (eq == std::string::npos) continue;
        std::string value = word.substr(eq + 1);
        // Takes one quote off each end; the size check keeps a lone quote from being treated as a
        // pair. If a key comes twice, the later value stays.
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        out[word.substr(0, eq)] = value;
    }
    return out;
}

// Writes the low byte first. Negative offsets come out in two's complement: -2 becomes FE FF.
void put16(std::vector<uint8_t>* b, long v) {
    b->push_back(uint8_t(v & 255));
    b->push_back(uint8_t((v >> 8) & 255));
}
// The low half goes first, which keeps the whole number in little-endian order.
void put32(std::vector<uint8_t>* b, long v) {
    put16(b, v & 0xFFFF);
    put16(b, (v >> 16) & 0xFFFF);
}
// A block is its type, a four-byte length and the body. The length leaves out these five header
// bytes, so a common block with 15 bytes of body starts 02 0F 00 00 00.
void put_block(std::vector<uint8_t>* out, int type, const std::vector<uint8_t>& body) {
    out->push_back(uint8_t(type));
    put32(out, long(body.size()));
    out->insert(out->end(), body.begin(), body.end());
}

// A text descriptor kvxconv wrote, as the binary one of BMFont's version
// 3: info, common, pages and chars blocks, and an empty kerning block.
std::vector<uint8_t> binary_of(const std::string& text) {
    // Bodies are gathered apart because a block's length is written before its contents, and the
    // chars are spread over many lines.
    std::vector<uint8_t> info, common, pages, chars;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> v = pairs_of(line);
        const std::string tag = line.substr(0, line.find(' '));
        if (tag == "info") {
            put16(&info, std::stol(v["size"]));
            // The Unicode flag is bit 1 of this byte, so unicode=1 is written as 2.
            info.push_back(uint8_t(std::stol(v["unicode"]) << 1));
            // The fixed fields between the flags and the name, bringing the block to 14 bytes; the
            // 100 and the 0 after it are one 16-bit number.
            for (int b : {0, 100, 0, 1, 0, 0, 0, 0, 1, 1, 0}) info.push_back(uint8_t(b));
            info.insert(info.end(), v["face"].begin(), v["face"].end());
            info.push_back(0);
        } else if (tag == "common") {
            // Five 16-bit numbers and five zero bytes make 15, with the page count at offset 8. A
            // key missing from the line gives an empty string, on which stol throws.
            for (const char* key : {"lineHeight", "base", "scaleW", "scaleH", "pages"}) put16(&common, std::stol(v[key]));
            common.insert(common.end(), 5, 0);
        } else if (tag == "page") {
            // Names follow each other with a zero after each. No id is stored, so the order of the
            // page lines gives the numbers.
            pages.insert(pages.end(), v["file"].begin(), v["file"].end());
            pages.push_back(0);
        } else if (tag == "char") {
            // A char takes 20 bytes: 4 for the id, 14 for the seven numbers, 1 for the page and 1
            // for the channels. The order of the keys is the record's layout, which puts x at
            // offset 4, xoffset at 12 and the page at 18.
            put32(&chars, std::stol(v["id"]));
            for (const char* key : {"x", "y", "width", "height", "xoffset", "yoffset", "xadvance"}) put16(&chars, std::stol(v[key]));
            chars.push_back(uint8_t(std::stol(v["page"])));
            chars.push_back(15);
        }
    }
    std::vector<uint8_t> out = {'B', 'M', 'F', 3};
    put_block(&out, 1, info);
    put_block(&out, 2, common);
    put_block(&out, 3, pages);
    put_block(&out, 4, chars);
    put_block(&out, 5, {});
    return out;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

TEST(KvxconvBmfontIn, BinaryDescriptorGivesTheFontOfItsText) {
    const std::string dir = kvx_temp_dir("bmfont-binary");
    for (const char* file : {KVX_NAPLES_FILE, KVX_NAPLES8_FILE}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(conv_run_kvxconv({file, dir + "/font.fnt"}).status, 0);
        // The binary file is put in the same folder with the page name copied from the text just
        // written, so it finds that image even though the second font is written over the first.
        write_bytes(dir + "/binary.fnt", binary_of(read_text(dir + "/font.fnt")));
        const conv_run_result r = conv_run_kvxconv({dir + "/binary.fnt", dir + "/back.kvx"});
        ASSERT_EQ(r.status, 0) << r.err;
        Lettra source(file), back((dir + "/back.kvx").c_str());
        EXPECT_TRUE(conv_same_font(source, back, false));
    }
}

TEST(KvxconvBmfontIn, DamagedBinaryDescriptorsAreRefused) {
    const std::string dir = kvx_temp_dir("bmfont-binary-damaged");
    ASSERT_EQ(conv_run_kvxconv({KVX_NAPLES_FILE, dir + "/font.fnt"}).status, 0);
    const std::vector<uint8_t> good = binary_of(read_text(dir + "/font.fnt"));
    // Where each block's body starts (after its type and length).
    auto body = [&](int type) {
        // Starts after the four signature bytes and steps over whole blocks, 5 bytes of header
        // plus the length. An info body of 20 bytes puts the common header at 29 and its body at
        // 34. The type asked for must be present, or the walk runs off the end.
        size_t at = 4;
        while (good[at] != type) at += 5 + size_t(good[at + 1] | good[at + 2] << 8 | good[at + 3] << 16);
        return at + 5;
    };
    // Overwrites bytes in place, so every length and offset after the change stays as it was; the
    // new bytes must fit before the end.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    const size_t chars = body(4), common = body(2), pages = body(3);
    struct bad_case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    // The offsets rest on the layout binary_of writes. Cutting 6 bytes removes the empty last
    // block, which is 5 long, and one byte of the chars. "font_0.png" has 10 letters, so its zero
    // is at pages + 10, and "../" over its first three gives "../t_0.png". The bytes 00 FF at
    // chars + 12 make an xoffset of -256, E8 03 at chars + 4 an x of 1000, and 01 20 a line height
    // of 8193.
    const bad_case cases[] = {
        {"version_2", with(3, {2}), "version 3 is read"},
        {"cut_in_a_block_header", std::vector<uint8_t>(good.begin(), good.begin() + long(chars) - 2), "cut inside a block's header"},
        {"block_past_the_end", std::vector<uint8_t>(good.begin(), good.end() - 6), "past the file's end"},
        {"unknown_block", with(chars - 5, {9}), "unknown type 9"},
        {"chars_not_20_bytes_each", with(chars - 4, {19}), "20 a char"},
        {"a_page_not_named", with(common + 8, {2, 0}), "names 1 of its 2 pages"},
        {"line_height_past_4096", with(common, {0x01, 0x20}), "lineHeight"},
        {"page_name_without_zero", with(pages + 10, {'x'}), "closing zero"},
        {"page_in_another_folder", with(pages, {'.', '.', '/'}), "no plain file name"},
        {"glyph_far_left_of_the_pen", with(chars + 12, {0x00, 0xFF}), "left of the pen"},
        {"char_on_page_1_of_one", with(chars + 18, {1}), "is on page 1 of a font of 1 page"},
        {"char_outside_its_page", with(chars + 4, {0xE8, 0x03}), "outside its page"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(dir + "/bad.fnt", c.bytes);
        const conv_run_result r = conv_run_kvxconv({dir + "/bad.fnt", dir + "/out.kvx"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(kvx_file_exists(dir + "/out.kvx"));
    }
}

// Written over an earlier BMFont of the same name: the new pages take names
// the old descriptor does not use and the descriptor goes last, so a kill
// at any point leaves a descriptor whose pages are there; the old pages go
// after. Names alternate from one write to the next.
TEST(KvxconvBmfontOut, AReplacementWritesItsPagesBesideTheOldOnesAndTheDescriptorLast) {
    const std::string dir = kvx_temp_dir("bmfont-replace");
    // The page name expected after each of three writes to the same .fnt: the second must avoid
    // the name in use, and by the third the first name is free again.
    const std::vector<std::string> expected_pages = {"font_0.png", "font_0b.png", "font_0.png"};
    for (const std::string& page : expected_pages) {
        SCOPED_TRACE(page);
        ASSERT_EQ(conv_run_kvxconv({KVX_NAPLES_FILE, dir + "/font.fnt"}).status, 0);
        const std::string text = read_text(dir + "/font.fnt");
        EXPECT_NE(text.find("file=\"" + page + "\""), std::string::npos) << text;
        size_t pngs = 0;
        // Adds 1 for each .png in the folder. Exactly one means that the new page was written and
        // the earlier one removed.
        for (const auto& e : std::filesystem::directory_iterator(dir)) pngs += e.path().extension() == ".png";
        EXPECT_EQ(pngs, 1u) << "an old page was left";
        // Reading the font back shows that the page named by the descriptor is the one that
        // remained and that it holds the whole font.
        const conv_run_result back = conv_run_kvxconv({dir + "/font.fnt", dir + "/back.kvx"});
        ASSERT_EQ(back.status, 0) << back.err;
        Lettra naples(KVX_NAPLES_FILE), again((dir + "/back.kvx").c_str());
        EXPECT_TRUE(conv_same_font(naples, again, false));
    }
}

// A BMFont whose descriptor cannot be written (a folder stands at its
// name) takes back the pages it wrote: nothing is left beside it.
TEST(KvxconvBmfontOut, AFailedWriteLeavesNoPages) {
    const std::string dir = kvx_temp_dir("bmfont-failed");
    // A folder cannot be opened as a file for writing or replaced by one, so the descriptor fails
    // whatever rights the test runs with.
    std::filesystem::create_directory(dir + "/font.fnt");
    const conv_run_result r = conv_run_kvxconv({KVX_NAPLES_FILE, dir + "/font.fnt"});
    EXPECT_EQ(r.status, 1) << r.err;
    size_t pngs = 0;
    // The iterator does not go into the font.fnt folder, so this counts only what lies beside it,
    // where the pages are written.
    for (const auto& e : std::filesystem::directory_iterator(dir)) pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, 0u) << "a page was left";
}
