/*
 * Puts the emulated machine and the editor into a known state, plays scripted input through MAIN,
 * and computes the screen the editor is expected to show. A script's marks call back into the
 * fixture while MAIN is running; the callback copies the editor's globals and the screen into
 * named snapshots, which the test reads once the run is over. A snapshot and a font then make a
 * view, from which the expected frame is painted without calling the editor's drawing code. The
 * editor's state is global, so a reset has to come before the starting font is set, and that
 * before the run.
 */
#include "editor_fixture.h"

#include <cstdlib>

#include "test_paths.h"

#include <cstring>

#include "kvx_record.h"
#include "pc_console.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_memory.h"
#include "pc_mouse.h"
#include "pc_rom_font.h"
#include "pc_video.h"

// ---- Program start ----------------------------------------------------------

void editor_test_machine_reset() {
    // The state folders are left alone here, so a test that calls this and editor_reset between
    // two runs can check what the second run remembers.
    headless_install(headless_script{});
    pc_key_clear();
    pc_mouse_reset();
    dos::clear_input();
    std::memset(BACK_BUF, 0, sizeof BACK_BUF);
    C_WIDTH = C_HEIGHT = 10;
    bios_set_video_mode(3);
    // Cleared after the mode is set, so that anything the mode change writes to video memory is
    // wiped too.
    std::memset(pc_vga_memory, 0, sizeof pc_vga_memory);
}

void editor_test_reset() {
    // The editor's own state folder, fresh for each test: what one test
    // left there (a recovery file) is never offered to the next.
    static int resets = 0;
    // The counter gives each reset a folder name of its own, such as editor-state-0 and then
    // editor-state-1. A fixture test uses two of them, one in SetUp and one in TearDown.
    const std::string state = kvx_temp_dir("editor-state-" + std::to_string(resets++));
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (state + "/config").c_str(), 1);
    editor_test_machine_reset();
    editor_reset();
    // Worked out after editor_reset, so that blocks it frees or takes are already counted in the
    // bytes in use.
    pc_memory_set_free(pc_memory_budget - pc_memory_bytes_in_use());
}

void editor_start_with_font(const KVX_Font& font) {
    // The copy is shallow: its pointers still lead to the caller's glyphs, advances and palette,
    // so their owner has to be alive during the call.
    KVX_Font copy = font;  // Create only reads it
    FONT.Create(&copy);
}

// ---- Font records -----------------------------------------------------------

editor_owned_font::editor_owned_font(uint8_t height, uint8_t width, uint8_t bits_per_pixel,
                                     int16_t character_num, uint8_t kern) {
    // Height comes before width, here and in the parameters, while pixel() and set_pixel() take
    // the column before the row.
    f.h = {1, height, width, bits_per_pixel, character_num, 0};
    f.k.kern = kern;
    glyphs.assign(static_cast<size_t>(kvx_glyph_block_bytes(f.h)), 0);
    // The advances start out as the full glyph width. The count is checked because a negative one
    // would turn into a huge size in assign.
    if (kern == Font_Defined_Space && character_num > 0) advances.assign(character_num, width);
    point();
}

editor_owned_font::editor_owned_font(const editor_owned_font& other)
    : f(other.f), glyphs(other.glyphs), advances(other.advances), colours(other.colours) {
    // The copied record still points into the other font's vectors; without this call it would
    // dangle once that font is gone.
    point();
}

editor_owned_font& editor_owned_font::operator=(const editor_owned_font& other) {
    f = other.f;
    glyphs = other.glyphs;
    advances = other.advances;
    colours = other.colours;
    // Assigning to the vectors may move their storage, so the record's pointers are taken again.
    point();
    return *this;
}

// Makes the record agree with the vectors, with null for an empty one. It must run after any
// change that can resize or reallocate them. It also sets the palette count from the table's size,
// so a count written by hand lasts until the next call, which copying the font makes too.
void editor_owned_font::point() {
    f.character = glyphs.empty() ? nullptr : glyphs.data();
    f.k.kern_string = advances.empty() ? nullptr : advances.data();
    f.palette.color = colours.empty() ? nullptr : colours.data();
    f.palette.color_num = static_cast<uint8_t>(colours.size());
}

