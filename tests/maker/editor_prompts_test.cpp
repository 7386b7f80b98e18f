// Esc leaves every prompt of the editor with nothing changed: the font,
// the character, the palette, the files; Esc on a line that holds text
// erases the text and the prompt goes on.
#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "pc_video.h"
#include "test_paths.h"

namespace {

class EditorPrompts : public EditorTest {};

struct esc_case {
    const char* name;
    headless_script keys;  // the command and the answers before Esc
};

}  // namespace

TEST_F(EditorPrompts, EscLeavesEveryPromptWithNothingChanged) {
    const std::string dir = kvx_temp_dir("editor_esc");
    const std::filesystem::path old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // where a name typed at a prompt would be written
    const esc_case cases[] = {
        {"goto", headless_script().key('g').key(27)},
        {"goto after erasing a number", headless_script().key('g').text("12").key(27).key(27)},
        {"default font, depth", headless_script().key('d').key(27)},
        {"default font, spacing", headless_script().key('d').line("8").key(27)},
        {"new font, height", headless_script().key('n').key(27)},
        {"new font, characters", headless_script().key('n').line("8").line("8").line("1").key(27)},
        {"new font, palette offset", headless_script().key('n').line("8 8 1 10 0 0 0").key(27)},
        {"new font, after a refusal", headless_script().key('n').line("255 255 8 1 0 0 0 0").key(27)},
        {"font test line", headless_script().key('t').key(27)},
        {"save name", headless_script().key('s').key(27)},
        {"save name after erasing it", headless_script().key('s').text("x.kvx").key(27).key(27)},
        {"load name", headless_script().key('l').key(27)},
        {"import name", headless_script().key('f').key(27)},
        {"palette picture name", headless_script().key('p').key(27)},
    };
    const editor_owned_font start = editor_owned_font::built_in(1);
    for (const esc_case& c : cases) {
        SCOPED_TRACE(c.name);
        editor_test_reset();
        marks.clear();
        headless_script s = editor_start_keys();
        // Character 9, and a palette register changed, so that a prompt
        // that set either back would show.
        for (int i = 0; i < 9; ++i) s.key('+');
        s.key('7').append(editor_look("before")).append(c.keys).append(editor_look("after"));
        // Nothing changed: Q ends at once, with no question.
        s.key('q');
        EXPECT_EQ(run(s), 0);
        const editor_snapshot& before = seen("before");
        const editor_snapshot& after = seen("after");
        EXPECT_EQ(after.video_mode, 0x13);
        EXPECT_EQ(after.c_char, 9);
        EXPECT_TRUE(editor_fonts_equal(after.working.f, start.f));
        EXPECT_TRUE(editor_fonts_equal(after.edited.f, start.f));
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(after.register_of(i).red, before.register_of(i).red) << "register " << i;
            ASSERT_EQ(after.register_of(i).green, before.register_of(i).green) << "register " << i;
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << "a file was written";
        EXPECT_EQ(DONE, 1);
    }
    std::filesystem::current_path(old_dir);
}

// Esc on a line that holds text erases it, and what is typed next answers.
TEST_F(EditorPrompts, EscOnALineWithTextErasesItOnly) {
    headless_script s = editor_start_keys();
    s.key('g').text("12").key(27).line("5").append(editor_look("after")).key('q');
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(seen("after").c_char, 5);
}
