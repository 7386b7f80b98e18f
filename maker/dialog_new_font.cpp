// CREATE_NEW_FONT: a blank font of any shape, asked for on the text screen.
// The old font stays in F and FONT until the last answer is taken, so Esc
// at any question leaves everything as it was. Each answer must fit its
// field (a height of 0-255, a count of 0-32767) and the glyphs the font
// file's 32767 bytes, or it is refused at its question; what the font will
// not do (a depth nothing draws, a glyph larger than the grid) is said at
// once. A shape that does not fit into memory is refused after the last
// answer and every question is asked again. The new font's colours are the
// screen colours of its palette range.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kvx_record.h"
#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_keyboard.h"
#include "pc_memory.h"
#include "pc_video.h"

namespace {

// A line of its own on the text screen, also after a prompt that the rest
// of a line of several answers left without a line break.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (pc_video_cursor()->col != 0) dos::printf("\n");
    dos::printf("%s\n", text);
}

// What each spacing option does, for "?" at the spacing question.
constexpr const char* spacing_help =
    " 0. Monospaced: every character moves on by the cell width + 1"
    "\n 1. Mono_Script: every character moves on by the cell width"
    "\n 2. Script: proportional, each by its ink width"
    "\n 3. Normal_Space: proportional, each by its ink width + 1"
    "\n 4. Font_Defined_Space: each by its own advance, set in T\n";

// An answer its field can hold as typed: a number outside lo-hi (a height
// past 255 would be cut to its low byte, a negative count would make no
// font) is refused with the reason, the rest of its line taken away, and
// the question asked again. With `spacing`, "?" shows what the options do.
bool ask_field(const char* prompt, long lo, long hi, const char* name, long* value, bool spacing = false) {
    for (;;) {
        dos::printf("%s", prompt);
        const int got = editor_read_number(value);
        if (got < 0) return false;
        if (got == 1 && *value >= lo && *value <= hi) return true;
        char rest[80];
        dos::read_line(rest, sizeof rest);
        if (got == 1) {
            say("%s must be %ld to %ld, not %ld.", name, lo, hi, *value);
        } else if (spacing && rest[0] == '?') {
            say("%s", spacing_help);
        }
    }
}

// The grid paints a glyph's cells from the screen's top left corner: 48
// columns before the colour picker, 66 rows before the screen's bottom.
constexpr long grid_columns = 48, grid_rows = 66;

// Bytes to kilobytes for the refusal text: needs round up, what is left
// rounds down, so the figures never make the font look as if it fitted.
long kb_up(int64_t bytes) { return static_cast<long>((bytes + 1023) / 1024); }
long kb_down(int64_t bytes) { return static_cast<long>(bytes / 1024); }

// The refusal; returns the key that continues (Esc leaves the dialog).
int refuse_memory(int64_t free_bytes, int64_t font_size, int64_t palette_size,
                  int64_t kern_size, int64_t total) {
    int64_t excess = total > free_bytes ? total - free_bytes : 0;
    dos::printf(
        "\nI'm sorry, but you do not have enough memory to create a font\t      \nthis "
        "size:\t      \nBytes Left:\t %ldkb\t      \nFont size:\t %ldkb\t      \nPalette "
        "size:\t %ldkb\t      \nKern size:\t %ldkb (only if space option 4)\t      \nTotal font "
        "size: %ldkb\t      \nMemory exceeded by: %ldkb",
        kb_down(free_bytes), kb_up(font_size), kb_up(palette_size), kb_up(kern_size),
        kb_up(total), kb_up(excess));
    return getch();
}

// Whether FONT can take a font of these blocks into the ones it holds,
// needing no second set.
bool font_takes_in_place(const KVX_Font& fresh) {
    return kvx_record_whole(FONT.font) && kvx_glyph_block_bytes(FONT.font.h) == kvx_glyph_block_bytes(fresh.h) &&
           kvx_kern_block_bytes(FONT.font) == kvx_kern_block_bytes(fresh) &&
           kvx_palette_block_bytes(FONT.font.palette) == kvx_palette_block_bytes(fresh.palette);
}

