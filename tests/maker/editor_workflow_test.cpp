// The workflow around the editor's own screens: what the host shows beside the
// picture (the font's file, a mark while it has changes, the last message),
// saving to the font's own file with Return on the save prompt's empty line
// and with Ctrl+S, and a failed save's reason.
#include <string>

#include "dialog_fixture.h"
#include "editor_fixture.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"
#include "pc_files.h"
#include "pc_status.h"
#include "test_paths.h"

namespace {

class EditorWorkflow : public EditorTest {};

// A 5x5 font of 10 characters, saved at `path`.
editor_owned_font small_font_at(const std::string& path) {
    editor_owned_font f(5, 5, 1, 10);
    Lettra file(nullptr);
    file.Create(&f.f);
    EXPECT_EQ(file.Save(path.c_str()), 1);
    return f;
}

// A click on cell (col, row) of the grid.
headless_script paint_cell(int col, int row) {
    headless_script s;
    s.move(3 * col + 2, 3 * row + 2).press(pc_mouse_left).idle(2).release(pc_mouse_left).idle(2);
    s.move(-(3 * col + 2), -(3 * row + 2));
    return s;
}

}  // namespace

TEST_F(EditorWorkflow, ReturnAndCtrlSSaveToTheFontsOwnFile) {
    const std::string dir = kvx_temp_dir("editor_quick_save");
    const std::string file = dir + "/mine.kvx";
    editor_owned_font expected = small_font_at(file);
    std::map<std::string, std::string> status;
    for (const char* m : {"loaded", "changed", "returned", "changed again", "ctrl-s"}) {
        actions[m] = [&status, m] { status[m] = pc_status_text(); };
    }
    headless_script s = editor_start_keys();
    s.key('l').line(file).append(editor_look("loaded"));
    s.append(paint_cell(1, 1)).append(editor_look("changed"));
    s.key('s').line("").append(editor_look("returned"));
    s.append(paint_cell(3, 2)).append(editor_look("changed again"));
    s.key(19).append(editor_look("ctrl-s")).key('q');
    EXPECT_EQ(run(s), 0);

    expected.set_pixel(0, 1, 1, 1);
    expected.set_pixel(0, 3, 2, 1);
    EXPECT_TRUE(editor_fonts_equal(Lettra(file.c_str()).font, expected.f));
    EXPECT_EQ(status["loaded"], "mine.kvx");
    EXPECT_EQ(status["changed"], "mine.kvx *");
    const std::string saved = "mine.kvx - Saved " + file + " (";
    EXPECT_EQ(status["returned"].rfind(saved, 0), 0u) << status["returned"];
    EXPECT_EQ(status["changed again"].rfind("mine.kvx * - Saved", 0), 0u) << status["changed again"];
    EXPECT_EQ(status["ctrl-s"].rfind(saved, 0), 0u) << status["ctrl-s"];
    EXPECT_EQ(seen("ctrl-s").video_mode, 0x13);
}

// Ctrl+S with no file yet asks for a name as S does; a failed save keeps
// the editor's own message on its screen and says why in the status.
TEST_F(EditorWorkflow, ANewFontAsksForANameAndAFailedSaveSaysWhy) {
    const std::string dir = kvx_temp_dir("editor_save_why");
    const std::string missing = dir + "/no such folder/font.kvx", fresh = dir + "/fresh.kvx";
    std::string failed_status, error_row, fresh_status;
    actions["failed"] = [&] {
        failed_status = pc_status_text();
        for (int r = 0; r < 25; ++r) {
            if (!editor_text_row(r).empty()) error_row = editor_text_row(r);
        }
    };
    actions["fresh"] = [&] { fresh_status = pc_status_text(); };
    headless_script s = editor_start_keys();
    s.append(paint_cell(2, 2));
    s.key(19).line(missing).mark("failed").key(13).idle(2);
    s.key(19).line(fresh).append(editor_look("fresh")).key('q');
    EXPECT_EQ(run(s), 0);

    EXPECT_EQ(error_row, "Error: Cannot open file. Press return...");
    EXPECT_EQ(failed_status, "untitled * - Not saved: " + missing + ": No such file or directory");
    EXPECT_EQ(fresh_status.rfind("fresh.kvx - Saved " + fresh, 0), 0u) << fresh_status;
}

// A recovery file of an earlier session, in the user's state folder, is
// offered after the opening screen: L takes the work back (as unsaved work,
// which a save keeps and whose recovery file it then drops), D deletes the
// file, Esc leaves it; a name that is no font is not offered.
TEST_F(EditorWorkflow, ARecoveryFileIsOfferedAtTheStart) {
    struct offer_case {
        const char* name;
        uint8_t answer;
        bool loaded, kept;  // the work taken back; the file still there after the answer
    };
    const offer_case cases[] = {
        {"load", 'l', true, true},
        {"delete", 'd', false, false},
        {"leave", 27, false, true},
    };
    for (const offer_case& c : cases) {
        SCOPED_TRACE(c.name);
        editor_test_reset();
        char state[4096];
        ASSERT_TRUE(pc_state_folder(state, sizeof state));
        const std::string recovered = std::string(state) + "/untitled-recovered.kvx";
        const editor_owned_font work = small_font_at(recovered);
        std::string offered;
        actions["offer"] = [&offered] {
            for (int r = 0; r < 25; ++r) offered += editor_text_row(r) + "\n";
        };
        headless_script s = editor_start_keys();
        s.mark("offer").key(c.answer).append(editor_look("after")).append(editor_quit_dropping_changes());
        EXPECT_EQ(run(s), 0);
        EXPECT_NE(offered.find(recovered), std::string::npos) << offered;
        EXPECT_NE(offered.find("Load it and go on"), std::string::npos) << offered;
        EXPECT_EQ(seen("after").working.f.h.width == 5, c.loaded);
        EXPECT_EQ(kvx_file_exists(recovered), c.kept);
        ::unlink(recovered.c_str());
    }
    // No font there: no offer, the editing screen at once.
    editor_test_reset();
    char state[4096];
    ASSERT_TRUE(pc_state_folder(state, sizeof state));
    kvx_write_file(std::string(state) + "/untitled-recovered.kvx", {1, 2, 3});
    headless_script s = editor_start_keys();
    s.append(editor_look("editing")).key('q');
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(seen("editing").video_mode, 0x13);
}

