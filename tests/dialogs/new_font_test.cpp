// The new font dialog: the answers and the fields they set, the advance
// table, the colours of the range, the memory check and its refusal, answers
// that are no numbers and shapes no font file can hold.
#include <cstring>

#include "dialog_fixture.h"
#include "kvx_record.h"
#include "pc_memory.h"
#include "pc_video.h"

namespace {

// One line per answer, as typed.
headless_script answers(const std::vector<std::string>& lines) {
    headless_script s;
    for (const std::string& l : lines) s.line(l);
    return s;
}

bool all_zero(const uint8_t* block, int64_t size) {
    for (int64_t i = 0; i < size; ++i) {
        if (block[i] != 0) return false;
    }
    return true;
}

void set_register(int i, uint8_t r, uint8_t g, uint8_t b) {
    RGB_color_typ c{r, g, b};
    SET_PALETTE_REGISTER(int16_t(i), &c);
}

// The rows of the screen that hold `text`, from `from` on.
int row_of(const editor_dialog_snapshot& s, const std::string& text, int from = 0) {
    for (int r = from; r < 25; ++r) {
        if (s.rows[r] == text) return r;
    }
    return -1;
}

}  // namespace

using NewFont = EditorDialog;

TEST_F(NewFont, AnswersSetTheFieldsOfABlankFont) {
    struct named_answers {
        const char* name;
        std::vector<std::string> answers;
        KVX_Font_Header header;
        uint8_t kern, color_num, color_offset;
    };
    // version is never asked: it stays the 1 of the built-in font.
    const named_answers cases[] = {
        {"8x8, 1 bit, 256 characters", {"8", "8", "1", "256", "0", "0", "0", "0"},
         {1, 8, 8, 1, 256, 0}, 0, 0, 0},
        {"all answers on one line", {"8 8 1 256 0 0 0 0"}, {1, 8, 8, 1, 256, 0}, 0, 0, 0},
        {"zero sizes", {"0", "0", "1", "0", "0", "1", "0", "0"}, {1, 0, 0, 1, 0, 0}, 1, 0, 0},
        {"depth 4", {"5", "6", "4", "20", "7", "2", "0", "0"}, {1, 5, 6, 4, 20, 7}, 2, 0, 0},
        {"a large count without advances", {"1", "1", "1", "30000", "0", "0", "0", "0"},
         {1, 1, 1, 1, 30000, 0}, 0, 0, 0},
    };
    for (const named_answers& c : cases) {
        SCOPED_TRACE(c.name);
        C_CHAR = 33;
        editor_dialog_run run = run_dialog(answers(c.answers), CREATE_NEW_FONT);
        ASSERT_FALSE(run.exhausted);
        EXPECT_EQ(F.h.version, c.header.version);
        EXPECT_EQ(F.h.height, c.header.height);
        EXPECT_EQ(F.h.width, c.header.width);
        EXPECT_EQ(F.h.bits_per_pixel, c.header.bits_per_pixel);
        EXPECT_EQ(F.h.character_num, c.header.character_num);
        EXPECT_EQ(F.h.clear_pixel, c.header.clear_pixel);
        EXPECT_EQ(F.k.kern, c.kern);
        EXPECT_EQ(F.k.kern_string, nullptr);
        EXPECT_EQ(F.palette.color_num, c.color_num);
        EXPECT_EQ(F.palette.color, nullptr);
        ASSERT_NE(F.character, nullptr);
        EXPECT_TRUE(all_zero(F.character, kvx_glyph_block_bytes(F.h)));
        EXPECT_EQ(FONT.font.h.character_num, c.header.character_num);
        ASSERT_NE(FONT.font.character, nullptr);
        EXPECT_TRUE(all_zero(FONT.font.character, kvx_glyph_block_bytes(F.h)));
        EXPECT_EQ(C_CHAR, 0);
        EXPECT_EQ(pc_video_mode(), 0x13);
        EXPECT_EQ(OMX, -1);
        EXPECT_EQ(OMY, -1);
    }
}

TEST_F(NewFont, VersionOfTheFontEditedBeforeIsCarriedOver) {
    F.h.version = 9;
    editor_dialog_run run = run_dialog(answers({"8 8 1 16 0 0 0 0"}), CREATE_NEW_FONT);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(F.h.version, 9);
    EXPECT_EQ(FONT.font.h.version, 9);
}