void new_font_dialog() {
    editor_text_begin();
    // The answers of a pass. The blocks of F stay until a pass is accepted,
    // so that Esc leaves with the old font, but every count below treats
    // them as free, as they are for the new font. The advance table of a
    // pass is counted as taken from the spacing answer until the next pass
    // has its own; it is allocated only with the other blocks, once the last
    // answer is accepted.
    KVX_Font fresh{};
    int64_t table_counted = 0;  // the advance table of the pass before
    auto leave = []() { editor_text_end(); };
    // Free memory as the dialog counts it: what is left, F's blocks, less
    // the advance table counted as taken.
    auto counted_free = [&table_counted]() {
        return int64_t{farcoreleft()} + editor_blocks_held(F) - table_counted;
    };

    for (;;) {
        SETMODE(3);  // each pass on a clear screen
        dos::printf("You have %ld bytes left in memory.\n", static_cast<long>(counted_free()));
        fresh.h.version = F.h.version;  // not asked for: it stays
        long a[6] = {};
        // Each answer is checked at its question; what the format or the
        // grid cannot do with the font is said before the next one.
        if (!ask_field("Enter new height:  ", 0, 255, "The height", &a[0]) ||
            !ask_field("Enter new width:  ", 0, 255, "The width", &a[1])) {
            leave();
            return;
        }
        if (a[1] > grid_columns || a[0] > grid_rows) {
            say("The grid paints %ldx%ld cells: a glyph of %ldx%ld cannot be painted whole.",
                        grid_columns, grid_rows, a[1], a[0]);
            say("%s", "The drawing view (F3) shows all of it through a window that Alt+arrows move.");
        }
        if (!ask_field("Enter number of bits/pixel (1 or 8):  ", 0, 255, "The number of bits per pixel", &a[2])) {
            leave();
            return;
        }
        if (a[2] != 1 && a[2] != 8) say("Fonts of %ld bits per pixel are not drawn (only 1 and 8 are).", a[2]);
        for (;;) {
            if (!ask_field("Enter number of characters:  ", 0, 32767, "The number of characters", &a[3])) {
                leave();
                return;
            }
            KVX_Font_Header shape{};
            shape.height = static_cast<uint8_t>(a[0]);
            shape.width = static_cast<uint8_t>(a[1]);
            shape.bits_per_pixel = static_cast<uint8_t>(a[2]);
            shape.character_num = static_cast<int16_t>(a[3]);
            if (kvx_header_storable(shape)) break;
            say("%ld characters need %lld bytes of glyphs; a font file holds at most %ld.", a[3],
                        static_cast<long long>(kvx_glyph_block_bytes(shape)), static_cast<long>(kvx_max_block));
        }
        if (!ask_field("Enter clear pixel (Usually 0):  ", 0, 255, "The clear pixel", &a[4])) {
            leave();
            return;
        }
        editor_hint("spacing: ? at the question says what each option does");
        const bool spacing_given =
            ask_field("Set spacing option: \t    \n 0. Monospaced \t    \n 1. Mono_Script \t    "
                      "\n 2. Script \t    \n 3. Normal_Space \t    \n 4. Font_Defined_Space "
                      "\t    \nChoose:  ",
                      0, 255, "The spacing option", &a[5], true);
        editor_hint(nullptr);
        if (!spacing_given) {
            leave();
            return;
        }
        if (a[5] > Font_Defined_Space) {
            say("Spacing option %ld is none of 0-4: its text is drawn without moving on.", a[5]);
        }
        fresh.h.height = static_cast<uint8_t>(a[0]);
        fresh.h.width = static_cast<uint8_t>(a[1]);
        fresh.h.bits_per_pixel = static_cast<uint8_t>(a[2]);
        fresh.h.character_num = static_cast<int16_t>(a[3]);
        fresh.h.clear_pixel = static_cast<uint8_t>(a[4]);
        fresh.k.kern = static_cast<uint8_t>(a[5]);
        fresh.k.kern_string = nullptr;
        // The table of the pass before goes, this pass's is counted as taken.
        table_counted = kvx_kern_block_bytes(fresh);

        long colours = 0, offset = 0;
        if (!ask_field("Enter number of colors included in palette:  ", 0, 255, "The number of colors", &colours) ||
            !ask_field("Enter offset of color palette from 0:  ", 0, 255, "The offset", &offset)) {
            leave();
            return;
        }
        fresh.palette.color_num = static_cast<uint8_t>(colours);
        fresh.palette.color_offset = static_cast<uint8_t>(offset);

        const int64_t font_size = kvx_glyph_block_bytes(fresh.h);
        const int64_t palette_size = kvx_palette_block_bytes(fresh.palette);
        const int64_t kern_size = kvx_kern_block_bytes(fresh);
        const int64_t total = font_size + palette_size + kern_size;
        // Free memory after this pass's advance table, with F's blocks.
        const int64_t free_bytes = counted_free();
        // FONT copies the new font into the blocks it holds when they have
        // its sizes. Otherwise it needs a second set: taken before it lets
        // go of the old font where there is room, else after, so both
        // copies fit when the memory F and FONT hold together has room for
        // them.
        const bool in_place = font_takes_in_place(fresh);
        const int64_t both_free = int64_t{farcoreleft()} + editor_blocks_held(F) + editor_blocks_held(FONT.font);
        int key = 0;
        if (total > free_bytes) {
            key = refuse_memory(free_bytes, font_size, palette_size, kern_size, total);
        } else if (!in_place && 2 * total > both_free) {
            // The font fits once but not twice, and the editor keeps every
            // font twice: said first, and the figures are those of both.
            dos::printf("\nThe editor keeps every font twice; with the old font's copies given up,"
                        "\n%ld bytes are free for both.",
                        static_cast<long>(both_free));
            key = refuse_memory(both_free, 2 * font_size, 2 * palette_size, 2 * kern_size, 2 * total);
        } else {
            break;
        }
        if (key == 27) {
            leave();
            return;
        }
    }

    // The last answer is accepted: F lets go of the old font (FONT keeps it
    // until it takes the new one) and the new blocks are taken. They fit:
    // the count above treated F's blocks as free.
    DELETE_TEMP_FONT(&F);
    const int64_t font_size = kvx_glyph_block_bytes(fresh.h);
    const int64_t kern_size = kvx_kern_block_bytes(fresh);
    const int64_t palette_size = kvx_palette_block_bytes(fresh.palette);
    fresh.k.kern_string = kern_size > 0 ? static_cast<uint8_t*>(farmalloc(uint32_t(kern_size))) : nullptr;
    if (fresh.k.kern_string != nullptr) std::memset(fresh.k.kern_string, fresh.h.width, size_t(kern_size));
    fresh.character = static_cast<uint8_t*>(farmalloc(uint32_t(font_size)));
    if (fresh.character != nullptr) std::memset(fresh.character, 0, size_t(font_size));
    fresh.palette.color =
        palette_size > 0 ? static_cast<RGB_color_typ*>(farmalloc(uint32_t(palette_size))) : nullptr;
    if (!kvx_record_whole(fresh)) {
        // The machine refused a block the count promised: F takes the old
        // font back from FONT and the dialog ends with it.
        kvx_record_free(&fresh);
        FONT.Retrieve(&F);
        leave();
        return;
    }
    // No room for FONT's second set beside the old one: the old goes first.
    const bool in_place = font_takes_in_place(fresh);
    const int64_t total = font_size + kern_size + palette_size;
    if (!in_place && int64_t{farcoreleft()} < total) FONT.Delete();

    F = fresh;
    editor_text_end();
    C_CHAR = 0;
    for (int i = 0; i < F.palette.color_num; ++i) {
        GET_PALETTE_REGISTER(static_cast<int16_t>((F.palette.color_offset + i) % 256),
                             &F.palette.color[i]);
    }
    FONT.Create(&F);
    editor_set_font_changed(false);
    editor_set_font_file("");
    editor_guides_reset();
}

}  // namespace

void CREATE_NEW_FONT() {
    new_font_dialog();
    ++OFC;  // the readout is drawn again
}