// Taken back, the work is saved like any other, and the save drops the
// recovery file it supersedes.
TEST_F(EditorWorkflow, ASaveOfRecoveredWorkDropsItsRecoveryFile) {
    char state[4096];
    ASSERT_TRUE(pc_state_folder(state, sizeof state));
    const std::string recovered = std::string(state) + "/untitled-recovered.kvx";
    const editor_owned_font work = small_font_at(recovered);
    const std::string dir = kvx_temp_dir("editor_recovered_save");
    headless_script s = editor_start_keys();
    s.key('l').key(19).line(dir + "/kept.kvx").append(editor_look("saved")).key('q');
    EXPECT_EQ(run(s), 0);
    EXPECT_TRUE(editor_fonts_equal(Lettra((dir + "/kept.kvx").c_str()).font, work.f));
    EXPECT_FALSE(kvx_file_exists(recovered));
}

// O gives any font a palette range: the screen's colours of those registers
// become the font's, a save keeps them, and a colour changed outside the
// range says it stays on the screen only.
TEST_F(EditorWorkflow, OGivesTheFontAPaletteRangeThatASaveKeeps) {
    const std::string dir = kvx_temp_dir("editor_palette_range");
    const std::string file = dir + "/coloured.kvx";
    std::string outside_status;
    actions["outside"] = [&outside_status] { outside_status = pc_status_text(); };
    headless_script s = editor_start_keys();
    s.key('o').line("4").line("16").append(editor_look("ranged"));
    s.key('7').append(editor_look("outside"));  // FORECOLOR 15 is not one of 16-19
    s.key(19).line(file).append(editor_look("saved")).key('q');
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(seen("ranged").working.f.palette.color_num, 4);
    EXPECT_EQ(seen("ranged").working.f.palette.color_offset, 16);
    EXPECT_NE(outside_status.find("colour 15 changed on screen only: the font keeps 16-19"), std::string::npos)
        << outside_status;
    Lettra back(file.c_str());
    ASSERT_EQ(back.font.palette.color_num, 4);
    for (int i = 0; i < 4; ++i) {
        const RGB_color_typ expected = seen("ranged").register_of(16 + i);
        EXPECT_EQ(back.font.palette.color[i].red, expected.red) << i;
        EXPECT_EQ(back.font.palette.color[i].blue, expected.blue) << i;
    }
}

// Esc leaves the import's placement without taking a glyph; Return on P's
// empty line takes the shipped picture's palette.
TEST_F(EditorWorkflow, EscLeavesThePlacementAndPTakesTheShippedPicture) {
    std::string placing;
    actions["placing"] = [&placing] { placing = pc_status_text(); };
    headless_script s = editor_start_keys();
    s.key('f').line("").idle(3).mark("placing").key(27).append(editor_look("left"));
    s.key('p').line("").append(editor_look("palette")).key('q');
    EXPECT_EQ(run(s), 0);
    EXPECT_NE(placing.find("Esc leaves"), std::string::npos) << placing;
    EXPECT_TRUE(editor_fonts_equal(seen("left").working.f, editor_owned_font::built_in(1).f));
    EXPECT_EQ(seen("left").video_mode, 0x13);
    // P took the picture: an error screen would have eaten the Q, and the
    // script would have run out.
    EXPECT_EQ(seen("palette").video_mode, 0x13);
}

// F2's status panel: off at first (the screen is the editor's own), on
// after F2 in the band below the picker, and on again in the next run, as
// the user's settings keep it.
TEST_F(EditorWorkflow, TheStatusPanelIsRememberedFromOneRunToTheNext) {
    auto panel_ink = [](const editor_snapshot& s) {
        int ink = 0;
        for (int y = editor_panel_top; y <= editor_panel_bottom; ++y) {
            for (int x = editor_panel_left; x <= editor_panel_right; ++x) ink += s.frame.at(x, y) != 0;
        }
        return ink;
    };
    headless_script first = editor_start_keys();
    first.append(editor_look("off")).extended(pc_scan::f2).append(editor_look("on")).key('q');
    EXPECT_EQ(run(first), 0);
    EXPECT_EQ(panel_ink(seen("off")), 0);
    EXPECT_GT(panel_ink(seen("on")), 0);

    // The next run, with the same user's settings.
    editor_test_machine_reset();
    editor_reset();
    headless_script next = editor_start_keys();
    next.append(editor_look("again")).extended(pc_scan::f2).append(editor_look("off again")).key('q');
    EXPECT_EQ(run(next), 0);
    EXPECT_GT(panel_ink(seen("again")), 0);
    EXPECT_EQ(panel_ink(seen("off again")), 0);
}