TEST_F(NewFont, AdvanceTableAndColoursOfThe16By10Example) {
    for (int i = 0; i < 256; ++i) set_register(i, uint8_t(i % 64), uint8_t(63 - i % 64), uint8_t(i / 4));
    const auto palette_before = kvx_dac_now();
    const uint32_t free_before = farcoreleft();
    const uint32_t in_use_before = pc_memory_bytes_in_use();

    editor_dialog_run run = run_dialog(headless_script()
                             .mark("questions")
                             .append(answers({"16", "10", "8", "96", "0", "4", "16", "32"})),
                         CREATE_NEW_FONT);
    ASSERT_FALSE(run.exhausted);

    // The old working copy (the 2049 bytes of the built-in glyphs) is
    // released before the free memory is counted.
    EXPECT_EQ(run.marks["questions"].rows[0],
              "You have " + std::to_string(free_before + 2049) + " bytes left in memory.");
    EXPECT_EQ(run.marks["questions"].rows[1], "Enter new height:");
    EXPECT_EQ(kvx_glyph_block_bytes(F.h), 15361);
    EXPECT_EQ(F.k.kern, 4);
    ASSERT_NE(F.k.kern_string, nullptr);
    ASSERT_NE(FONT.font.k.kern_string, nullptr);
    for (int i = 0; i < 96; ++i) {
        EXPECT_EQ(F.k.kern_string[i], 10) << i;
        EXPECT_EQ(FONT.font.k.kern_string[i], 10) << i;
    }
    ASSERT_NE(F.palette.color, nullptr);
    EXPECT_EQ(F.palette.color_num, 16);
    EXPECT_EQ(F.palette.color_offset, 32);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(F.palette.color[i].red, palette_before[32 + i].red);
        EXPECT_EQ(F.palette.color[i].green, palette_before[32 + i].green);
        EXPECT_EQ(F.palette.color[i].blue, palette_before[32 + i].blue);
        EXPECT_EQ(FONT.font.palette.color[i].blue, palette_before[32 + i].blue);
    }
    EXPECT_TRUE(editor_same_palette(kvx_dac_now(), palette_before));
    // F and FONT each hold the new blocks (glyphs, colours, advances) in
    // place of the built-in font's 2049 bytes.
    EXPECT_EQ(pc_memory_bytes_in_use(), in_use_before + 2 * (15361 + 48 + 96) - 2 * 2049);
}

TEST_F(NewFont, APaletteRangePastRegister255WrapsToRegister0) {
    for (int i = 0; i < 256; ++i) set_register(i, uint8_t(i % 64), uint8_t(i / 4), 5);
    editor_dialog_run run = run_dialog(answers({"8 8 1 1 0 0 10 250"}), CREATE_NEW_FONT);
    ASSERT_FALSE(run.exhausted);
    ASSERT_NE(F.palette.color, nullptr);
    const int registers[10] = {250, 251, 252, 253, 254, 255, 0, 1, 2, 3};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(F.palette.color[i].red, registers[i] % 64) << i;
        EXPECT_EQ(F.palette.color[i].green, registers[i] / 4) << i;
    }
}

TEST_F(NewFont, AFontTooLargeForMemoryIsRefusedAndEveryQuestionAskedAgain) {
    pc_memory_set_free(20000);  // with the old glyphs released: 22049 bytes
    editor_dialog_run run = run_dialog(headless_script()
                             .append(answers({"100", "100", "8", "3", "0", "4", "100", "0"}))
                             .mark("refused")
                             .key('x')
                             .mark("again")
                             .append(answers({"8", "8", "1", "10", "0", "0", "0", "0"})),
                         CREATE_NEW_FONT);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(run.events_left, 0u);

    // 30001 bytes of glyphs, 300 of colours, 3 advances; free memory counted
    // after the 3-byte advance table: 22046; 8258 too many. Figures in
    // kilobytes, needs rounded up, what is left rounded down.
    const editor_dialog_snapshot& refused = run.marks["refused"];
    const int sorry = row_of(refused, "I'm sorry, but you do not have enough memory to create a font");
    ASSERT_GT(sorry, 0);
    EXPECT_EQ(refused.rows[sorry - 1], "");
    EXPECT_EQ(refused.rows[sorry - 2], "Enter offset of color palette from 0:  0");
    const std::vector<std::string> expected = {
        "this size:",
        "Bytes Left:      21kb",
        "Font size:       30kb",
        "Palette size:    1kb",
        "Kern size:       1kb (only if space option 4)",
        "Total font size: 30kb",
        "Memory exceeded by: 9kb",
    };
    ASSERT_LE(sorry + 7, 24);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(refused.rows[sorry + 1 + i], expected[i]);

    // The key only continues: the next pass starts on a clear screen. The
    // refused pass's advance table is released once the spacing is asked.
    EXPECT_EQ(run.marks["again"].rows[0], "You have 22046 bytes left in memory.");
    EXPECT_EQ(run.marks["again"].rows[1], "Enter new height:");
    EXPECT_EQ(row_of(run.marks["again"], "this size:"), -1);

    EXPECT_EQ(F.h.height, 8);
    EXPECT_EQ(F.h.character_num, 10);
    EXPECT_EQ(F.k.kern_string, nullptr);  // the refused pass's table is gone
}

