// Nothing lost without a question: the commands that drop the working font
// (Q, the Quit button, the window's close button, N, D, L) with and without
// unsaved changes and each answer to the question; S over a file that is
// there; what counts as a change.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "editor_fixture.h"
#include "pc_mouse.h"
#include "pc_video.h"
#include "test_paths.h"

namespace {

class EditorUnsaved : public EditorTest {};

// A 5x5 font of 10 characters with one ink pixel, saved at `path`.
editor_owned_font other_font_at(const std::string& path) {
    editor_owned_font other(5, 5, 1, 10);
    other.set_pixel(3, 2, 2, 1);
    Lettra file(nullptr);
    file.Create(&other.f);
    EXPECT_EQ(file.Save(path.c_str()), 1);
    return other;
}

// The built-in font with the pixel the script's click paints.
editor_owned_font painted_built_in() {
    editor_owned_font f = editor_owned_font::built_in(1);
    f.set_pixel(0, 1, 1, 1);
    return f;
}

// A click at (4, 4) from the start: pixel (1, 1) of character 0.
headless_script paint() {
    headless_script s;
    s.move(4, 4).press(pc_mouse_left).idle(2).release(pc_mouse_left).idle(2);
    return s;
}

struct drop_command {
    const char* name;
    headless_script give;     // with the cursor at (4, 4)
    headless_script answers;  // what the command asks once it goes on
    bool quits;
    // Whether the font after the command is the one it makes.
    bool (*acted)(const editor_snapshot&);
};

std::vector<drop_command> drop_commands(const std::string& other_path) {
    headless_script quit_button;
    quit_button.move(296, 71).press(pc_mouse_left).idle(2).release(pc_mouse_left).idle(2);
    headless_script close;
    close.close();
    return {
        {"q", headless_script().key('q'), headless_script(), true, nullptr},
        {"quit_button", quit_button, headless_script(), true, nullptr},
        {"window_close", close, headless_script(), true, nullptr},
        {"n", headless_script().key('n'), headless_script().line("6 7 1 10 0 0 0 0"), false,
         [](const editor_snapshot& s) { return s.working.f.h.height == 6 && s.working.f.h.width == 7; }},
        {"d", headless_script().key('d'), headless_script().line("8").line("0"), false,
         [](const editor_snapshot& s) { return s.working.f.h.bits_per_pixel == 8; }},
        {"l", headless_script().key('l'), headless_script().line(other_path), false,
         [](const editor_snapshot& s) { return s.working.f.h.width == 5; }},
    };
}

}  // namespace

// Without changes each command acts at once; with them the question comes
// first: Esc goes back with the work there, G goes on, S saves through the
// save dialog and goes on.
TEST_F(EditorUnsaved, EveryCommandThatDropsTheFontAsksFirst) {
    const std::string dir = kvx_temp_dir("editor_unsaved");
    const std::string other_path = dir + "/other.kvx";
    other_font_at(other_path);
    const editor_owned_font painted = painted_built_in();
    enum answer_t { unchanged, escape, go_on, save };
    const char* answer_names[] = {"unchanged", "esc", "go on", "save"};

    for (const drop_command& c : drop_commands(other_path)) {
        for (answer_t answer : {unchanged, escape, go_on, save}) {
            SCOPED_TRACE(std::string(c.name) + ", " + answer_names[answer]);
            editor_test_reset();
            marks.clear();
            const std::string saved_path = dir + "/saved-" + c.name + ".kvx";
            std::remove(saved_path.c_str());
            std::string question_row;
            actions["question"] = [&question_row] { question_row = editor_text_row(0); };

            headless_script s = editor_start_keys();
            if (answer == unchanged) {
                s.move(4, 4).append(c.give);
            } else {
                s.append(paint()).append(c.give).mark("question");
            }
            if (answer == escape) {
                s.key(27).append(editor_look("back")).append(editor_quit_dropping_changes());
            } else {
                if (answer == go_on) s.key('g');
                if (answer == save) s.key('s').line(saved_path);
                s.append(c.answers);
                if (!c.quits) s.append(editor_look("after")).key('q');
            }
            EXPECT_EQ(run(s), 0);
            EXPECT_EQ(DONE, 1);

            if (answer != unchanged) {
                EXPECT_EQ(seen("question").video_mode, 0x03);
                EXPECT_EQ(question_row, "The font has changes that are not saved.");
            }
            if (answer == escape) {
                const editor_snapshot& back = seen("back");
                EXPECT_EQ(back.video_mode, 0x13);
                EXPECT_EQ(back.done, 0);
                EXPECT_TRUE(editor_fonts_equal(back.working.f, painted.f)) << "the work is gone";
                continue;
            }
            if (answer == save) {
                Lettra file(saved_path.c_str());
                EXPECT_TRUE(editor_fonts_equal(file.font, painted.f)) << "the saved file holds another font";
            }
            if (!c.quits) {
                EXPECT_TRUE(c.acted(seen("after"))) << "the command did not go on";
            }
        }
    }
}

