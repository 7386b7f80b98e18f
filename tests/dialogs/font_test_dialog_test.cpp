// The font test: the prompt, the plain test line, and the width editor of a
// font with its own advances: its frames, every key, the wraps.
#include <cstring>

#include "dialog_fixture.h"
#include "pc_mouse.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_memory.h"
#include "pc_rom_font.h"
#include "pc_video.h"

namespace {

// One glyph of the built-in font (ROM codes 0-127, 128-255 blank), its box
// drawn whole: ink in fg, the rest in bg.
void rom_glyph(kvx_frame& f, int x, int y, uint8_t code, uint8_t fg, uint8_t bg) {
    for (int r = 0; r < 8; ++r) {
        const uint8_t bits = code < 128 ? pc_rom_font[code * 8 + r] : 0;
        for (int c = 0; c < 8; ++c) f.at(x + c, y + r) = (bits & (0x80 >> c)) ? fg : bg;
    }
}

// A string in the built-in font, glyph i at the sum of the advances before it.
void rom_text(kvx_frame& f, int x, int y, const std::string& s, uint8_t fg, uint8_t bg,
              const std::function<int(uint8_t)>& advance = [](uint8_t) { return 8; }) {
    for (unsigned char ch : s) {
        rom_glyph(f, x, y, ch, fg, bg);
        x += advance(ch);
    }
}

// The built-in font with an advance table of 8s.
void built_in_with_advances() {
    F.k.kern = Font_Defined_Space;
    F.k.kern_string = static_cast<uint8_t*>(farmalloc(256));
    std::memset(F.k.kern_string, 8, 256);
    FONT.Create(&F);
}

}  // namespace

using FontTest = EditorDialog;

TEST_F(FontTest, ThePromptCountsCharactersOfTheFullWidth) {
    struct named_width {
        const char* name;
        uint8_t width;
        const char* prompt;
    };
    const named_width cases[] = {
        {"width 8", 8, "Enter string to test font with (40 characters max.):"},
        {"width 10", 10, "Enter string to test font with (32 characters max.):"},
        {"width 200", 200, "Enter string to test font with (1 characters max.):"},
        {"width 0 counted as 1", 0, "Enter string to test font with (320 characters max.):"},
    };
    for (const named_width& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t kern : {uint8_t(Monospaced), uint8_t(Font_Defined_Space)}) {
            use_font(8, c.width, 1, 4, kern);
            editor_dialog_run run =
                run_dialog(headless_script().mark("prompt").line("ab").key('>').key(13), TEST_STRING);
            ASSERT_FALSE(run.exhausted);
            EXPECT_EQ(run.marks["prompt"].mode, 0x03);
            EXPECT_EQ(run.marks["prompt"].rows[0], c.prompt);
            EXPECT_EQ(run.marks["prompt"].rows[1], "");
        }
    }
}

TEST_F(FontTest, WithoutOwnAdvancesTheLineIsDrawnOnceAndAnyKeyEndsIt) {
    struct named_line {
        const char* name;
        std::string line;
    };
    const named_line cases[] = {{"a line", "Hi!"}, {"an empty line", ""}};
    for (const named_line& c : cases) {
        SCOPED_TRACE(c.name);
        FORECOLOR = 14;
        BACKCOLOR = 1;
        C_CHAR = 7;
        editor_dialog_run run = run_dialog(headless_script().line(c.line).mark("shown").extended(pc_scan::f1),
                             TEST_STRING);
        ASSERT_FALSE(run.exhausted);
        kvx_frame shown;
        rom_text(shown, 0, 0, c.line, 14, 1);
        rom_text(shown, 0, 80, "Press a key...", 14, 1);
        EXPECT_TRUE(kvx_frames_equal(std::string("plain-test-") + (c.line.empty() ? "empty" : "line"),
                                     shown, run.marks["shown"].frame));
        // One code ended it; the extended key's second code still waits.
        EXPECT_EQ(pc_key_count(), 1);
        EXPECT_TRUE(kvx_screen_is("plain-test-after", kvx_frame{}));
        EXPECT_EQ(pc_video_mode(), 0x13);
        EXPECT_EQ(C_CHAR, 7);
        EXPECT_EQ(F.k.kern_string, nullptr);
    }
}