TEST_F(NewFont, AnswersThatAreNoNumbersAreTakenAwayAndAskedAgain) {
    editor_dialog_run run = run_dialog(headless_script()
                             .line("tall")
                             .mark("height again")
                             .append(answers({"8", "8", "1"}))
                             .line("12 and then words")  // 12 read, the rest is no number
                             .line("0")                  // ... so the clear pixel is asked again
                             .line("4")
                             .line("x")
                             .line("-")
                             .line("2")
                             .line("?")
                             .line("7"),
                         CREATE_NEW_FONT);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(run.events_left, 0u);
    EXPECT_EQ(run.marks["height again"].rows[1], "Enter new height:  tall");
    EXPECT_EQ(run.marks["height again"].rows[2], "Enter new height:");
    EXPECT_EQ(F.h.height, 8);
    EXPECT_EQ(F.h.width, 8);
    EXPECT_EQ(F.h.bits_per_pixel, 1);
    EXPECT_EQ(F.h.character_num, 12);
    EXPECT_EQ(F.h.clear_pixel, 0);
    EXPECT_EQ(F.k.kern, 4);
    EXPECT_EQ(F.palette.color_num, 2);
    EXPECT_EQ(F.palette.color_offset, 7);
    ASSERT_NE(F.k.kern_string, nullptr);
    EXPECT_EQ(F.k.kern_string[11], 8);
}

// An answer its field cannot hold as typed, or glyphs the font file cannot
// hold, is refused at its question with the reason and asked again (the
// rest of its line goes); what the font will not do is said at once.
TEST_F(NewFont, EachAnswerIsCheckedAtItsQuestion) {
    struct named_answer {
        const char* name;
        std::string typed;        // up to and with the answer in question
        std::string said;         // a row of the screen after it
        std::string rest;         // what finishes the dialog
        int16_t character_num;    // of the font made
        uint8_t height, kern, bits;
    };
    const named_answer cases[] = {
        {"height 300", "300", "The height must be 0 to 255, not 300.", "8 8 1 10 0 0 0 0", 10, 8, 0, 1},
        {"width -1", "8 -1", "The width must be 0 to 255, not -1.", "8 1 10 0 0 0 0", 10, 8, 0, 1},
        {"negative count", "8 8 1 -5", "The number of characters must be 0 to 32767, not -5.", "10 0 0 0 0", 10, 8, 0, 1},
        {"count past 16 bits", "8 8 1 40000", "The number of characters must be 0 to 32767, not 40000.", "10 0 0 0 0",
         10, 8, 0, 1},
        {"glyphs past the format", "255 255 8 1", "1 characters need 65026 bytes of glyphs; a font file holds at most 32767.",
         "0 0 0 0 0", 0, 255, 0, 8},
        {"one byte over", "8 8 8 512", "512 characters need 32769 bytes of glyphs; a font file holds at most 32767.",
         "511 0 0 0 0", 511, 8, 0, 8},
        {"spacing 300", "8 8 1 10 0 300", "The spacing option must be 0 to 255, not 300.", "3 0 0", 10, 8, 3, 1},
        {"256 colours", "8 8 1 10 0 0 256", "The number of colors must be 0 to 255, not 256.", "0 0", 10, 8, 0, 1},
        {"depth 4 is said", "8 8 4", "Fonts of 4 bits per pixel are not drawn (only 1 and 8 are).", "10 0 0 0 0", 10, 8, 0, 4},
        {"a glyph past the grid", "40 60",
         "The grid paints 48x66 cells: a glyph of 60x40 cannot be painted whole.", "1 2 0 0 0 0", 2, 40, 0, 1},
        {"spacing 9 is said", "8 8 1 10 0 9", "Spacing option 9 is none of 0-4: its text is drawn without moving on.",
         "0 0", 10, 8, 9, 1},
        {"? explains the spacing", "8 8 1 10 0 ?", " 3. Normal_Space: proportional, each by its ink width + 1", "3 0 0", 10,
         8, 3, 1},
    };
    for (const named_answer& c : cases) {
        SCOPED_TRACE(c.name);
        editor_dialog_run run =
            run_dialog(headless_script().line(c.typed).mark("said").line(c.rest), CREATE_NEW_FONT);
        ASSERT_FALSE(run.exhausted);
        EXPECT_EQ(run.events_left, 0u);
        EXPECT_GT(row_of(run.marks["said"], c.said), 0);
        EXPECT_EQ(F.h.character_num, c.character_num);
        EXPECT_EQ(F.h.height, c.height);
        EXPECT_EQ(F.k.kern, c.kern);
        EXPECT_EQ(F.h.bits_per_pixel, c.bits);
    }
}

