// The opening screen, the two help pages, the additions' help and the
// closing text, cell by cell.
#include "dialog_fixture.h"
#include "editor_commands.h"
#include "pc_dac.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_video.h"
#include "test_paths.h"

#include <unistd.h>

namespace {

// Hands SET_PALETTE_REGISTER the address of a local colour. The palette test passes components of
// 0 to 63, the six bits a VGA DAC register holds.
void set_register(int i, uint8_t r, uint8_t g, uint8_t b) {
    RGB_color_typ c{r, g, b};
    SET_PALETTE_REGISTER(int16_t(i), &c);
}

// Every cell of rows [from, 25) is a space in `attr`.
::testing::AssertionResult blank_from(const editor_dialog_snapshot& s, int from, uint8_t attr) {
    // The text is checked first, then all 80 attributes, because an empty row string says nothing
    // about the colour of its blank cells. With `from` at 25 no row is looked at and the result is
    // success.
    for (int r = from; r < 25; ++r) {
        if (!s.rows[r].empty()) return ::testing::AssertionFailure() << "row " << r << ": " << s.rows[r];
        for (int c = 0; c < 80; ++c) {
            if (s.attrs[r][c] != attr) {
                return ::testing::AssertionFailure() << "attribute at " << c << "," << r;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

using TextScreens = EditorDialog;

TEST_F(TextScreens, TheOpeningScreenShowsItsTextsAtTheirPlaces) {
    // Starting in graphics mode makes the 0x03 check below meaningful: INTRODUCTION itself has to
    // switch to text mode.
    SETMODE(0x13);
    editor_dialog_run run = run_dialog(headless_script().mark("shown").key('z'), INTRODUCTION);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(run.events_left, 0u);
    const editor_dialog_snapshot& s = run.marks["shown"];
    EXPECT_EQ(s.mode, 0x03);
    EXPECT_EQ(s.rows[7], std::string(25, ' ') + "Welcome to Lettra Maker v1.0");
    // The credit lines: rows 9, 10 and 12, white on black like the title.
    for (int row : {8, 9, 11}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(s.rows[row].empty());
        for (size_t c = 0; c < s.rows[row].size(); ++c) {
            // Only cells with a character are held to 0x0F; the colour under a space in a credit
            // line is left open. The title's loop below is stricter and includes the spaces
            // between its words.
            if (s.rows[row][c] != ' ') {
                EXPECT_EQ(s.attrs[row][c], 0x0F) << c;
            }
        }
    }
    for (int c = 25; c < 25 + 28; ++c) EXPECT_EQ(s.attrs[7][c], 0x0F) << c;
    EXPECT_EQ(s.rows[24], std::string(31, ' ') + "Press any key...");
    for (int c = 31; c < 31 + 16; ++c) EXPECT_EQ(s.attrs[24][c], 0x07) << c;
    // These are the twenty rows left once the title (7), the credits (8, 9, 11) and the prompt
    // (24) are taken out, so a stray or shifted line fails here.
    for (int row : {0, 1, 2, 3, 4, 5, 6, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) {
        EXPECT_EQ(s.rows[row], "") << row;
    }
}

// An extended key arrives as two codes, a zero and then the scan code. The opening screen takes
// just one of them, so 0x48 is still queued when it returns.
TEST_F(TextScreens, AnExtendedKeyAtTheOpeningScreenLeavesItsSecondCode) {
    editor_dialog_run run = run_dialog(headless_script().extended(pc_scan::up), INTRODUCTION);
    ASSERT_FALSE(run.exhausted);
    ASSERT_EQ(pc_key_count(), 1);
    EXPECT_EQ(pc_key_take(), 0x48);  // 'H': the command loop opens the help screen
}

TEST_F(TextScreens, TheHelpPagesLineByLine) {
    const auto palette_before = kvx_dac_now();
    // A value other than -1, so that the check after the run proves HELP_SCREEN reset it.
    OMX = 100;
    // A mark stands before the key that ends its page, so the snapshot shows the page while it
    // waits.
    editor_dialog_run run = run_dialog(
        headless_script().mark("page 1").key(' ').mark("page 2").key(' '),
        HELP_SCREEN);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(run.events_left, 0u);

    // Page 1 is 25 lines, each with its line break: the last one scrolls the
    // heading " Help Screen" off the top.
    const std::vector<std::string> page_1 = {
        "-------------",
        "",
        "(F1)    Help (or H or ?)",
        "(Q)     Quit",
        "(R)     Reset Palette (sets palette to startup palette)",
        "(P)     Palette from PCX",
        "(S)     Save Font",
        "(D)     Default Font (gets the 8x8 BIOS font)",
        "(F)     Retrieve character from a PCX",
        "(L)     Load Font",
        "(N)     New Font (starts new font from scratch)",
        "(T)     Test Font, Change Space Settings",
        "(G)     Goto Character #",
        "(-)     Character -1",
        "(+)     Character +1",
        "([)     Foreground color -1",
        "(])     Foreground color +1",
        "(SHF+[) Foreground color -16",
        "(SHF+]) Foreground color +16",
        "(<)     Background color -1",
        "(>)     Background color +1",
        "(SHF+<) Background color -16",
        "(SHF+>) Background color +16",
        "Press a key to continue...",
        "",
    };
    const editor_dialog_snapshot& p1 = run.marks["page 1"];
    EXPECT_EQ(p1.mode, 0x03);
    // The heading has scrolled away, so row 0 is its underline, the prompt is in row 23 and row 24
    // is the empty line opened by the last break.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(p1.rows[r], page_1[r]) << "row " << r;

    const std::vector<std::string> page_2 = {
        " Help Screen (cont'd)",
        "----------------------",
        "",
        "(7)     Red +1",
        "(8)     Green +1",
        "(9)     Blue +1",
        "(1)     Red -1",
        "(2)     Green -1",
        "(3)     Blue -1",
        "(HOME)  Red +4",
        "(UP)    Green +4",
        "(PGUP)  Blue +4",
        "(END)   Red -4",
        "(DOWN)  Green -4",
        "(PGDN)  Blue -4",
        "Press a key to continue...",
    };
    const editor_dialog_snapshot& p2 = run.marks["page 2"];
    // The 16 here and in the next check is the length of page_2; change all three together. Blank
    // rows from 16 down also show that page 1 was cleared first, since it filled rows down to 23.
    for (int r = 0; r < 16; ++r) EXPECT_EQ(p2.rows[r], page_2[r]) << "row " << r;
    EXPECT_TRUE(blank_from(p2, 16, 0x07));

    EXPECT_EQ(pc_video_mode(), 0x13);
    EXPECT_TRUE(kvx_screen_is("help-after", kvx_frame{}));
    EXPECT_TRUE(editor_same_palette(kvx_dac_now(), palette_before));
    EXPECT_EQ(OMX, -1);
    EXPECT_EQ(OMY, -1);
    EXPECT_EQ(OFC, 17);
}

// Here both codes of the extended key are used up: the zero passes page 1 and the scan code passes
// page 2, which leaves the queue empty.
TEST_F(TextScreens, AnExtendedKeyOnPage1PassesBothPages) {
    editor_dialog_run run = run_dialog(headless_script().extended(pc_scan::f1), HELP_SCREEN);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(pc_video_mode(), 0x13);
    EXPECT_EQ(pc_key_count(), 0);
    EXPECT_EQ(OFC, 17);
}

// The additions' page: its fixed lines, the command table's help lines in
// the table's order, every page within the 25 rows and waiting for a key.
TEST_F(TextScreens, TheAdditionsHelpShowsTheTablesHelpLines) {
    const auto palette_before = kvx_dac_now();
    headless_script script;
    // Four is an upper limit, not the expected number of pages. Spare marks and keys may go
    // unused, so events_left is not checked in this test.
    for (int page = 0; page < 4; ++page) script.mark("page " + std::to_string(page)).key(' ');
    editor_dialog_run run = run_dialog(script, editor_more_help);
    ASSERT_FALSE(run.exhausted);

    // The console's tabs stop every 8 columns.
    auto expanded = [](const char* line) {
        std::string out;
        for (const char* c = line; *c != '\0'; ++c) {
            if (*c == '\t') {
                // A tab adds at least one space, then fills up to the next multiple of 8: from
                // column 2 it adds 6, from column 8 a full 8. Screen rows hold spaces, so the
                // table's text must be expanded before comparing.
                do out += ' '; while (out.size() % 8 != 0);
            } else {
                out += *c;
            }
        }
        return out;
    };
    std::vector<std::string> shown;
    int pages = 0;
    for (; pages < 4 && run.marks.count("page " + std::to_string(pages)); ++pages) {
        const editor_dialog_snapshot& p = run.marks["page " + std::to_string(pages)];
        // A mark taken after the help has returned to graphics mode is not a page, so counting
        // stops there as well as at a missing mark.
        if (p.mode != 0x03) break;
        int last = 24;
        while (last > 0 && p.rows[last].empty()) --last;
        ASSERT_EQ(p.rows[last], "Press a key to continue...") << "page " << pages;
        // The prompt row is left out, so the pages join into one run of lines and the table's
        // order can be followed across page breaks.
        for (int r = 0; r < last; ++r) shown.push_back(p.rows[r]);
    }
    ASSERT_GE(pages, 1);
    EXPECT_EQ(shown[0], " Help Screen (mouse, tools, window)");
    // Never moved back, so the help lines must appear in the table's order. After a missing line
    // it stays at the end, and later entries fail too.
    size_t at = 0;
    for (size_t i = 0; i < editor_command_count; ++i) {
        const char* help = editor_command_table[i].help;
        if (help == nullptr) continue;
        SCOPED_TRACE(help);
        while (at < shown.size() && shown[at] != expanded(help)) ++at;
        EXPECT_LT(at, shown.size());
    }
    EXPECT_EQ(shown.back(), "                Ctrl+Alt lets the mouse go; a click in the window takes it back");
    EXPECT_EQ(pc_video_mode(), 0x13);
    EXPECT_TRUE(editor_same_palette(kvx_dac_now(), palette_before));
    EXPECT_EQ(OMX, -1);
}

TEST_F(TextScreens, TwoVisitsToTheHelpScreenKeepTheEditorsPalette) {
    // All 256 colours differ, so a lost, shifted or swapped register shows. Register 200, for
    // example, gets red 63 - 8 = 55, green 8 and blue 50.
    for (int i = 0; i < 256; ++i) set_register(i, uint8_t(63 - i % 64), uint8_t(i % 64), uint8_t(i / 4));
    const auto palette_before = kvx_dac_now();
    // Two keys pass the two pages; the third in each script is spare.
    editor_dialog_run first = run_dialog(headless_script().key('a').key('b').key('c'), HELP_SCREEN);
    editor_dialog_run second = run_dialog(headless_script().key('d').key('e').key('f'), HELP_SCREEN);
    ASSERT_FALSE(first.exhausted);
    ASSERT_FALSE(second.exhausted);
    EXPECT_TRUE(editor_same_palette(kvx_dac_now(), palette_before));
    // One visit leaves 17 in the tests above, and a second adds one more.
    EXPECT_EQ(OFC, 18);
}

TEST_F(TextScreens, TheClosingText) {
    struct named_text {
        const char* name;
        bool present;
        std::string text;
        std::vector<std::string> rows;  // then blank blue rows
    };
    // Exactly one screen row each. Line breaks in the file are dropped, not turned into new rows,
    // so the b's start row 1 only because the a's filled row 0.
    const std::string a80(80, 'a'), b80(80, 'b');
    const named_text cases[] = {
        {"empty file: a blank blue screen", true, "", {}},
        {"two lines of 80 characters: two full rows", true, a80 + "\n" + b80 + "\n", {a80, b80}},
        {"shorter lines run on", true, "Thanks for\n using\nit.\n", {"Thanks for usingit."}},
        {"DOS line ends count as one", true, "one\r\ntwo\r\n", {"onetwo"}},
        {"missing file: a notice on two lines", false, "",
         {"The closing text of the KVX font toolkit is missing:",
          "conclude.txt was found neither here nor in the data folders."}},
    };
    int n = 0;
    // Must live through the whole loop: the last case expects the notice, which appears only when
    // the data folders supply no conclude.txt either.
    const kvx_only_current_folder only_here;
    for (const named_text& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the missing-file case cannot pick up a conclude.txt
        // written by an earlier one.
        const std::string dir = enter_temp_dir("conclude-" + std::to_string(n++));
        if (c.present) kvx_write_text(dir + "/conclude.txt", c.text);
        SETMODE(3);  // as MAIN leaves it
        // The script is empty because CONCLUSION has to finish without waiting for a key. With no
        // mark to use, the snapshot is taken after it returns.
        editor_dialog_run run = run_dialog(headless_script(), CONCLUSION);
        ASSERT_FALSE(run.exhausted);
        const editor_dialog_snapshot s = editor_take_snapshot();
        for (size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(s.rows[r], c.rows[r]) << r;
            for (int col = 0; col < 80; ++col) EXPECT_EQ(s.attrs[r][col], 0x1F) << r << "," << col;
        }
        // Starts just below the expected text: row 0 for the empty file, which checks the whole
        // screen, and row 2 for the two full lines.
        EXPECT_TRUE(blank_from(s, int(c.rows.size()), 0x1F));
    }
}

TEST_F(TextScreens, TheShippedClosingTextFitsTheScreen) {
    ASSERT_EQ(chdir(KVX_DIALOG_SHARE_DIR), 0);
    // Checked first, because with no file CONCLUSION would show its notice and the row checks
    // below would fail for a less obvious reason.
    ASSERT_FALSE(kvx_read_file("conclude.txt").empty());
    SETMODE(3);
    editor_dialog_run run = run_dialog(headless_script(), CONCLUSION);
    ASSERT_FALSE(run.exhausted);
    const editor_dialog_snapshot s = editor_take_snapshot();
    EXPECT_NE(s.rows[1].find("Lettra Maker"), std::string::npos);
    EXPECT_TRUE(blank_from(s, 10, 0x1F));  // ten rows of text, nothing scrolled
}
