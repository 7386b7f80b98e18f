// The guides of the drawing view through MAIN: F4 (baseline) and Shift+F4
// (capitals line) set under the mouse and drawn, kept beside the font's
// file (NAME.kvx.guides) and found again when it is loaded; an untitled
// font keeps them until its first save; the setting of earlier versions is
// taken when no file is beside the font; and fonts of other formats bring
// theirs in through L and take them out through X.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "editor_commands.h"
#include "editor_fixture.h"
#include "kvx_guides.h"
#include "pc_keyboard.h"
#include "pc_settings.h"
#include "test_paths.h"

namespace {

class EditorGuides : public EditorTest {};

// An 8x8 font takes cells of 12 in the view: cell (col, row) from
// 13 + 12 col, 11 pixels and a grid line.
constexpr int cell = 12, origin = 13;
int middle(int i) { return origin + cell * i + 5; }
// The guides run from the margin's second pixel to the far margin's last
// but one.
constexpr int guide_from = origin - cell + 1, guide_to = origin + 8 * cell + cell - 2;

std::string saved_font(const std::string& dir) {
    editor_owned_font font(8, 8, 1, 4);
    for (int c = 0; c < 4; ++c) font.set_pixel(c, c, 7 - c, 1);  // ink in each, so that BDF keeps them
    Lettra file(nullptr);
    file.Create(&font.f);
    const std::string path = dir + "/g.kvx";
    EXPECT_EQ(file.Save(path.c_str()), 1);
    return path;
}

kvx_guides beside(const std::string& path) {
    kvx_guides g;
    kvx_guides_read(path, &g);
    return g;
}

// The baseline under row 6 and the capitals line over row 1 as the view
// draws them: two rows thick, out into the margin; the baseline in one
// colour, the capitals line in dashes of it and the grid's colour.
void expect_guides_drawn(const kvx_frame& f) {
    const int base_y = origin + 7 * cell - 1, caps_y = origin + cell - 1;
    const uint8_t grid = f.at(origin + cell - 1, origin + 3);
    const uint8_t guide = f.at(guide_from, base_y);
    EXPECT_NE(guide, grid);
    EXPECT_NE(guide, 0);
    for (int x = guide_from; x <= guide_to; ++x) {
        EXPECT_EQ(f.at(x, base_y), guide) << x;
        EXPECT_EQ(f.at(x, base_y - 1), guide) << x;
        const uint8_t dash = ((x - guide_from) / 3) % 2 == 0 ? guide : grid;
        EXPECT_EQ(f.at(x, caps_y), dash) << x;
        EXPECT_EQ(f.at(x, caps_y + 1), dash) << x;
    }
    EXPECT_NE(f.at(guide_from, base_y + 1), guide) << "two rows, no more";
}

}  // namespace

TEST_F(EditorGuides, AreKeptBesideTheFontAndFoundOnTheNextLoad) {
    const std::string dir = kvx_temp_dir("editor-guides-kept");
    const std::string path = saved_font(dir);
    editor_pointer_script p;
    p.key('l').line(path).extended(pc_scan::f3);
    p.to(middle(3), middle(6)).extended(pc_scan::f4).to(middle(5), middle(1)).extended(editor_scan_capitals);
    p.look("set").key('q');
    EXPECT_EQ(run(p.s), 0);
    expect_guides_drawn(seen("set").frame);
    EXPECT_TRUE(beside(path) == (kvx_guides{6, 1})) << kvx_read_text(kvx_guides_name(path));

    // The next run (the view still on): loaded with the font; F4 on the
    // baseline's row takes it off, in the file too.
    editor_test_machine_reset();
    editor_reset();
    marks.clear();
    kvx_guides loaded;
    actions["again"] = [&loaded] { loaded = {editor_baseline(), editor_capitals()}; };
    editor_pointer_script q;
    q.key('l').line(path).look("again").to(middle(0), middle(6)).extended(pc_scan::f4).look("off").key('q');
    EXPECT_EQ(run(q.s), 0);
    EXPECT_TRUE(loaded == (kvx_guides{6, 1}));
    expect_guides_drawn(seen("again").frame);
    EXPECT_TRUE(beside(path) == (kvx_guides{-1, 1}));
}

TEST_F(EditorGuides, AnUntitledFontKeepsThemUntilItsFirstSave) {
    const std::string dir = kvx_temp_dir("editor-guides-untitled");
    const std::string path = dir + "/new.kvx";
    bool early = true;
    actions["set"] = [&] { early = kvx_file_exists(kvx_guides_name(path)); };
    editor_pointer_script p;
    p.extended(pc_scan::f3).to(middle(2), middle(5)).extended(pc_scan::f4).look("set");
    p.key('s').line(path).look("saved").key('q');
    EXPECT_EQ(run(p.s), 0);
    EXPECT_FALSE(early);
    EXPECT_TRUE(beside(path) == (kvx_guides{5, -1}));
}