TEST_F(FontTest, TheWidthEditorDrawsTheLineTheCharacterAndItsWidth) {
    built_in_with_advances();
    F.k.kern_string[int('H')] = 10;
    FONT.Create(&F);
    C_CHAR = 'H';
    FORECOLOR = 14;
    BACKCOLOR = 1;

    editor_dialog_run run = run_dialog(headless_script().line("Hi").mark("first").key('>').mark("wider").key(13),
                         TEST_STRING);
    ASSERT_FALSE(run.exhausted);

    auto screen = [](uint8_t background, int h_width) {
        kvx_frame f;
        f.fill(background);
        rom_text(f, 0, 0, "Hi", 14, 1, [&](uint8_t c) { return c == 'H' ? h_width : 8; });
        rom_glyph(f, 0, 71, 'H', 14, 1);
        rom_text(f, 0, 80, "Character #72, Kern width = " + std::to_string(h_width), 14, 1);
        rom_text(f, 0, 89, "+,- Adjust current character", 14, 1);
        rom_text(f, 0, 98, "<,> Adjust space width", 14, 1);
        rom_text(f, 0, 107, "Hit return when finished", 14, 1);
        return f;
    };
    // The first drawing lands on the cleared graphics screen; each later one
    // on the screen cleared to the background colour.
    EXPECT_TRUE(kvx_frames_equal("width-editor-first", screen(0, 10), run.marks["first"].frame));
    EXPECT_TRUE(kvx_frames_equal("width-editor-wider", screen(1, 11), run.marks["wider"].frame));
    kvx_frame after;
    after.fill(1);
    EXPECT_TRUE(kvx_screen_is("width-editor-after", after));
    EXPECT_EQ(F.k.kern_string[int('H')], 11);
    EXPECT_EQ(FONT.font.k.kern_string[int('H')], 11);
}

// The glyph and the status lines never cover each other: fonts up to 9
// high keep the places of the 8-high one, taller glyphs push the lines
// down, and once the lines reach the screen's last rows the glyph ends
// above them (the 200-high glyph, which cannot fit, shows its top rows).
TEST_F(FontTest, TheWidthEditorKeepsTheGlyphAndItsStatusLinesApart) {
    struct named_height {
        const char* name;
        uint8_t height;
        int glyph_y, status_y;
    };
    const named_height cases[] = {
        {"8 high", 8, 71, 80},       {"9 high", 9, 71, 80},         {"10 high", 10, 71, 82},
        {"92 high", 92, 71, 164},    {"93 high", 93, 70, 164},      {"150 high", 150, 13, 164},
        {"200 high", 200, 0, 164},
    };
    for (const named_height& c : cases) {
        SCOPED_TRACE(c.name);
        // 8 wide, 1 bit: row r of glyph 0 is byte r, which holds r.
        use_font(c.height, 8, 1, 4, Font_Defined_Space);
        C_CHAR = 0;
        FORECOLOR = 14;
        BACKCOLOR = 1;
        editor_dialog_run run = run_dialog(headless_script().line("").mark("shown").key(13), TEST_STRING);
        ASSERT_FALSE(run.exhausted);
        kvx_frame f;
        for (int r = 0; r < c.height && c.glyph_y + r < 200; ++r) {
            for (int col = 0; col < 8; ++col) f.at(col, c.glyph_y + r) = ((r & 0xFF) >> (7 - col)) & 1 ? 14 : 1;
        }
        rom_text(f, 0, c.status_y, "Character #0, Kern width = 8", 14, 1);
        rom_text(f, 0, c.status_y + 9, "+,- Adjust current character", 14, 1);
        rom_text(f, 0, c.status_y + 18, "<,> Adjust space width", 14, 1);
        rom_text(f, 0, c.status_y + 27, "Hit return when finished", 14, 1);
        EXPECT_TRUE(kvx_frames_equal(std::string("width-editor-") + std::to_string(c.height), f,
                                     run.marks["shown"].frame));
    }
}

