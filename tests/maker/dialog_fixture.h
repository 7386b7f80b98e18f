// The editor's state as MAIN leaves it when the loop starts (the built-in
// font in F and FONT, both drawing glyph backgrounds, default colours and
// palette, graphics mode), the machine emptied, and a way to run one dialog
// on a script and look at the screens it showed on the way.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KVXMAKER.h"
#include "frame_check.h"
#include "test_paths.h"
#include "headless_host.h"

// What the machine showed at a mark of the script.
struct editor_dialog_snapshot {
    uint8_t mode = 0;
    std::array<std::string, 25> rows;  // the text screen, right-trimmed
    std::array<std::array<uint8_t, 80>, 25> attrs{};
    kvx_frame frame;
    std::array<RGB_color_typ, 256> palette{};
};

editor_dialog_snapshot editor_take_snapshot();
bool editor_same_palette(const std::array<RGB_color_typ, 256>& a, const std::array<RGB_color_typ, 256>& b);
// Text rows of the screen now.
std::string editor_text_row(int row);

// How a run ended.
struct editor_dialog_run {
    bool exhausted = false;        // the script ran out while the dialog still waited
    bool waiting_for_key = false;  // ... in a key read
    size_t events_left = 0;
    std::map<std::string, editor_dialog_snapshot> marks;
};

class EditorDialog : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs `dialog` with `script` as the only input; a snapshot at each mark.
    editor_dialog_run run_dialog(const headless_script& script, const std::function<void()>& dialog);
    // A fresh folder that becomes the current one for this test.
    std::string enter_temp_dir(const std::string& name);
    // Makes the working copy and FONT a font of this shape, glyph bytes
    // 0, 1, 2, ... and (with colours) entry i = (i, 2i, 3i) mod 64.
    void use_font(uint8_t height, uint8_t width, uint8_t bpp, int16_t count, uint8_t kern,
                  uint8_t color_num = 0, uint8_t color_offset = 0);

private:
    std::string old_dir_;
};