editor_owned_font editor_owned_font::built_in(int bits_per_pixel, uint8_t fore, uint8_t back) {
    // Any depth other than 8 gives a 1-bit font, for which fore and back are ignored. Codes beyond
    // the ROM font's glyphs, if any, keep the zero bytes from the constructor.
    editor_owned_font font(8, 8, bits_per_pixel == 8 ? 8 : 1, 256);
    for (int c = 0; c < pc_rom_font_glyphs; ++c) {
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                const bool ink = pc_rom_font[c * 8 + row] & (0x80 >> col);
                font.set_pixel(c, col, row, bits_per_pixel == 8 ? (ink ? fore : back) : ink);
            }
        }
    }
    return font;
}

editor_owned_font editor_owned_font::copy_of(const KVX_Font& font) {
    editor_owned_font copy(font.h.height, font.h.width, font.h.bits_per_pixel, font.h.character_num,
                           font.k.kern);
    // The constructor chose its own version and clear pixel; taking the whole header brings over
    // the source's values.
    copy.f.h = font.h;
    if (font.character != nullptr) {
        std::memcpy(copy.glyphs.data(), font.character, copy.glyphs.size());
    } else {
        // A missing glyph block stays missing instead of becoming a block of zeros, so
        // editor_fonts_equal can tell the two apart.
        copy.glyphs.clear();
    }
    if (font.k.kern == Font_Defined_Space && font.k.kern_string != nullptr) {
        copy.advances.assign(font.k.kern_string, font.k.kern_string + font.h.character_num);
    } else {
        copy.advances.clear();
    }
    if (font.palette.color != nullptr) {
        copy.colours.assign(font.palette.color, font.palette.color + font.palette.color_num);
    }
    copy.point();
    copy.f.palette.color_num = font.palette.color_num;
    copy.f.palette.color_offset = font.palette.color_offset;
    return copy;
}

int editor_owned_font::pixel(int c, int col, int row) const {
    // Pixels are numbered straight through rows and glyphs, with no padding at the end of either.
    // In a 1-bit 60x60 font the last pixel of glyph 0 is 59 * 60 + 59 = 3599, which is byte 449,
    // lowest bit; in a 3x3 font glyph 1 starts at bit 9, inside byte 1. A position past the block
    // makes at() throw.
    const int64_t p = int64_t{c} * f.h.height * f.h.width + int64_t{row} * f.h.width + col;
    if (f.h.bits_per_pixel == 8) return glyphs.at(static_cast<size_t>(p));
    return (glyphs.at(static_cast<size_t>(p / 8)) >> (7 - p % 8)) & 1;
}

void editor_owned_font::set_pixel(int c, int col, int row, int value) {
    const int64_t p = int64_t{c} * f.h.height * f.h.width + int64_t{row} * f.h.width + col;
    // An 8-bit font stores the low byte of the value. In a 1-bit font any nonzero value sets the
    // bit, and the other seven pixels in that byte keep theirs.
    if (f.h.bits_per_pixel == 8) {
        glyphs.at(static_cast<size_t>(p)) = static_cast<uint8_t>(value);
        return;
    }
    uint8_t& byte = glyphs.at(static_cast<size_t>(p / 8));
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (p % 8));
    byte = value ? byte | mask : byte & ~mask;
}