// Esc on the empty line leaves the test before anything is drawn; Esc on a
// line with text only erases it.
TEST_F(FontTest, EscLeavesThePromptWithNothingDrawn) {
    built_in_with_advances();
    const uint8_t before = F.k.kern_string[0];
    editor_dialog_run left = run_dialog(headless_script().key(27), TEST_STRING);
    ASSERT_FALSE(left.exhausted);
    EXPECT_EQ(left.events_left, 0u);
    EXPECT_EQ(pc_video_mode(), 0x13);
    EXPECT_TRUE(kvx_screen_is("font-test-left", kvx_frame{}));
    EXPECT_EQ(F.k.kern_string[0], before);

    editor_dialog_run erased =
        run_dialog(headless_script().text("xyz").key(27).text("Hi").key(13).mark("shown").key(13), TEST_STRING);
    ASSERT_FALSE(erased.exhausted);
    kvx_frame f;
    rom_text(f, 0, 0, "Hi", 15, 0);
    rom_glyph(f, 0, 71, 0, 15, 0);
    rom_text(f, 0, 80, "Character #0, Kern width = 8", 15, 0);
    rom_text(f, 0, 89, "+,- Adjust current character", 15, 0);
    rom_text(f, 0, 98, "<,> Adjust space width", 15, 0);
    rom_text(f, 0, 107, "Hit return when finished", 15, 0);
    EXPECT_TRUE(kvx_frames_equal("font-test-erased", f, erased.marks["shown"].frame));
}

TEST_F(FontTest, EveryKeyOfTheWidthEditor) {
    struct named_keys {
        const char* name;
        int16_t start_char;
        uint8_t start_width;
        std::vector<uint8_t> keys;
        int16_t end_char;
        uint8_t end_width;  // of start_char
    };
    const named_keys cases[] = {
        {"+ on the last character wraps to 0", 95, 8, {'+'}, 0, 8},
        {"+ from past the last character gives 0", 120, 8, {'+'}, 0, 8},
        {"= steps as +", 5, 8, {'='}, 6, 8},
        {"- on character 0 wraps to the last", 0, 8, {'-'}, 95, 8},
        {"_ steps as -", 5, 8, {'_'}, 4, 8},
        {"< on 0 stays 0", 3, 0, {'<'}, 3, 0},
        {", narrows as <", 3, 8, {','}, 3, 7},
        {"> on 255 stays 255", 3, 255, {'>'}, 3, 255},
        {". widens as >", 3, 8, {'.'}, 3, 9},
        {"a letter past the font's characters only redraws", 3, 8, {'a'}, 3, 8},
        {"a typed character becomes the current one", 3, 8, {'A'}, 65, 8},
        {"Tab takes the advance from the ink", 3, 8, {9}, 3, 4},
        {"F2 is 0 and 60, the code of <", 3, 8, {0, 60}, 3, 7},
        {"F3 is 0 and 61, the code of =", 3, 8, {0, 61}, 4, 8},
        {"F4 is 0 and 62, the code of >", 3, 8, {0, 62}, 3, 9},
        {"two steps on to character 12", 10, 8, {'+', '+'}, 12, 8},
        {"widths of two characters", 3, 8, {'>', '>', '+', '<'}, 4, 10},
    };
    for (const named_keys& c : cases) {
        SCOPED_TRACE(c.name);
        use_font(8, 8, 1, 96, Font_Defined_Space);
        if (c.start_char < 96) F.k.kern_string[c.start_char] = c.start_width;
        FONT.Create(&F);
        C_CHAR = c.start_char;
        headless_script s;
        s.line("abc");
        for (uint8_t k : c.keys) s.key(k);
        s.key(13);
        editor_dialog_run run = run_dialog(s, TEST_STRING);
        ASSERT_FALSE(run.exhausted);
        EXPECT_EQ(run.events_left, 0u);
        EXPECT_EQ(C_CHAR, c.end_char);
        for (int i = 0; i < 96; ++i) {
            SCOPED_TRACE(i);
            uint8_t want = 8;
            if (i == c.start_char) want = c.end_width;
            if (std::string(c.name) == "widths of two characters" && i == 4) want = 7;
            if (std::string(c.name) == "Tab takes the advance from the ink" && i == 3) {
                want = static_cast<uint8_t>(FONT.get_width(3) + 1);
            }
            EXPECT_EQ(F.k.kern_string[i], want);
            EXPECT_EQ(FONT.font.k.kern_string[i], want);
        }
    }
}

