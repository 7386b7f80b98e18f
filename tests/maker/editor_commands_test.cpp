// The keyboard commands through the main loop: colour, character and
// palette component steps with their wraps, extended keys, the default
// font, goto character, palette from a picture and reset palette.
#include <cstdio>
#include <cstring>
#include <vector>

#include "dialog_fixture.h"
#include "editor_fixture.h"
#include "pc_keyboard.h"
#include "pc_memory.h"
#include "pc_video.h"
#include "test_paths.h"

namespace {

class EditorCommands : public EditorTest {};

// Stops at the first register that differs and puts its number in first_wrong. On a match
// first_wrong is left as it was, so callers give it a start value of their own.
bool is_default_palette(const editor_snapshot& s, int* first_wrong) {
    for (int i = 0; i < 256; ++i) {
        pc_dac_entry d = pc_dac_default(i);
        if (s.dac[i].red != d.red || s.dac[i].green != d.green || s.dac[i].blue != d.blue) {
            *first_wrong = i;
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- Colour and character steps -----------------------------------------------

struct step_case {
    // Used both as the suffix of the gtest parameter name and in the name given to the frame
    // check, so it has to be unique in the list and made of letters, digits and underscores.
    const char* name;
    std::vector<uint8_t> keys;
    uint16_t fore, back;  // before
    int16_t c_char;
    uint16_t fore_after, back_after;
    int16_t c_char_after;
};

class EditorSteps : public EditorTest, public ::testing::WithParamInterface<step_case> {};

TEST_P(EditorSteps, KeyStepsAndWraps) {
    const step_case& c = GetParam();
    // These globals are set before run, and the cases count on the loop starting from them; the
    // wrap cases depend on exact start values.
    FORECOLOR = c.fore;
    BACKCOLOR = c.back;
    C_CHAR = c.c_char;
    headless_script s = editor_start_keys();
    for (uint8_t k : c.keys) s.key(k);
    // The look comes before 'q', so the checks read the state while the editor is still running.
    // The closing 'q' is what ends the loop and lets run return.
    s.append(editor_look("after")).key('q');
    EXPECT_EQ(run(s), 0);
    const editor_snapshot& after = seen("after");
    EXPECT_EQ(after.fore, c.fore_after);
    EXPECT_EQ(after.back, c.back_after);
    EXPECT_EQ(after.c_char, c.c_char_after);
    const editor_owned_font font = editor_owned_font::built_in(1);
    // The expected screen is drawn from the snapshot's own values, so a wrong step could still
    // give a matching frame. The three comparisons above catch that; this one checks that the
    // screen shows the state.
    EXPECT_TRUE(kvx_frames_equal(std::string("step_") + c.name,
                                 editor_expected_editing_screen(editor_view_of(font, after)), after.frame));
}

// Colours step modulo 256, with a row being 16: 5 - 16 = -11 gives 245, and 245 + 16 = 261 gives
// 5. The character number wraps at the font's count, here also 256, so '-' at 0 gives 255.
// back_onto_fore shows that the two colours may become equal.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorSteps,
    ::testing::Values(
        step_case{"fore_up_a_row_wraps", {'{'}, 5, 0, 0, 245, 0, 0},
        step_case{"fore_down_a_row_wraps", {'}'}, 245, 0, 0, 5, 0, 0},
        step_case{"fore_up_a_row", {'{'}, 21, 0, 0, 5, 0, 0},
        step_case{"fore_down_a_row", {'}'}, 5, 0, 0, 21, 0, 0},
        step_case{"fore_less_wraps", {'['}, 0, 0, 0, 255, 0, 0},
        step_case{"fore_more_wraps", {']'}, 255, 0, 0, 0, 0, 0},
        step_case{"fore_more_twice", {']', ']'}, 15, 0, 0, 17, 0, 0},
        step_case{"back_less_wraps", {','}, 15, 0, 0, 15, 255, 0},
        step_case{"back_more_wraps", {'.'}, 15, 255, 0, 15, 0, 0},
        step_case{"back_up_a_row_wraps", {'<'}, 15, 5, 0, 15, 245, 0},
        step_case{"back_down_a_row_wraps", {'>'}, 15, 245, 0, 15, 5, 0},
        step_case{"back_onto_fore", {'.'}, 15, 14, 0, 15, 15, 0},
        step_case{"char_less_wraps", {'-'}, 15, 0, 0, 15, 0, 255},
        step_case{"char_less_underscore", {'_'}, 15, 0, 3, 15, 0, 2},
        step_case{"char_more_wraps", {'+'}, 15, 0, 255, 15, 0, 0},
        step_case{"char_more_equals", {'='}, 15, 0, 99, 15, 0, 100},
        step_case{"keys_without_commands", {'x', 'K', 13, 27, ' '}, 15, 0, 7, 15, 0, 7}),
    [](const ::testing::TestParamInfo<step_case>& info) { return std::string(info.param.name); });

// "#999" after "#1000" on a screen that is not cleared between them: the
// blanks drawn after the number wipe out the old last digit.
TEST_F(EditorCommands, ShorterCharacterNumberCoversTheLongerOne) {
    // 2000 glyphs make room for a four-digit character number, which the built-in font's 256
    // cannot reach. The expected screens are drawn from this object too, so it has to outlive the
    // run.
    editor_owned_font font(2, 2, 1, 2000);
    // Kept to the low byte, so byte 20 is 260 - 256 = 4. Neighbouring bytes differ, which gives
    // the glyphs something to be told apart by.
    for (size_t i = 0; i < font.glyphs.size(); ++i) font.glyphs[i] = static_cast<uint8_t>(i * 13);
    editor_start_with_font(font.f);
    C_CHAR = 1000;
    headless_script s = editor_start_keys();
    s.append(editor_look("thousand")).key('-').append(editor_look("less")).key('q');
    run(s);
    EXPECT_TRUE(kvx_frames_equal("number_1000", editor_expected_editing_screen(editor_view_of(font, seen("thousand"))),
                                 seen("thousand").frame));
    EXPECT_EQ(seen("less").c_char, 999);
    EXPECT_TRUE(kvx_frames_equal("number_999", editor_expected_editing_screen(editor_view_of(font, seen("less"))),
                                 seen("less").frame));
}

// ---- Palette component steps ---------------------------------------------------

struct component_case {
    const char* name;
    std::vector<uint8_t> keys;
    RGB_color_typ before, after;  // palette register FORECOLOR (15)
};

class EditorComponents : public EditorTest, public ::testing::WithParamInterface<component_case> {};

TEST_P(EditorComponents, StepModulo64AndRedrawTheReadout) {
    const component_case& c = GetParam();
    headless_script s = editor_start_keys();
    s.append(editor_look("start"));
    for (uint8_t k : c.keys) s.key(k);
    s.append(editor_look("after")).key('q');
    // The action runs when the script reaches its look of the same name, so the register gets its
    // start colour inside the running editor, ahead of the first step key. Filling actions after
    // building the script is fine, as long as it happens before run.
    actions["start"] = [&c] { SET_PALETTE_REGISTER(15, &c.before); };
    run(s);
    const editor_snapshot& after = seen("after");
    EXPECT_EQ(after.dac[15].red, c.after.red);
    EXPECT_EQ(after.dac[15].green, c.after.green);
    EXPECT_EQ(after.dac[15].blue, c.after.blue);
    for (int i = 0; i < 256; ++i) {
        if (i == 15) continue;
        pc_dac_entry d = pc_dac_default(i);
        ASSERT_TRUE(after.dac[i].red == d.red && after.dac[i].green == d.green &&
                    after.dac[i].blue == d.blue)
            << "register " << i << " changed";
    }
    const editor_owned_font font = editor_owned_font::built_in(1);
    editor_view v = editor_view_of(font, after);
    EXPECT_EQ(v.readout.red, c.after.red);
    EXPECT_TRUE(kvx_frames_equal(std::string("component_") + c.name, editor_expected_editing_screen(v),
                                 after.frame));
}

// Components stay in 0 to 63 by wrapping, not clamping: 62 + 4 = 66 gives 2, and 1 - 4 = -3 gives
// 61. Extended keys take two codes, 0 and then the scan code. In the case named several, red goes
// 1, 2, 3, blue goes from 1 by -4 to 61, and green from 1 to 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorComponents,
    ::testing::Values(
        component_case{"red_plus_wraps", {'7'}, {63, 10, 20}, {0, 10, 20}},
        component_case{"red_minus_wraps", {'1'}, {0, 10, 20}, {63, 10, 20}},
        component_case{"green_plus", {'8'}, {5, 10, 20}, {5, 11, 20}},
        component_case{"green_minus_wraps", {'2'}, {5, 0, 20}, {5, 63, 20}},
        component_case{"blue_plus", {'9'}, {5, 10, 62}, {5, 10, 63}},
        component_case{"blue_minus", {'3'}, {5, 10, 1}, {5, 10, 0}},
        component_case{"home_red_plus_4_wraps", {0, 0x47}, {62, 10, 20}, {2, 10, 20}},
        component_case{"end_red_minus_4_wraps", {0, 0x4F}, {2, 10, 20}, {62, 10, 20}},
        component_case{"end_red_1_minus_4", {0, 0x4F}, {1, 10, 20}, {61, 10, 20}},
        component_case{"up_green_plus_4_wraps", {0, 0x48}, {5, 60, 20}, {5, 0, 20}},
        component_case{"down_green_minus_4_wraps", {0, 0x50}, {5, 3, 20}, {5, 63, 20}},
        component_case{"pgup_blue_plus_4_wraps", {0, 0x49}, {5, 10, 63}, {5, 10, 3}},
        component_case{"pgdn_blue_minus_4_wraps", {0, 0x51}, {5, 10, 0}, {5, 10, 60}},
        component_case{"several", {'7', '7', 0, 0x51, '2'}, {1, 1, 1}, {3, 0, 61}}),
    [](const ::testing::TestParamInfo<component_case>& info) { return std::string(info.param.name); });

// ---- Extended keys -------------------------------------------------------------

// Left (0, 4Bh) has no command: nothing happens and nothing is kept, so the
// next code is an ordinary key again.
TEST_F(EditorCommands, ExtendedKeyWithoutACommandDoesNothing) {
    headless_script s = editor_start_keys();
    s.append(editor_look("before")).extended(0x4B).extended(0x4D).append(editor_look("after_left"));
    s.key(']').append(editor_look("after_key")).key('q');
    // Writes a marker pixel straight into video memory at column 150, row 50. A redraw would
    // replace it, so 77 means nothing was drawn, and 144 after ']' means the screen was drawn
    // again.
    actions["before"] = [] { pc_vga_memory[50 * 320 + 150] = 77; };
    run(s);
    const editor_snapshot& left = seen("after_left");
    EXPECT_EQ(left.frame.at(150, 50), 77) << "nothing is drawn for a key without a command";
    EXPECT_EQ(left.fore, 15);
    EXPECT_EQ(left.ofc, 15);
    EXPECT_EQ(seen("after_key").fore, 16);
    EXPECT_EQ(seen("after_key").frame.at(150, 50), 144) << "the key after it redraws";
}

TEST_F(EditorCommands, F1OpensTheHelpAndComesBackToTheEditingScreen) {
    headless_script s = editor_start_keys();
    // A space has no command in the main loop, as keys_without_commands shows, so one not used up
    // by the help pages would change nothing before the look.
    s.append(editor_look("start")).extended(0x3B).key(' ').key(' ').key(' ').append(editor_look("after")).key('q');
    actions["start"] = [] {
        RGB_color_typ c = {1, 2, 3};
        SET_PALETTE_REGISTER(15, &c);
    };
    run(s);
    const editor_snapshot& after = seen("after");
    EXPECT_EQ(after.video_mode, 0x13);
    EXPECT_EQ(after.dac[15].blue, 3) << "the palette is back";
    const editor_owned_font font = editor_owned_font::built_in(1);
    EXPECT_TRUE(kvx_frames_equal("after_help", editor_expected_editing_screen(editor_view_of(font, after)),
                                 after.frame));
}

// ---- Default font ----------------------------------------------------------------

struct default_case {
    const char* name;
    int start_depth;  // the working copy's: the built-in font at 1 or 8 bits
    uint8_t start_kern;
    // One string per typed line, which need not be one per question: "8 3" answers both the depth
    // and the option.
    std::vector<std::string> lines;
    int depth;        // afterwards
    uint8_t kern;
};

class EditorDefaultFont : public EditorTest, public ::testing::WithParamInterface<default_case> {};

TEST_P(EditorDefaultFont, BuildsTheBuiltInFontAtTheDepthAndOption) {
    const default_case& c = GetParam();
    editor_owned_font start = editor_owned_font::built_in(c.start_depth, 3, 4);
    start.f.k.kern = c.start_kern;
    if (c.start_kern == Font_Defined_Space) {
        // 6 differs from the 8 expected later, so an old table left in place would fail.
        // kern_string points into the vector's storage, so advances must not be resized after
        // this.
        start.advances.assign(256, 6);
        start.f.k.kern_string = start.advances.data();
    }
    editor_start_with_font(start.f);
    FORECOLOR = 14;
    BACKCOLOR = 1;
    C_CHAR = 65;
    headless_script s = editor_start_keys();
    s.append(editor_look("start")).key('D');
    for (const std::string& l : c.lines) s.line(l);
    s.append(editor_look("after")).key('q');
    actions["start"] = [] {
        RGB_color_typ c = {1, 2, 3};
        SET_PALETTE_REGISTER(14, &c);
    };
    run(s);

    const editor_snapshot& after = seen("after");
    // Built with 14 and 1, the colours current when D is pressed, where the starting font had 3
    // and 4. Glyphs carried over from an 8-bit start would therefore not match.
    editor_owned_font expected = editor_owned_font::built_in(c.depth, 14, 1);
    expected.f.k.kern = c.kern;
    if (c.kern == Font_Defined_Space) {
        expected.advances.assign(256, 8);
        expected.f.k.kern_string = expected.advances.data();
    }
    EXPECT_TRUE(editor_fonts_equal(after.working.f, expected.f));
    // The table goes with option 4 alone: 256 entries with it, none with another option.
    EXPECT_EQ(after.working.advances.size(), c.kern == Font_Defined_Space ? 256u : 0u);
    EXPECT_EQ(after.c_char, 0);
    EXPECT_EQ(after.video_mode, 0x13);
    EXPECT_EQ(after.dac[14].green, 2) << "the palette is put back after the questions";
    EXPECT_TRUE(kvx_frames_equal(std::string("default_") + c.name,
                                 editor_expected_editing_screen(editor_view_of(expected, after)), after.frame));
}

// Answers are cut to a byte: 264 - 256 = 8 gives depth 8, and 300 - 256 = 44 is kept as the option
// even though it is out of range. A depth other than 8 gives 1 bit, as 4 does. An answer without a
// number keeps the working copy's own value, so "x" on an 8-bit copy stays at 8.
INSTANTIATE_TEST_SUITE_P(
    Answers, EditorDefaultFont,
    ::testing::Values(
        default_case{"depth_8_option_4", 1, 1, {"8", "4"}, 8, 4},
        default_case{"depth_1_option_4", 8, 0, {"1", "4"}, 1, 4},
        default_case{"depth_264_is_8", 1, 1, {"264", "0"}, 8, 0},
        default_case{"depth_4_is_1_bit", 8, 1, {"4", "2"}, 1, 2},
        default_case{"option_outside_the_range", 1, 1, {"1", "300"}, 1, 300 & 0xFF},
        default_case{"both_on_one_line", 1, 1, {"8 3"}, 8, 3},
        default_case{"no_number_keeps_8_bits_and_option", 8, 3, {"x", "y"}, 8, 3},
        default_case{"no_number_keeps_the_table_option", 8, 4, {"none", "."}, 8, 4},
        default_case{"no_depth_still_asks_the_option", 8, 3, {"eight", "4"}, 8, 4},
        default_case{"no_depth_on_a_1_bit_copy", 1, 1, {"-", "0"}, 1, 0},
        default_case{"no_option_keeps_it", 1, 2, {"8", "?"}, 8, 2}),
    [](const ::testing::TestParamInfo<default_case>& info) { return std::string(info.param.name); });

// No room for the advance table of option 4: nothing is written through a
// null pointer and the font stays whole, with option 1 (each glyph
// advanced by its width, as the table would) and no table.
TEST_F(EditorCommands, DefaultFontWithoutRoomForTheAdvanceTableFallsBackToOption1) {
    headless_script s = editor_start_keys();
    s.append(editor_look("start")).key('d').line("1").line("4").append(editor_look("after")).key('q');
    // Room for the built-in font's 2049 bytes (FONT's new block, then the
    // working copy's once FONT's old one is back) but not for 256 more.
    actions["start"] = [] { pc_memory_set_free(2100); };
    // 2100 - 2049 leaves 51 bytes, so the glyphs fit and the 256-byte table is what fails.
    run(s);
    const editor_snapshot& after = seen("after");
    editor_owned_font expected = editor_owned_font::built_in(1);
    EXPECT_TRUE(editor_fonts_equal(after.working.f, expected.f));
    EXPECT_EQ(after.working.f.k.kern, Mono_Script);
    EXPECT_TRUE(after.working.advances.empty());
    EXPECT_TRUE(kvx_frames_equal("default_no_room", editor_expected_editing_screen(editor_view_of(expected, after)),
                                 after.frame));
}

// No room even for the built-in font: D says so, and F, FONT and their
// blocks stay as they were, with nothing left held.
TEST_F(EditorCommands, DefaultFontWithoutRoomSaysSoAndKeepsTheFont) {
    // Font_Defined_Space gives the start font an advance table besides its glyph block, so both
    // pointers in F can be checked afterwards.
    editor_owned_font start(5, 5, 1, 10, Font_Defined_Space);
    start.set_pixel(2, 1, 3, 1);
    editor_start_with_font(start.f);
    struct held {
        const uint8_t* glyphs = nullptr;
        const uint8_t* advances = nullptr;
        uint32_t bytes = 0, blocks = 0;
    } before, after_d;
    // Reads the live globals and the memory totals, so it has to be called from an action, while
    // the editor runs and the blocks are held.
    auto take = [](held* h) {
        h->glyphs = F.character;
        h->advances = F.k.kern_string;
        h->bytes = pc_memory_bytes_in_use();
        h->blocks = pc_memory_blocks_in_use();
    };
    std::string message;
    actions["start"] = [&] {
        pc_memory_set_free(100);
        take(&before);
    };
    // Read at the mark, because the text screen is gone once the editor is back in graphics mode.
    actions["message"] = [&message] { message = editor_text_row(0); };
    actions["after"] = [&] { take(&after_d); };
    headless_script s = editor_start_keys();
    s.append(editor_look("start")).key('d').line("8").line("4").mark("message").key(' ');
    s.append(editor_look("after")).key('q');
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(message, "Error: Not enough memory for the built-in font. Press a key...");
    const editor_snapshot& after = seen("after");
    EXPECT_TRUE(editor_fonts_equal(after.working.f, start.f));
    EXPECT_TRUE(editor_fonts_equal(after.edited.f, start.f));
    EXPECT_EQ(after.video_mode, 0x13);
    // Equal contents would also come from freeing the font and building it again. Comparing
    // addresses and totals shows that the blocks themselves are the same and none was added.
    EXPECT_EQ(after_d.glyphs, before.glyphs) << "F's glyph block was replaced";
    EXPECT_EQ(after_d.advances, before.advances) << "F's advance table was replaced";
    EXPECT_EQ(after_d.bytes, before.bytes) << "memory was left held";
    EXPECT_EQ(after_d.blocks, before.blocks);
}

// No room for a picture: F and P say so and the editor goes on with the
// font as it was (PCX_INIT itself would end the program with the
// work unsaved).
class EditorPictureWithoutRoom : public EditorTest, public ::testing::WithParamInterface<char> {};

TEST_P(EditorPictureWithoutRoom, IsRefusedAndTheFontKept) {
    const char key = GetParam();
    editor_owned_font start(5, 5, 1, 10, Font_Defined_Space);
    start.set_pixel(2, 1, 3, 1);
    editor_start_with_font(start.f);
    std::string message;
    // 1000 bytes are far too few for a picture of 320x200, which has 64000 pixels.
    actions["start"] = [] { pc_memory_set_free(1000); };
    actions["message"] = [&message] { message = editor_text_row(0); };
    headless_script s = editor_start_keys();
    s.append(editor_look("start")).key(key).line("").mark("message").key(' ');
    s.append(editor_look("after")).key('q');
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(message, "Error: Not enough memory for the picture. Press a key...");
    const editor_snapshot& after = seen("after");
    EXPECT_TRUE(editor_fonts_equal(after.working.f, start.f));
    EXPECT_EQ(after.video_mode, 0x13);
}

INSTANTIATE_TEST_SUITE_P(Commands, EditorPictureWithoutRoom, ::testing::Values('f', 'p'),
                         [](const ::testing::TestParamInfo<char>& info) {
                             return std::string(info.param == 'f' ? "glyph_from_picture" : "palette_from_picture");
                         });

// ---- Goto character ----------------------------------------------------------------

struct goto_case {
    const char* name;
    uint8_t key;
    std::string answer;
    int16_t c_char;
};

class EditorGoto : public EditorTest, public ::testing::WithParamInterface<goto_case> {};

TEST_P(EditorGoto, AnswerInsideTheFontSelectsItOtherwiseCharacterZero) {
    const goto_case& c = GetParam();
    // 9 is the expected answer of no case, so a goto that did nothing would fail in each of them.
    C_CHAR = 9;
    headless_script s = editor_start_keys();
    s.append(editor_look("start")).key(c.key).line(c.answer).append(editor_look("after"));
    // ']' must step the colour from 15 to 16. Were the tail of "42 and more" read as keys, the 'd'
    // in it would start the default-font command and take this key as an answer.
    s.key(']').append(editor_look("next")).key('q');
    actions["start"] = [] {
        RGB_color_typ c = {10, 20, 30};
        SET_PALETTE_REGISTER(15, &c);
    };
    run(s);
    const editor_snapshot& after = seen("after");
    EXPECT_EQ(after.c_char, c.c_char);
    EXPECT_EQ(after.dac[15].green, 20) << "the palette is put back";
    const editor_owned_font font = editor_owned_font::built_in(1);
    EXPECT_TRUE(kvx_frames_equal(std::string("goto_") + c.name,
                                 editor_expected_editing_screen(editor_view_of(font, after)), after.frame));
    EXPECT_EQ(seen("next").fore, 16) << "the rest of the answer's line is not taken as keys";
}

// The built-in font has 256 characters, so 255 is the last valid answer and 256 already gives 0.
// Leading blanks, a plus sign and text after the number are accepted. A number too big for 32 bits
// gives 0, like the other answers outside the font.
INSTANTIATE_TEST_SUITE_P(
    Answers, EditorGoto,
    ::testing::Values(goto_case{"last", 'g', "255", 255},
                      goto_case{"first", 'G', "0", 0},
                      goto_case{"middle_with_more_on_the_line", 'g', "  42 and more", 42},
                      goto_case{"one_past_the_end", 'g', "256", 0},
                      goto_case{"far_past_the_end", 'G', "300", 0},
                      goto_case{"negative", 'g', "-1", 0},
                      goto_case{"huge", 'g', "99999999999", 0},
                      goto_case{"not_a_number", 'g', "abc", 0},
                      goto_case{"plus_sign", 'g', "+7", 7}),
    [](const ::testing::TestParamInfo<goto_case>& info) { return std::string(info.param.name); });

// ---- Palette from a picture, reset palette --------------------------------------

namespace {

// A 320x200 picture of colour 0 with palette entry i = (i % 64, 2i % 64,
// 63 - i % 64), as a PCX encoder writes it.
std::string write_picture(const std::string& dir) {
    // The length is part of the test: the name has to come through the editor's line input uncut
    // for the file to be found.
    std::string path = dir + "/a picture with a rather long name, past thirty-one characters.pcx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The PCX header starts with the signature 10, version 5, run-length encoding 1 and 8 bits per
    // pixel; fields not set here stay 0.
    uint8_t header[128] = {10, 5, 1, 8};
    // Sizes are stored as last coordinates, low byte first: 319 is 63 + 1 * 256, while 199 fits in
    // one byte.
    header[8] = 319 & 0xFF;
    header[9] = 319 >> 8;
    header[10] = 199;
    header[65] = 1;
    header[66] = 320 & 0xFF;
    header[67] = 320 >> 8;
    std::fwrite(header, 1, sizeof header, f);
    // A run byte has its two top bits set and the length in the lower six, so 63 is the longest.
    // 64000 pixels make 1015 runs of 63 and a last one of 55.
    for (int left = 64000; left > 0;) {
        const int run = left < 63 ? left : 63;
        std::fputc(0xC0 + run, f);
        std::fputc(0, f);
        left -= run;
    }
    // 12 marks the 256-colour palette, whose 768 bytes have to be the last in the file.
    std::fputc(12, f);
    for (int i = 0; i < 256; ++i) {
        // File components go up to 255 and the DAC's to 63, so values are stored times 4. Entry 40
        // is written as 160, 64, 92 and comes back as 40, 16, 23.
        std::fputc((i % 64) * 4, f);
        std::fputc((2 * i % 64) * 4, f);
        std::fputc((63 - i % 64) * 4, f);
    }
    std::fclose(f);
    return path;
}

}  // namespace

TEST_F(EditorCommands, PaletteFromAPictureSetsAll256Registers) {
    const std::string path = write_picture(kvx_temp_dir("editor_palette_picture"));
    headless_script s = editor_start_keys();
    s.append(editor_look("start")).key('p').line(path).append(editor_look("after")).key('q');
    // The picture's entry 15 is (15, 30, 48), so putting back the old palette after the name
    // question would show up in the checks below.
    actions["start"] = [] {
        RGB_color_typ c = {1, 2, 3};
        SET_PALETTE_REGISTER(15, &c);
    };
    run(s);
    const editor_snapshot& after = seen("after");
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(after.dac[i].red, i % 64) << "register " << i;
        ASSERT_EQ(after.dac[i].green, 2 * i % 64) << "register " << i;
        ASSERT_EQ(after.dac[i].blue, 63 - i % 64) << "register " << i;
    }
    const editor_owned_font font = editor_owned_font::built_in(1);
    EXPECT_TRUE(kvx_frames_equal("palette_from_picture", editor_expected_editing_screen(editor_view_of(font, after)),
                                 after.frame))
        << "the picture's pixels are not shown";
}

// A name that opens no picture says so and keeps the palette; so does Esc
// at the name.
TEST_F(EditorCommands, PaletteFromAMissingPictureSaysSoAndKeepsThePalette) {
    struct named_answer {
        const char* name;
        headless_script answer;
        // Says whether a message is expected, which then needs a key of its own. Esc goes straight
        // back to the editor.
        bool message;
    };
    const named_answer cases[] = {
        {"missing file", headless_script().line(kvx_temp_dir("editor_no_picture") + "/missing.pcx"),
         true},
        {"esc", headless_script().key(27), false},
    };
    for (const named_answer& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one test body, so the machine is reset and the first case's snapshots
        // are dropped; otherwise seen could return an old one.
        editor_test_reset();
        marks.clear();
        headless_script s = editor_start_keys();
        s.append(editor_look("start")).key('P').append(c.answer);
        if (c.message) s.mark("message").key(' ');
        s.append(editor_look("after")).key('q');
        actions["start"] = [] {
            RGB_color_typ c = {1, 2, 3};
            SET_PALETTE_REGISTER(15, &c);
            // A second register, away from the foreground colour, shows that more is kept than the
            // colour in the readout.
            SET_PALETTE_REGISTER(200, &c);
        };
        run(s);
        if (c.message) {
            EXPECT_EQ(seen("message").video_mode, 0x03);
        }
        const editor_snapshot& after = seen("after");
        for (int r : {15, 200}) {
            EXPECT_EQ(after.dac[r].red, 1) << r;
            EXPECT_EQ(after.dac[r].green, 2) << r;
            EXPECT_EQ(after.dac[r].blue, 3) << r;
        }
        EXPECT_EQ(after.video_mode, 0x13);
        const editor_owned_font font = editor_owned_font::built_in(1);
        editor_view view = editor_view_of(font, after);
        // Set by hand rather than taken from the snapshot, so the frame has to show the colour
        // that was there before the command.
        view.readout = {1, 2, 3};
        EXPECT_TRUE(kvx_frames_equal("palette_missing_picture", editor_expected_editing_screen(view),
                                     after.frame));
    }
}

TEST_F(EditorCommands, ResetPaletteBringsBackTheDefaultColours) {
    headless_script s = editor_start_keys();
    // '7' makes a step through the editor itself, so the reset has to undo that as well as the
    // registers written directly, 0 and 255, the two ends of the palette.
    s.append(editor_look("start")).key('7').key('r').append(editor_look("after")).key('q');
    actions["start"] = [] {
        RGB_color_typ c = {1, 2, 3};
        SET_PALETTE_REGISTER(0, &c);
        SET_PALETTE_REGISTER(255, &c);
    };
    run(s);
    const editor_snapshot& after = seen("after");
    int wrong = -1;
    EXPECT_TRUE(is_default_palette(after, &wrong)) << "register " << wrong;
    EXPECT_EQ(after.omx, after.curs_x) << "the cursor's saved block was forgotten, then saved anew";
    const editor_owned_font font = editor_owned_font::built_in(1);
    EXPECT_TRUE(kvx_frames_equal("reset_palette", editor_expected_editing_screen(editor_view_of(font, after)),
                                 after.frame));
}