TEST_F(NewFont, TheStorableLimitItselfIsAccepted) {
    // 1 * 1 * 8 * 32766 / 8 + 1 = 32767 bytes.
    editor_dialog_run run = run_dialog(answers({"1 1 8 32766 0 0 0 0"}), CREATE_NEW_FONT);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(kvx_glyph_block_bytes(F.h), 32767);
    EXPECT_TRUE(all_zero(F.character, 32767));
}

// FONT takes the new font into the blocks it holds when their sizes match
// (no second set needed); otherwise the font is held twice, and when both
// copies cannot fit, even with the old font's copies given up, the
// refusal says so and its figures are those of both copies.
TEST_F(NewFont, ACopyInPlaceNeedsNoSecondBlock) {
    // F and FONT hold the built-in font: 2049 bytes each.
    pc_memory_set_free(3000);
    editor_dialog_run same = run_dialog(answers({"8 8 1 256 0 0 0 0"}), CREATE_NEW_FONT);
    ASSERT_FALSE(same.exhausted);
    EXPECT_EQ(F.h.character_num, 256);
    EXPECT_EQ(FONT.font.h.character_num, 256);

    // 4501 bytes: 5049 free with F's blocks, 7098 with FONT's too; once
    // fits, twice (9002) not.
    pc_memory_set_free(3000);
    editor_dialog_run twice = run_dialog(headless_script()
                                      .append(answers({"8 8 1 562 0 0 0 0"}))
                                      .mark("refused")
                                      .key(27),
                                  CREATE_NEW_FONT);
    ASSERT_FALSE(twice.exhausted);
    const editor_dialog_snapshot& refused = twice.marks["refused"];
    const int sorry = row_of(refused, "I'm sorry, but you do not have enough memory to create a font");
    ASSERT_GT(sorry, 2);
    EXPECT_EQ(refused.rows[sorry - 2], "The editor keeps every font twice; with the old font's copies given up,");
    EXPECT_EQ(refused.rows[sorry - 1], "7098 bytes are free for both.");
    const std::vector<std::string> expected = {
        "this size:",
        "Bytes Left:      6kb",
        "Font size:       9kb",
        "Palette size:    0kb",
        "Kern size:       0kb (only if space option 4)",
        "Total font size: 9kb",
        "Memory exceeded by: 2kb",
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(refused.rows[sorry + 1 + i], expected[i]);
    // Esc at the refusal: the font made before stays.
    EXPECT_EQ(F.h.character_num, 256);
    EXPECT_TRUE(kvx_record_equal(F, FONT.font));

    // 3201 bytes fit twice (6402) only once FONT gives up its old copy,
    // after the last answer: accepted, FONT a copy of F.
    pc_memory_set_free(3000);
    editor_dialog_run late = run_dialog(answers({"8 8 1 400 0 0 0 0"}), CREATE_NEW_FONT);
    ASSERT_FALSE(late.exhausted);
    EXPECT_EQ(F.h.character_num, 400);
    EXPECT_TRUE(kvx_record_equal(F, FONT.font));
}

// The memory F's blocks hold counts as free for the new font, and the
// advance table of the pass is counted as taken before the check, while
// the old font stays whole until the last answer. At the least free
// memory that takes each shape it is accepted; one byte less refuses it
// with figures that add up with the memory line, and Esc leaves the old
// font as it was. The old font: 8x8, 1 bit, 2 characters, 17 bytes each
// in F and FONT.
TEST_F(NewFont, AcceptedAndRefusedAtTheExactByteOfFreeMemory) {
    struct boundary {
        const char* name;
        const char* answers;
        uint32_t least_free;  // besides the old font's blocks
    };
    // 8x8 glyphs of 8 characters are 65 bytes: held twice they bind
    // (130 + 6 palette bytes a copy, less the old font's 34). The 1x1 glyphs
    // of 64 characters are 9 bytes with a 64-byte table: the check binds
    // (the table counted in the free memory and in the total: 9 + 64 + 64,
    // less F's 17, plus the palette).
    const boundary cases[] = {
        {"monospaced", "8 8 1 8 0 0 0 0", 96},
        {"monospaced, palette", "8 8 1 8 0 0 2 0", 108},
        {"mono script", "8 8 1 8 0 1 0 0", 96},
        {"script, palette", "8 8 1 8 0 2 2 0", 108},
        {"normal space", "8 8 1 8 0 3 0 0", 96},
        {"normal space, palette", "8 8 1 8 0 3 2 0", 108},
        {"own advances", "1 1 1 64 0 4 0 0", 120},
        {"own advances, palette", "1 1 1 64 0 4 2 0", 126},
        {"own advances, the table from F's memory", "8 1 1 1 255 4 0 250", 0},
    };
    for (const boundary& c : cases) {
        SCOPED_TRACE(c.name);
        use_font(8, 8, 1, 2, Monospaced);
        const KVX_Font old = F;
        const uint8_t* old_glyphs = F.character;
        if (c.least_free > 0) {
            pc_memory_set_free(c.least_free - 1);
            editor_dialog_run no = run_dialog(headless_script()
                                                  .append(answers({c.answers}))
                                                  .mark("refused")
                                                  .key(27),
                                              CREATE_NEW_FONT);
            ASSERT_FALSE(no.exhausted);
            const editor_dialog_snapshot& s = no.marks["refused"];
            EXPECT_GT(row_of(s, "I'm sorry, but you do not have enough memory to create a font"), 0);
            EXPECT_EQ(s.rows[0], "You have " + std::to_string(c.least_free - 1 + 17) + " bytes left in memory.");
            EXPECT_EQ(F.character, old_glyphs);
            EXPECT_EQ(F.h.character_num, old.h.character_num);
            EXPECT_TRUE(kvx_record_equal(F, FONT.font));
        }
        use_font(8, 8, 1, 2, Monospaced);
        pc_memory_set_free(c.least_free);
        editor_dialog_run yes = run_dialog(answers({c.answers}), CREATE_NEW_FONT);
        ASSERT_FALSE(yes.exhausted);
        EXPECT_EQ(yes.events_left, 0u);
        EXPECT_NE(F.h.character_num, 2);
        EXPECT_TRUE(kvx_record_whole(F));
        EXPECT_TRUE(kvx_record_equal(F, FONT.font));
    }
}

// Esc at any question leaves the font it had, in F and FONT, and N keeps
// it until the last answer.
TEST_F(NewFont, EscAtAnyQuestionKeepsTheOldFont) {
    use_font(3, 5, 1, 4, Font_Defined_Space, 3, 254);
    const uint8_t* glyphs = F.character;
    const uint32_t blocks = pc_memory_blocks_in_use();
    for (int answered = 0; answered < 8; ++answered) {
        SCOPED_TRACE(answered);
        headless_script s;
        for (int i = 0; i < answered; ++i) s.line("4");
        s.mark("asking").key(27);
        editor_dialog_run run = run_dialog(s, CREATE_NEW_FONT);
        ASSERT_FALSE(run.exhausted);
        EXPECT_EQ(run.events_left, 0u);
        EXPECT_EQ(F.character, glyphs);
        EXPECT_EQ(F.h.height, 3);
        EXPECT_EQ(F.h.width, 5);
        EXPECT_TRUE(kvx_record_equal(F, FONT.font));
        EXPECT_EQ(pc_memory_blocks_in_use(), blocks) << "a block of the questions was left held";
        EXPECT_EQ(pc_video_mode(), 0x13);
    }
}