TEST_F(FontTest, AFontWithoutCharactersHasNoWidthToEdit) {
    use_font(8, 8, 1, 0, Font_Defined_Space);
    ASSERT_EQ(F.k.kern_string, nullptr);
    const std::vector<uint8_t> block(F.character, F.character + 1);
    editor_dialog_run run = run_dialog(headless_script().line("xyz").key('+').key('-').key('<').key('>').key(13),
                         TEST_STRING);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(C_CHAR, 0);
    EXPECT_EQ(F.k.kern_string, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(F.character, F.character + 1), block);
}

// The line holds the characters its prompt names (40 of the built-in
// font's width 8), so it never runs past the screen's edge onto its start:
// the 41st typed character is not taken.
TEST_F(FontTest, TheLineHoldsTheCharactersItsPromptNames) {
    built_in_with_advances();
    for (int i = 0; i < 256; ++i) F.k.kern_string[i] = 8;
    FONT.Create(&F);
    FORECOLOR = 15;
    const std::string line = std::string(40, '.') + "XX";
    editor_dialog_run run = run_dialog(headless_script().line(line).mark("shown").key(13), TEST_STRING);
    ASSERT_FALSE(run.exhausted);
    const kvx_frame& f = run.marks["shown"].frame;
    int x_ink = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) x_ink += f.at(x, y) == 15 && y < 8 && x < 8 && (pc_rom_font['.' * 8 + y] & (0x80 >> x)) == 0;
    }
    EXPECT_EQ(x_ink, 0) << "a cut-off X was drawn over the line's start";
}

// Ctrl+A takes every character's advance from its ink, as spacing option
// 3 measures it.
TEST_F(FontTest, CtrlATakesEveryAdvanceFromTheInk) {
    use_font(8, 8, 1, 96, Font_Defined_Space);
    editor_dialog_run run = run_dialog(headless_script().line("abc").key(1).key(13), TEST_STRING);
    ASSERT_FALSE(run.exhausted);
    for (int i = 0; i < 96; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(F.k.kern_string[i], FONT.get_width(static_cast<int16_t>(i)) + 1);
        EXPECT_EQ(FONT.font.k.kern_string[i], F.k.kern_string[i]);
    }
}

// A click on a character of the test line makes it the current one; the
// mouse cursor shows once the mouse has moved.
TEST_F(FontTest, AClickOnTheLinePicksItsCharacter) {
    use_font(8, 8, 1, 96, Font_Defined_Space);  // every advance 8
    CURS_X = 0;
    CURS_Y = 0;
    editor_dialog_run run = run_dialog(headless_script()
                                           .line("\"#%")
                                           .move(11, 3)
                                           .press(pc_mouse_left)
                                           .idle(2)
                                           .release(pc_mouse_left)
                                           .idle(2)
                                           .key(13),
                                       TEST_STRING);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(C_CHAR, '#');  // the second character, at x 8-15
}