::testing::AssertionResult editor_fonts_equal(const KVX_Font& a, const KVX_Font& b) {
    // The headers are compared first because the sizes used below come from a alone; they hold for
    // b only once the headers are known to match.
    if (a.h.version != b.h.version || a.h.height != b.h.height || a.h.width != b.h.width ||
        a.h.bits_per_pixel != b.h.bits_per_pixel || a.h.character_num != b.h.character_num ||
        a.h.clear_pixel != b.h.clear_pixel) {
        return ::testing::AssertionFailure() << "headers differ";
    }
    if (a.k.kern != b.k.kern) {
        return ::testing::AssertionFailure()
               << "spacing options differ: " << int(a.k.kern) << " and " << int(b.k.kern);
    }
    // Advance tables count only under font-defined spacing; with another spacing option a leftover
    // table makes no difference.
    if (a.k.kern == Font_Defined_Space && a.h.character_num > 0) {
        if ((a.k.kern_string == nullptr) != (b.k.kern_string == nullptr)) {
            return ::testing::AssertionFailure() << "only one has an advance table";
        }
        if (a.k.kern_string != nullptr &&
            std::memcmp(a.k.kern_string, b.k.kern_string, a.h.character_num) != 0) {
            return ::testing::AssertionFailure() << "advance tables differ";
        }
    }
    if ((a.character == nullptr) != (b.character == nullptr)) {
        return ::testing::AssertionFailure() << "only one has a glyph block";
    }
    if (a.character != nullptr && a.h.character_num >= 0) {
        const size_t size = static_cast<size_t>(kvx_glyph_block_bytes(a.h));
        for (size_t i = 0; i < size; ++i) {
            if (a.character[i] != b.character[i]) {
                return ::testing::AssertionFailure()
                       << "glyph blocks differ at byte " << i << ": " << int(a.character[i])
                       << " and " << int(b.character[i]);
            }
        }
    }
    if (a.palette.color_num != b.palette.color_num ||
        a.palette.color_offset != b.palette.color_offset) {
        return ::testing::AssertionFailure() << "palette ranges differ";
    }
    // A palette entry is three bytes. If either table is missing, the palettes are judged by their
    // ranges alone.
    if (a.palette.color_num > 0 && a.palette.color != nullptr && b.palette.color != nullptr &&
        std::memcmp(a.palette.color, b.palette.color, 3u * a.palette.color_num) != 0) {
        return ::testing::AssertionFailure() << "palettes differ";
    }
    return ::testing::AssertionSuccess();
}

// ---- Scripts and runs -------------------------------------------------------

headless_script editor_start_keys() {
    headless_script s;
    s.key(' ');
    return s;
}

headless_script editor_look(const std::string& name) {
    // One idle poll: whatever the last event caused has been drawn by the
    // time the mark runs (at the start of the next poll of the loop).
    headless_script s;
    s.idle(1).mark(name);
    return s;
}

headless_script editor_quit_dropping_changes() {
    headless_script s;
    // 'q' asks first when the font has unsaved changes, and 'g' goes on without saving them.
    s.key('q').key('g');
    return s;
}

editor_pointer_script& editor_pointer_script::to(int nx, int ny) {
    // The script moves the mouse by distances, so x and y remember where it was last sent: from
    // (42, 54) to (6, 54) is a move of (-36, 0). A move added to s directly would leave them stale
    // and shift the targets that follow.
    s.move(nx - x, ny - y);
    x = nx;
    y = ny;
    return *this;
}
editor_pointer_script& editor_pointer_script::press(uint16_t b) {
    // The idle polls let the editor's loop see the button held down before the script's next
    // event.
    s.press(b).idle(2);
    return *this;
}
editor_pointer_script& editor_pointer_script::release(uint16_t b) {
    s.release(b).idle(2);
    return *this;
}
editor_pointer_script& editor_pointer_script::look(const std::string& name) {
    s.append(editor_look(name));
    return *this;
}
editor_pointer_script& editor_pointer_script::quit_dropping_changes() {
    s.append(editor_quit_dropping_changes());
    return *this;
}
editor_pointer_script& editor_pointer_script::key(uint8_t code) {
    s.key(code);
    return *this;
}
editor_pointer_script& editor_pointer_script::extended(uint8_t scan) {
    s.extended(scan);
    return *this;
}
editor_pointer_script& editor_pointer_script::line(const std::string& text) {
    s.line(text);
    return *this;
}