TEST_F(EditorGuides, TheSettingOfEarlierVersionsIsTakenWithoutAFileBeside) {
    const std::string dir = kvx_temp_dir("editor-guides-setting");
    const std::string path = saved_font(dir);
    const std::string key = "kvxmaker.baseline." + path;
    ASSERT_TRUE(pc_set_setting(key, "4"));
    int loaded = -1;
    actions["loaded"] = [&loaded] { loaded = editor_baseline(); };
    editor_pointer_script p;
    p.key('l').line(path).look("loaded").extended(pc_scan::f3);
    p.to(middle(1), middle(1)).extended(editor_scan_capitals).look("set").key('q');
    EXPECT_EQ(run(p.s), 0);
    EXPECT_EQ(loaded, 4);
    EXPECT_TRUE(beside(path) == (kvx_guides{4, 1})) << "the old baseline goes into the file with the new line";
    EXPECT_EQ(pc_setting(key, ""), "") << "and the setting cannot come back in place of the file";
}

// L of a BDF font takes its baseline, which a save puts beside the .kvx;
// X writes the guides a font has into BDF.
TEST_F(EditorGuides, GoInAndOutThroughTheConverter) {
    const std::string dir = kvx_temp_dir("editor-guides-formats");
    {
        std::ofstream bdf(dir + "/small.bdf", std::ios::binary);
        bdf << "STARTFONT 2.1\nFONT small\nSIZE 6 75 75\nFONTBOUNDINGBOX 4 6 0 -1\n"
               "STARTPROPERTIES 3\nFONT_ASCENT 5\nFONT_DESCENT 1\nCAP_HEIGHT 4\nENDPROPERTIES\nCHARS 1\n"
               "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 5 0 0\nBITMAP\n60\n90\nF0\n90\n90\nENDCHAR\n"
               "ENDFONT\n";
    }
    const std::string path = saved_font(dir);
    ASSERT_TRUE(kvx_guides_write(path, {6, 1}));
    headless_script s = editor_start_keys();
    s.key('l').line(dir + "/small.bdf").key('s').line(dir + "/small.kvx");
    s.key('l').line(path).key('x').line("4").line(dir + "/g.bdf").key(' ').key('q');
    EXPECT_EQ(run(s), 0);
    EXPECT_TRUE(beside(dir + "/small.kvx") == (kvx_guides{4, 1}));
    const std::string bdf = kvx_read_text(dir + "/g.bdf");
    EXPECT_NE(bdf.find("\nFONT_DESCENT 1\n"), std::string::npos) << bdf;
    EXPECT_NE(bdf.find("\nCAP_HEIGHT 6\n"), std::string::npos) << bdf;
}

// A font found in a data folder by its bare name brings the guides beside
// it there; a change is kept for the user's own file, written at the save
// into the current folder, and the data folder's file stays as it was.
TEST_F(EditorGuides, OfAFontInADataFolderComeWithItAndGoToTheUsersFile) {
    const std::string data = kvx_temp_dir("editor-guides-data"), here = kvx_temp_dir("editor-guides-here");
    const std::string shipped = saved_font(data);
    ASSERT_TRUE(kvx_guides_write(shipped, {6, -1}));
    const std::string shipped_text = kvx_read_text(kvx_guides_name(shipped));
    const char* old_data = std::getenv("KVX_DATA");
    const std::string kept_data = old_data != nullptr ? old_data : "";
    char old_cwd[4096];
    ASSERT_NE(::getcwd(old_cwd, sizeof old_cwd), nullptr);
    ::setenv("KVX_DATA", data.c_str(), 1);
    ASSERT_EQ(::chdir(here.c_str()), 0);
    kvx_guides loaded;
    bool written_early = true;
    actions["loaded"] = [&loaded] { loaded = {editor_baseline(), editor_capitals()}; };
    actions["set"] = [&written_early] { written_early = kvx_file_exists("g.kvx.guides"); };
    editor_pointer_script p;
    p.key('l').line("g.kvx").look("loaded").extended(pc_scan::f3);
    p.to(middle(1), middle(2)).extended(editor_scan_capitals).look("set");
    p.key('s').line("").look("saved").key('q');
    EXPECT_EQ(run(p.s), 0);
    const kvx_guides mine = beside(here + "/g.kvx");
    EXPECT_EQ(::chdir(old_cwd), 0);
    if (old_data != nullptr) ::setenv("KVX_DATA", kept_data.c_str(), 1);
    else ::unsetenv("KVX_DATA");
    EXPECT_TRUE(loaded == (kvx_guides{6, -1}));
    EXPECT_FALSE(written_early) << "no guides file beside a font file that is not there yet";
    EXPECT_TRUE(mine == (kvx_guides{6, 2}));
    EXPECT_EQ(kvx_read_text(kvx_guides_name(shipped)), shipped_text);
}