// A save that fails or is left keeps the question's promise: the editor
// goes back with the work still there.
TEST_F(EditorUnsaved, ASaveThatIsLeftGoesBackToTheEditor) {
    headless_script s = editor_start_keys();
    s.append(paint()).key('q').key('s').key(27).append(editor_look("back")).append(editor_quit_dropping_changes());
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(seen("back").done, 0);
    EXPECT_TRUE(editor_fonts_equal(seen("back").working.f, painted_built_in().f));
}

// S asks before it replaces a file other than the one the font came from
// (loaded from or last saved to): N keeps the file, Y replaces it; the
// font's own file and a new name are written without a question.
TEST_F(EditorUnsaved, SaveAsksBeforeReplacingAnotherFile) {
    const std::string dir = kvx_temp_dir("editor_save_over");
    const std::string mine = dir + "/mine.kvx", other = dir + "/other.kvx", fresh = dir + "/new.kvx";
    const editor_owned_font mine_font = other_font_at(mine);
    other_font_at(other);
    const std::vector<uint8_t> other_bytes = kvx_read_file(other);

    std::vector<std::string> asked_rows;
    std::vector<uint8_t> kept_bytes;
    actions["asked"] = [&asked_rows] {
        for (int r = 0; r < 25; ++r) asked_rows.push_back(editor_text_row(r));
    };
    actions["kept"] = [&kept_bytes, &other] { kept_bytes = kvx_read_file(other); };
    headless_script s = editor_start_keys();
    s.key('l').line(mine);
    s.move(7, 7).press(pc_mouse_left).idle(2).release(pc_mouse_left).idle(2);  // pixel (2, 2)
    s.key('s').line(mine).append(editor_look("own"));
    s.key('s').line(other).mark("asked").key('x').key('n').append(editor_look("kept"));
    s.key('s').line(other).key('y').append(editor_look("replaced"));
    s.key('s').line(fresh).append(editor_look("fresh")).key('q');
    EXPECT_EQ(run(s), 0);

    EXPECT_NE(std::find(asked_rows.begin(), asked_rows.end(), other + " already exists. Replace it (Y/N)?"),
              asked_rows.end());
    EXPECT_EQ(kept_bytes, other_bytes) << "N replaced the file";
    editor_owned_font painted = mine_font;
    painted.set_pixel(0, 2, 2, 1);
    EXPECT_TRUE(editor_fonts_equal(Lettra(other.c_str()).font, painted.f));
    EXPECT_TRUE(editor_fonts_equal(Lettra(mine.c_str()).font, painted.f));
    EXPECT_TRUE(editor_fonts_equal(Lettra(fresh.c_str()).font, painted.f));
    for (const char* mark : {"own", "kept", "replaced", "fresh"}) {
        SCOPED_TRACE(mark);
        EXPECT_EQ(seen(mark).video_mode, 0x13);
        EXPECT_EQ(seen(mark).done, 0);
    }
}

