// The command table: one command a key, the button column's commands, the
// undo steps, and what each command leaves for the colour readout (OFC),
// as counted in a clean state and after a pass that left OFC behind.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "editor_commands.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {

std::string name_of(const editor_command& c) { return c.name; }

}  // namespace

TEST(EditorCommandTable, EveryKeyHasOneCommandAndEveryCommandAKey) {
    std::set<int> codes, scans;
    std::set<std::string> names;
    for (size_t i = 0; i < editor_command_count; ++i) {
        const editor_command& c = editor_command_table[i];
        SCOPED_TRACE(name_of(c));
        EXPECT_TRUE(names.insert(c.name).second) << "two commands of one name";
        EXPECT_NE(c.run, nullptr);
        EXPECT_TRUE(c.codes[0] != '\0' || c.scan != 0) << "no key";
        for (const char* k = c.codes; *k != '\0'; ++k) {
            EXPECT_TRUE(codes.insert(static_cast<uint8_t>(*k)).second) << "code " << int(uint8_t(*k)) << " twice";
            EXPECT_EQ(editor_command_for_code(static_cast<uint8_t>(*k)), &c);
        }
        if (c.scan != 0) {
            EXPECT_TRUE(scans.insert(c.scan).second) << "scan code " << int(c.scan) << " twice";
            EXPECT_EQ(editor_command_for_scan(c.scan), &c);
        }
    }
    EXPECT_EQ(editor_command_for_code(0), nullptr);  // 0 opens an extended key
    EXPECT_EQ(editor_command_for_code('`'), nullptr);  // a code of no command
    EXPECT_EQ(editor_command_for_scan(pc_scan::left), nullptr);
}

TEST(EditorCommandTable, TheButtonColumnGivesTheCommandsOfItsLabels) {
    struct button {
        const char* label;
        char code;
    };
    const button column[] = {{"- char", '-'},   {"+ char", '+'},      {"Save font", 's'}, {"Load font", 'l'},
                             {"Default", 'd'}, {"From pcx...", 'f'}, {"New font", 'n'},  {"Quit", 'q'}};
    for (int k = 0; k < editor_button_count; ++k) {
        SCOPED_TRACE(k);
        const editor_command* c = editor_button_command(k);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->button, column[k].label);
        EXPECT_EQ(c, editor_command_for_code(column[k].code));
    }
    EXPECT_EQ(editor_button_command(editor_button_count), nullptr);
}

TEST(EditorCommandTable, TheFontChangingCommandsAreUndoSteps) {
    std::string steps;
    for (size_t i = 0; i < editor_command_count; ++i) {
        if (editor_command_table[i].undo_step) steps += editor_command_table[i].codes;
    }
    EXPECT_EQ(steps, "LlDdFfNnTtOoUu*Zz");  // the original command set's, then O, U, * and Z
}

TEST(EditorCommandTable, EveryAdditionHasAHelpLineAndTheFirstCommandsNone) {
    // The additions start with their own help key; the commands before it
    // are those of the two help pages.
    const editor_command* more_help = editor_command_for_scan(editor_scan_more_help);
    ASSERT_NE(more_help, nullptr);
    for (const editor_command* c = editor_command_table; c < editor_command_table + editor_command_count; ++c) {
        SCOPED_TRACE(name_of(*c));
        if (c < more_help) {
            EXPECT_EQ(c->help, nullptr);
        } else {
            ASSERT_NE(c->help, nullptr);
            // As the text screen shows it, tabs to the next multiple of 8:
            // 80 columns would wrap and leave an empty line.
            size_t columns = 0;
            for (const char* p = c->help; *p != '\0'; ++p) columns = *p == '\t' ? (columns / 8 + 1) * 8 : columns + 1;
            EXPECT_LE(columns, 79u) << c->help;
        }
    }
}

// ---- OFC -------------------------------------------------------------------------

struct readout_case {
    const char* name;
    std::vector<uint8_t> keys;  // the command and its answers
    int added;                  // to OFC, from a readout just drawn
};

class EditorReadoutCounts : public EditorDialog, public ::testing::WithParamInterface<readout_case> {
protected:
    // One GET_TASK on the keys, from OFC = FORECOLOR + `offset`.
    int16_t after_task(int offset) {
        const readout_case& c = GetParam();
        FORECOLOR = 40;
        OFC = static_cast<int16_t>(FORECOLOR + offset);
        headless_script s;
        s.keys(c.keys);
        editor_dialog_run run = run_dialog(s, GET_TASK);
        EXPECT_FALSE(run.exhausted);
        EXPECT_EQ(pc_video_mode(), 0x13);
        return OFC;
    }
};

// With the readout just drawn (OFC = FORECOLOR) each command adds what its
// own step and its dialog's step add.
TEST_P(EditorReadoutCounts, FromADrawnReadout) {
    const int16_t ofc = after_task(0);
    EXPECT_EQ(ofc, FORECOLOR + GetParam().added);
}

// A colour step in a pass with motion left OFC one or two below FORECOLOR:
// every text screen still leaves the readout to be drawn, and it is.
TEST_P(EditorReadoutCounts, FromAReadoutLeftBehind) {
    for (int offset : {-1, -2}) {
        SCOPED_TRACE(offset);
        const int16_t ofc = after_task(offset);
        EXPECT_NE(ofc, static_cast<int16_t>(FORECOLOR));
        REDRAW = 1;
        DRAW_SCREEN();
        EXPECT_EQ(VIDEO_BUFFER[150 * 320 + 229], FORECOLOR) << "the readout's border";
        EXPECT_EQ(OFC, static_cast<int16_t>(FORECOLOR));
        EXPECT_FALSE(editor_readout_owed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EditorReadoutCounts,
    ::testing::Values(readout_case{"help", {'h', ' ', ' '}, 2}, readout_case{"save", {'s', 27}, 2},
                      readout_case{"load", {'l', 27}, 2}, readout_case{"new_font", {'n', 27}, 2},
                      readout_case{"from_pcx", {'f', 27}, 1}, readout_case{"default_font", {'d', 27}, 1},
                      readout_case{"test", {'t', 27}, 1}, readout_case{"goto", {'g', 27}, 1},
                      readout_case{"palette", {'p', 27}, 1}, readout_case{"reset_palette", {'r'}, 1},
                      readout_case{"f1", {0, pc_scan::f1, ' ', ' '}, 1},
                      readout_case{"red_step", {'7'}, 1}, readout_case{"blue_step", {0, pc_scan::pgdn}, 1},
                      readout_case{"more_help", {0, editor_scan_more_help, ' ', ' ', ' '}, 1},
                      readout_case{"character_map", {'c', 27}, 1}),
    [](const ::testing::TestParamInfo<readout_case>& info) { return std::string(info.param.name); });