headless_script editor_move_from_to(int from_x, int from_y, int to_x, int to_y) {
    headless_script s;
    s.move(to_x - from_x, to_y - from_y);
    return s;
}

void EditorTest::SetUp() { editor_test_reset(); }

// Resetting afterwards as well keeps a test's fonts, colours and script from reaching a later test
// that does not use this fixture.
void EditorTest::TearDown() { editor_test_reset(); }

int EditorTest::run(const headless_script& script) {
    headless_options options;
    // A script that ends before the editor quits raises an exception, which is caught below and
    // reported as a failure with the result -1.
    options.throw_on_exhausted = true;
    // The callback holds a pointer to this fixture, so it must not be called after the test; the
    // reset in TearDown installs another script.
    options.on_mark = [this](const std::string& name) {
        editor_snapshot s;
        s.frame = kvx_screen_frame();
        s.video_mode = pc_video_mode();
        s.c_char = C_CHAR;
        s.done = DONE;
        s.ofc = OFC;
        s.curs_x = CURS_X;
        s.curs_y = CURS_Y;
        s.omx = OMX;
        s.omy = OMY;
        s.fore = FORECOLOR;
        s.back = BACKCOLOR;
        for (int i = 0; i < 256; ++i) s.dac[i] = pc_dac_register(i);
        // These are deep copies, because the editor goes on changing its fonts after the mark.
        s.working = editor_owned_font::copy_of(F);
        s.edited = editor_owned_font::copy_of(FONT.font);
        s.working_has_glyphs = F.character != nullptr;
        if (check_fonts_equal) {
            EXPECT_TRUE(editor_fonts_equal(F, FONT.font)) << "F and FONT at mark " << name;
        }
        // Stored before the mark's action runs, so whatever the action changes is not in this
        // snapshot. A mark reached again, in this run or a later one, replaces the earlier
        // snapshot.
        marks[name] = s;
        auto action = actions.find(name);
        if (action != actions.end()) action->second();
    };
    headless_install(script, options);
    try {
        return MAIN();
    } catch (const headless_script_exhausted& e) {
        ADD_FAILURE() << "the script ran out while the editor "
                      << (e.waiting_for_key ? "waited for a key" : "polled for input");
        return -1;
    }
}

const editor_snapshot& EditorTest::seen(const std::string& mark) const {
    // Gives the caller something to refer to when the mark is missing, so the test fails with the
    // mark's name instead of dereferencing the end of the map.
    static const editor_snapshot none;
    auto it = marks.find(mark);
    if (it == marks.end()) {
        ADD_FAILURE() << "mark " << mark << " was never reached";
        return none;
    }
    return it->second;
}

// ---- The expected screen ------------------------------------------------------

namespace {

void outline(kvx_frame* f, int x1, int y1, int x2, int y2, uint8_t c) {
    f->hline(x1, y1, x2, c);
    f->hline(x1, y2, x2, c);
    f->box(x1, y1, x1, y2, c);
    f->box(x2, y1, x2, y2, c);
}

void put(kvx_frame* f, int x, int y, uint8_t c) {
    // Text and the arrow are cut off at the screen's edges, unlike draw_glyph, which runs on into
    // the next row.
    if (x >= 0 && x < 320 && y >= 0 && y < 200) f->at(x, y) = c;
}

// The arrow, row by row: '#' outline (255), 'o' fill (15), '.' left alone.
const char* const arrow_rows[11] = {
    "##.......", "#o#......", "#oo#.....", "#ooo#....", "#oooo#...", "#ooooo#..",
    "#oooooo#.", "#ooooooo#", "#oo#oo###", "#####oo#.", ".....###.",
};

// One glyph of the edited font, opaque, at the font core's linear target
// index (y + row) * 320 + x + col: a box past the right edge runs on into
// the next row; indexes outside the frame are left out.
void draw_glyph(kvx_frame* frame, const editor_owned_font& font, int x, int y, int c, uint16_t colour) {
    const KVX_Font_Header& h = font.f.h;
    if (c < 0 || c >= h.character_num || font.glyphs.empty()) return;
    if (h.bits_per_pixel != 1 && h.bits_per_pixel != 8) return;
    for (int row = 0; row < h.height; ++row) {
        for (int col = 0; col < h.width; ++col) {
            const int v = font.pixel(c, col, row);
            // For a 1-bit font the low byte of colour paints the set pixels and the high byte the
            // clear ones: 1 * 256 + 15 = 271 gives 15 on 1. A plain colour number therefore has
            // background 0. An 8-bit font ignores colour and shows its own values.
            const uint8_t shown = h.bits_per_pixel == 8 ? static_cast<uint8_t>(v)
                                  : v                    ? static_cast<uint8_t>(colour & 0xFF)
                                                         : static_cast<uint8_t>(colour >> 8);
            // Column 322 of row 100, for example, is index 32322, which lands on row 101, column
            // 2.
            const int64_t index = int64_t{y + row} * 320 + x + col;
            if (index >= 0 && index < 64000) frame->pixels[static_cast<size_t>(index)] = shown;
        }
    }
}

}  // namespace

