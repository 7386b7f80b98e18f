/*
 * Puts the editor in a known state for dialog tests, runs a single dialog on scripted input and
 * records what the machine shows. SetUp resets the machine and opens the editor, run_dialog feeds
 * a script to one dialog, and a snapshot of text, attributes, frame and palette is kept when the
 * script reaches a mark. The work is done on the editor's global state, F and FONT among it, so
 * use_font has to come before the run it is meant for.
 */
#include "dialog_fixture.h"

#include "editor_fixture.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "kvx_record.h"
#include "pc_console.h"
#include "pc_dac.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_memory.h"
#include "pc_mouse.h"
#include "pc_video.h"
#include "test_paths.h"

std::string editor_text_row(int row) {
    std::string s;
    for (int c = 0; c < pc_text_cols; ++c) s += static_cast<char>(pc_text_screen[row][c].ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool editor_same_palette(const std::array<RGB_color_typ, 256>& a, const std::array<RGB_color_typ, 256>& b) {
    for (int i = 0; i < 256; ++i) {
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
    }
    return true;
}

editor_dialog_snapshot editor_take_snapshot() {
    editor_dialog_snapshot s;
    s.mode = pc_video_mode();
    for (int r = 0; r < pc_text_rows; ++r) {
        s.rows[r] = editor_text_row(r);
        for (int c = 0; c < pc_text_cols; ++c) s.attrs[r][c] = pc_text_screen[r][c].attr;
    }
    s.frame = kvx_screen_frame();
    s.palette = kvx_dac_now();
    return s;
}

void EditorDialog::SetUp() {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Saved before the editor is touched, and left empty if getcwd fails, which is how TearDown
    // knows there is no folder to go back to.
    old_dir_ = cwd;
    editor_test_machine_reset();
    editor_reset();
    pc_memory_set_free(400u * 1024u);
    editor_open();
}

void EditorDialog::TearDown() {
    if (!old_dir_.empty()) (void)chdir(old_dir_.c_str());
}

std::string EditorDialog::enter_temp_dir(const std::string& name) {
    std::string dir = kvx_temp_dir(name);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    return dir;
}

editor_dialog_run EditorDialog::run_dialog(const headless_script& script, const std::function<void()>& dialog) {
    editor_dialog_run run;
    headless_options options;
    options.throw_on_exhausted = true;
    // A mark name used twice keeps only the later snapshot, since the map entry is overwritten.
    options.on_mark = [&run](const std::string& name) { run.marks[name] = editor_take_snapshot(); };
    pc_key_clear();
    dos::clear_input();
    headless_install(script, options);
    try {
        dialog();
    } catch (const headless_script_exhausted& e) {
        // Running out of input is recorded rather than reported as a failure, so a test can expect
        // it.
        run.exhausted = true;
        run.waiting_for_key = e.waiting_for_key;
    }
    run.events_left = headless_events_left();
    return run;
}

void EditorDialog::use_font(uint8_t height, uint8_t width, uint8_t bpp, int16_t count,
                            uint8_t kern, uint8_t color_num, uint8_t color_offset) {
    DELETE_TEMP_FONT(&F);
    F.h = {F.h.version, height, width, bpp, count, 0};
    F.k.kern = kern;
    F.k.kern_string = nullptr;
    if (kern == Font_Defined_Space && count > 0) {
        F.k.kern_string = static_cast<uint8_t*>(farmalloc(uint32_t(count)));
        for (int i = 0; i < count; ++i) F.k.kern_string[i] = width;
    }
    // The size comes from the header set above, so F.h must be complete first.
    const int64_t size = kvx_glyph_block_bytes(F.h);
    F.character = static_cast<uint8_t*>(farmalloc(uint32_t(size)));
    for (int64_t i = 0; i < size; ++i) F.character[i] = static_cast<uint8_t>(i);
    F.palette.color_num = color_num;
    F.palette.color_offset = color_offset;
    F.palette.color = nullptr;
    if (color_num > 0) {
        F.palette.color = static_cast<RGB_color_typ*>(farmalloc(color_num * 3u));
        for (int i = 0; i < color_num; ++i) {
            // Entry 40 becomes (40, 80 - 64 = 16, 120 - 64 = 56), which stays inside the DAC's 0
            // to 63.
            F.palette.color[i] = {uint8_t(i % 64), uint8_t(2 * i % 64), uint8_t(3 * i % 64)};
        }
    }
    FONT.Create(&F);
}

