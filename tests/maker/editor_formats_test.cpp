// Fonts of other formats through L: the converter's readers through the
// font core, each font equal to what kvxconv makes of the same file, the
// questions a format leaves open asked on the text screen, and a file that
// is no font refused rather than taken for a .kvx font.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "pc_status.h"
#include "test_paths.h"

namespace {

class EditorFormats : public EditorTest {};

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A BDF font of two glyphs of their own sizes.
const char small_bdf[] =
    "STARTFONT 2.1\nFONT -test-small-medium-r-normal--6-60-75-75-c-50-iso8859-1\nSIZE 6 75 75\n"
    "FONTBOUNDINGBOX 4 6 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 5\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 2\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 5 0 0\nBITMAP\n60\n90\nF0\n90\n90\nENDCHAR\n"
    "STARTCHAR j\nENCODING 106\nSWIDTH 500 0\nDWIDTH 3 0\nBBX 2 6 0 -1\nBITMAP\n40\n00\n40\n40\n40\n80\nENDCHAR\n"
    "ENDFONT\n";

// What kvxconv makes of `input` (with `options`), as a font record.
editor_owned_font converted(const std::string& input, const std::string& options, const std::string& dir) {
    const std::string out = dir + "/by_kvxconv.kvx";
    const std::string command = std::string(KVXCONV_PROGRAM) + " " + options + " '" + input + "' '" + out +
                                "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const Lettra font(out.c_str());
    return editor_owned_font::copy_of(font.font);
}

}  // namespace

// One case a format: the file, what is typed after its name, kvxconv's options.
TEST_F(EditorFormats, LLoadsEachFormatAsKvxconvConvertsIt) {
    const std::string dir = kvx_temp_dir("editor_formats_load");
    write_text(dir + "/small.bdf", small_bdf);
    // A glyph sheet that does not say its cell: kvxconv's sheet of the
    // shipped font with its layout text taken out.
    const std::string sheet = dir + "/sheet.png";
    ASSERT_EQ(std::system((std::string(KVXCONV_PROGRAM) + " '" + kvx_share_path("naples.kvx") + "' '" + sheet +
                           "' 2>/dev/null && convert '" + sheet + "' -strip '" + sheet + "'")
                              .c_str()),
              0);
    struct load_case {
        std::string file;
        std::vector<std::string> answers;
        std::string options;
    };
    const load_case cases[] = {
        {dir + "/small.bdf", {}, ""},
        {"/usr/share/consolefonts/Lat15-Fixed16.psf.gz", {}, ""},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", {"16"}, "--size 16"},
        {sheet, {"10", "14"}, "--cell 10x14"},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.file);
        editor_test_reset();
        marks.clear();
        std::string status;
        actions["loaded"] = [&status] { status = pc_status_text(); };
        headless_script s = editor_start_keys();
        s.key('l').line(c.file);
        for (const std::string& a : c.answers) s.line(a);
        s.append(editor_look("loaded")).key('q');
        EXPECT_EQ(run(s), 0);
        const editor_owned_font expected = converted(c.file, c.options, dir);
        EXPECT_TRUE(editor_fonts_equal(seen("loaded").working.f, expected.f));
        EXPECT_NE(status.find("Loaded "), std::string::npos) << status;
        EXPECT_EQ(seen("loaded").video_mode, 0x13);
    }
}

// A file that is no font: refused with the reason, by any name; the font
// the editor had stays. A .kvx name keeps the .kvx reader's own message.
TEST_F(EditorFormats, AFileThatIsNoFontIsRefused) {
    const std::string dir = kvx_temp_dir("editor_formats_refuse");
    write_text(dir + "/notes.txt", "These are notes, twenty bytes or more of them, and no font.\n");
    write_text(dir + "/broken.psf", "not a psf at all, only text\n");
    // The bytes of a PSF under a name that is no font's: no .kvx font.
    std::ifstream psf("/usr/share/consolefonts/Lat15-Fixed16.psf.gz", std::ios::binary);
    std::ofstream(dir + "/console.dat", std::ios::binary) << psf.rdbuf();
    for (const std::string name : {"notes.txt", "broken.psf", "console.dat"}) {
        SCOPED_TRACE(name);
        editor_test_reset();
        marks.clear();
        std::string status;
        actions["refused"] = [&status] { status = pc_status_text(); };
        headless_script s = editor_start_keys();
        s.key('l').line(dir + "/" + name).key(' ').append(editor_look("refused")).key('q');
        EXPECT_EQ(run(s), 0);
        EXPECT_NE(status.find("Not loaded: "), std::string::npos) << status;
        EXPECT_TRUE(editor_fonts_equal(seen("refused").working.f, editor_owned_font::built_in(1).f));
    }
}

// X writes the working font through the converter's writers; L reads each
// file back to the font it was. Return on the name's empty line takes the
// font's own name with the format's ending.
TEST_F(EditorFormats, XExportsAndLReadsTheFontBack) {
    const std::string dir = kvx_temp_dir("editor_formats_export");
    editor_owned_font mine(7, 5, 1, 128);
    for (int c = 0; c < 128; ++c) {
        for (int k = 0; k < 5; ++k) mine.set_pixel(c, (c + k) % 5, (c * 3 + k) % 7, 1);
    }
    {
        Lettra file(nullptr);
        file.Create(&mine.f);
        ASSERT_EQ(file.Save((dir + "/mine.kvx").c_str()), 1);
    }
    struct export_case {
        const char* pick;
        std::string typed, written;
    };
    const export_case cases[] = {
        {"4", "", dir + "/mine.bdf"},          // BDF, the offered name
        {"5", dir + "/other.psf", dir + "/other.psf"},  // PSF
        {"6", dir + "/other.yaff", dir + "/other.yaff"},  // yaff
    };
    for (const export_case& c : cases) {
        SCOPED_TRACE(c.written);
        editor_test_reset();
        marks.clear();
        std::string status;
        actions["exported"] = [&status] { status = pc_status_text(); };
        headless_script s = editor_start_keys();
        s.key('l').line(dir + "/mine.kvx").key('x').line(c.pick).line(c.typed).key(' ');
        s.append(editor_look("exported")).key('l').line(c.written).append(editor_look("back")).key('q');
        EXPECT_EQ(run(s), 0);
        EXPECT_NE(status.find("Exported " + c.written), std::string::npos) << status;
        EXPECT_TRUE(editor_fonts_equal(seen("back").working.f, mine.f));
    }
}