void editor_draw_expected_text(kvx_frame* frame, int x, int y, const std::string& text, uint8_t fg,
                               int bg) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t code = static_cast<uint8_t>(text[i]);
        for (int row = 0; row < 8; ++row) {
            // A code the ROM font lacks is drawn as a blank cell. The unsigned code above keeps
            // characters past 127 from indexing before the table.
            const uint8_t bits = code < pc_rom_font_glyphs ? pc_rom_font[code * 8 + row] : 0;
            for (int col = 0; col < 8; ++col) {
                const int px = x + static_cast<int>(i) * 8 + col, py = y + row;
                if (bits & (0x80 >> col)) {
                    put(frame, px, py, fg);
                } else if (bg >= 0) {
                    put(frame, px, py, static_cast<uint8_t>(bg));
                }
            }
        }
    }
}

void editor_draw_expected_arrow(kvx_frame* frame, int x, int y) {
    for (int i = 0; i < 11; ++i) {
        for (int j = 0; j < 9; ++j) {
            if (arrow_rows[i][j] == '#') put(frame, x + j, y + i, 255);
            if (arrow_rows[i][j] == 'o') put(frame, x + j, y + i, 15);
        }
    }
}

// Paints in a fixed order, and where areas overlap the later one wins. A glyph 60 pixels wide is
// magnified as far as x = 181, so the palette, which starts at 147, covers part of it.
kvx_frame editor_expected_editing_screen(const editor_view& v) {
    kvx_frame f;
    const editor_owned_font& font = *v.font;
    const int h = font.f.h.height, w = font.f.h.width, n = font.f.h.character_num;
    const uint8_t fore = static_cast<uint8_t>(v.fore), back = static_cast<uint8_t>(v.back);

    // The magnified glyph: 3x3 cells inside a white frame.
    f.box(0, 0, 3 * w + 1, 3 * h + 1, 0);
    outline(&f, 0, 0, 3 * w + 1, 3 * h + 1, 15);
    const int depth = font.f.h.bits_per_pixel;
    // With no character to show, the frame stays empty and black.
    if (v.c_char >= 0 && v.c_char < n && !font.glyphs.empty() && (depth == 1 || depth == 8)) {
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                const int p = font.pixel(v.c_char, col, row);
                const uint8_t c = depth == 8 ? static_cast<uint8_t>(p) : p ? fore : back;
                f.box(3 * col + 1, 3 * row + 1, 3 * col + 3, 3 * row + 3, c);
            }
        }
    }

    const char* labels[8] = {"- char",    "+ char",      "Save font", "Load font",
                             "Default",   "From pcx...", "New font",  "Quit"};
    for (int k = 0; k < 8; ++k) {
        // Neighbouring buttons share a border line: the first covers rows 0 to 10, the second 10
        // to 20, and the last ends at row 80.
        outline(&f, 229, 10 * k, 319, 10 * k + 10, 15);
        editor_draw_expected_text(&f, 230, 10 * k + 1, labels[k], 15, 0);
    }

    f.box(230, 82, 248, 100, fore);
    editor_draw_expected_text(&f, 235, 87, "F", 0, -1);
    f.box(255, 82, 273, 100, back);
    editor_draw_expected_text(&f, 260, 87, "B", 15, -1);

    if (v.readout_drawn) {
        f.box(229, 105, 319, 188, fore);
        f.box(230, 110, 318, 187, 0);
        editor_draw_expected_text(&f, 240, 111, "R  G  B", 15, 0);
        const uint8_t levels[3] = {v.readout.red, v.readout.green, v.readout.blue};
        for (int i = 0; i < 3; ++i) {
            editor_draw_expected_text(&f, 240 + 24 * i, 121, std::to_string(levels[i]) + " ", 15, 0);
            // A level of 63 gives 504 / 9 = 56 rows, 129 to 184, just below the digits in rows 121
            // to 128. Level 1 rounds down to 0, and the test below then skips the bar.
            const int height = 8 * levels[i] / 9;
            if (height > 0) f.box(242 + 24 * i, 185 - height, 245 + 24 * i, 184, 15);
        }
    }

    editor_draw_expected_text(&f, 230, 190, "#" + std::to_string(v.c_char) + "      ", 15, 0);

    for (int i = 0; i < 256; ++i) {
        const int c = i % 16, r = i / 16;
        f.box(147 + 5 * c, 1 + 5 * r, 151 + 5 * c, 5 + 5 * r, static_cast<uint8_t>(i));
    }
    const int fc = v.fore % 16, fr = v.fore / 16, bc = v.back % 16, br = v.back / 16;
    outline(&f, 147 + 5 * fc, 1 + 5 * fr, 151 + 5 * fc, 5 + 5 * fr, 0);
    if (v.fore != v.back) {
        outline(&f, 147 + 5 * bc, 1 + 5 * br, 151 + 5 * bc, 5 + 5 * br, 15);
    } else {
        // When both colours are the same cell, the back colour's ring is drawn one pixel further
        // in, so that it does not hide the fore colour's.
        outline(&f, 148 + 5 * bc, 2 + 5 * br, 150 + 5 * bc, 4 + 5 * br, 15);
    }

    // The three samples end at row 198. A glyph taller than 199 starts above the screen, and
    // draw_glyph drops the rows that fall there.
    const int y = 199 - h;
    // The neighbours wrap round: before character 0 comes the last one, and after the last comes
    // 0. They are drawn on background 0, the current character between them on the back colour.
    draw_glyph(&f, font, 0, y, v.c_char == 0 ? n - 1 : v.c_char - 1, fore);
    draw_glyph(&f, font, w + 4, y, v.c_char, static_cast<uint16_t>(back * 256 + fore));
    draw_glyph(&f, font, 2 * (w + 4), y, v.c_char == n - 1 ? 0 : v.c_char + 1, fore);

    // Drawn last so that the arrow lies over everything else; a negative coordinate means no
    // arrow.
    if (v.cursor_x >= 0 && v.cursor_y >= 0) editor_draw_expected_arrow(&f, v.cursor_x, v.cursor_y);
    return f;
}

editor_view editor_view_of(const editor_owned_font& font, int c_char, const editor_snapshot& seen) {
    editor_view v;
    // The view keeps a pointer, so the font must outlive it.
    v.font = &font;
    v.c_char = c_char;
    v.fore = seen.fore;
    v.back = seen.back;
    // The readout shows the palette register of the fore colour as it was at the mark.
    v.readout = seen.register_of(seen.fore);
    v.cursor_x = seen.curs_x;
    v.cursor_y = seen.curs_y;
    return v;
}

editor_view editor_view_of(const editor_owned_font& font, const editor_snapshot& seen) {
    // The font is passed separately from the snapshot, so a test can ask for the screen of the
    // font it started with and compare it with what was seen.
    return editor_view_of(font, seen.c_char, seen);
}