// Names are found as DOS finds them, for saving as for loading: after
// L NAPLES.KVX the font's file is the naples.kvx that opened, S NAPLES.KVX
// writes it without a question, and the question before replacing another
// file names the file that will be written.
TEST_F(EditorUnsaved, SaveWritesTheFileTheNameFindsWhateverTheCase) {
    const std::string dir = kvx_temp_dir("editor_save_case");
    const editor_owned_font loaded = other_font_at(dir + "/naples.kvx");
    other_font_at(dir + "/other.kvx");
    std::vector<std::string> asked_rows;
    actions["asked"] = [&asked_rows] {
        for (int r = 0; r < 25; ++r) asked_rows.push_back(editor_text_row(r));
    };
    headless_script s = editor_start_keys();
    s.key('l').line(dir + "/NAPLES.KVX");
    s.move(7, 7).press(pc_mouse_left).idle(2).release(pc_mouse_left).idle(2);  // pixel (2, 2)
    s.key('s').line(dir + "/NAPLES.KVX").append(editor_look("own"));
    s.key('s').line(dir + "/OTHER.KVX").mark("asked").key('y').append(editor_look("other")).key('q');
    EXPECT_EQ(run(s), 0);

    EXPECT_EQ(seen("own").video_mode, 0x13) << "the font's own file was asked about";
    EXPECT_NE(std::find(asked_rows.begin(), asked_rows.end(), dir + "/other.kvx already exists. Replace it (Y/N)?"),
              asked_rows.end());
    editor_owned_font painted = loaded;
    painted.set_pixel(0, 2, 2, 1);
    EXPECT_TRUE(editor_fonts_equal(Lettra((dir + "/naples.kvx").c_str()).font, painted.f));
    EXPECT_TRUE(editor_fonts_equal(Lettra((dir + "/other.kvx").c_str()).font, painted.f));
    EXPECT_EQ(access((dir + "/NAPLES.KVX").c_str(), F_OK), -1) << "a second file was made";
    EXPECT_EQ(access((dir + "/OTHER.KVX").c_str(), F_OK), -1) << "a second file was made";
}

// What counts as a change: painting a pixel to another value, the width
// editor's widths, a colour of the font's range; not the colour keys, a
// pixel painted with the value it has, a colour outside the range; a save
// or a load clears it.
TEST_F(EditorUnsaved, WhatCountsAsAChange) {
    const std::string dir = kvx_temp_dir("editor_changes");
    struct named_session {
        const char* name;
        bool with_palette;  // the font's colours are registers 14-16
        headless_script steps;
        bool changed;
    };
    const named_session cases[] = {
        {"nothing", false, headless_script(), false},
        {"a painted pixel", false, paint(), true},
        {"ink where ink was", false,
         headless_script().move(10, 4).press(pc_mouse_right).idle(2).release(pc_mouse_right).idle(2), false},
        {"colour keys", false, headless_script().key(']').key('.').key('}'), false},
        {"a register outside the range", false, headless_script().key('7'), false},
        {"a register of the range", true, headless_script().key('7'), true},
        {"reset palette with a range", true, headless_script().key('r'), true},
        {"a width", false, headless_script().key('d').line("1").line("4").key('t').line("A").key('>').key(13), true},
        {"painted, then saved", false, paint().key('s').line(dir + "/saved.kvx"), false},
    };
    for (const named_session& c : cases) {
        SCOPED_TRACE(c.name);
        editor_test_reset();
        marks.clear();
        editor_owned_font start = editor_owned_font::built_in(1);
        if (c.with_palette) {
            start.colours.assign(3, RGB_color_typ{1, 2, 3});
            start = editor_owned_font(start);  // points at its colours
            start.f.palette.color_offset = 14;
        }
        editor_start_with_font(start.f);
        bool changed = false;
        actions["now"] = [&changed] { changed = editor_font_changed(); };
        headless_script s = editor_start_keys();
        s.append(c.steps).append(editor_look("now")).append(editor_quit_dropping_changes());
        EXPECT_EQ(run(s), 0);
        EXPECT_EQ(changed, c.changed);
    }
}
