// CREATE_NEW_FONT: a blank font of any shape, asked for on the text screen.
// The old font stays in F and FONT until the last answer is taken, so Esc
// at any question leaves everything as it was; a shape that does not fit
// into memory, or that the font file could not hold, is refused and every
// question is asked again. The new font's colours are the screen colours of
// its palette range.
#include <cstring>

#include "kvx_record.h"
#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_keyboard.h"
#include "pc_memory.h"

namespace {

// One decimal answer; false when the question was left with Esc. Text that
// is no number would stay in the line buffer and answer every later
// question too, so that line is taken away and the same question asked again.
bool ask_number(const char* prompt, long* value) {
    for (;;) {
        dos::printf("%s", prompt);
        const int got = editor_read_number(value);
        if (got != 0) return got == 1;
        char rest[80];
        dos::read_line(rest, sizeof rest);
    }
}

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

// A shape outside the font file format: it would save but never load back.
int refuse_shape(const KVX_Font_Header& h) {
    if (h.character_num < 0) {
        dos::printf("\nThe number of characters cannot be negative.\nPress a key...");
    } else {
        dos::printf("\nA font file holds at most %ld bytes of glyphs; this font needs %ld.\n"
                    "Press a key...",
                    static_cast<long>(kvx_max_block), static_cast<long>(kvx_glyph_block_bytes(h)));
    }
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
        if (!ask_number("Enter new height:  ", &a[0]) || !ask_number("Enter new width:  ", &a[1]) ||
            !ask_number("Enter number of bits/pixel (1 or 8):  ", &a[2]) ||
            !ask_number("Enter number of characters:  ", &a[3]) ||
            !ask_number("Enter clear pixel (Usually 0):  ", &a[4]) ||
            !ask_number("Set spacing option: \t    \n 0. Monospaced \t    \n 1. Mono_Script \t    "
                        "\n 2. Script \t    \n 3. Normal_Space \t    \n 4. Font_Defined_Space "
                        "\t    \nChoose:  ",
                        &a[5])) {
            leave();
            return;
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
        if (!ask_number("Enter number of colors included in palette:  ", &colours) ||
            !ask_number("Enter offset of color palette from 0:  ", &offset)) {
            leave();
            return;
        }
        fresh.palette.color_num = static_cast<uint8_t>(colours);
        fresh.palette.color_offset = static_cast<uint8_t>(offset);

        if (!kvx_header_storable(fresh.h)) {
            if (refuse_shape(fresh.h) == 27) {
                leave();
                return;
            }
            continue;
        }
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
}

}  // namespace

void CREATE_NEW_FONT() {
    new_font_dialog();
    ++OFC;  // the readout is drawn again
}
