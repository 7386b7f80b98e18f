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

void new_font_dialog() {
    editor_text_begin();
    // The answers of a pass; the advance table is the pass's own until the
    // font is taken.
    KVX_Font fresh{};
    auto leave = [&fresh]() {
        farfree(fresh.k.kern_string);
        editor_text_end();
    };

    for (;;) {
        SETMODE(3);  // each pass on a clear screen
        // What the new font may use: the memory left and the blocks of F,
        // which it replaces.
        dos::printf("You have %ld bytes left in memory.\n",
                    static_cast<long>(farcoreleft() + editor_blocks_held(F)));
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

        farfree(fresh.k.kern_string);
        fresh.k.kern_string = nullptr;
        if (fresh.k.kern == Font_Defined_Space && fresh.h.character_num > 0) {
            fresh.k.kern_string = static_cast<uint8_t*>(farmalloc(uint32_t(fresh.h.character_num)));
            if (fresh.k.kern_string != nullptr) {
                std::memset(fresh.k.kern_string, fresh.h.width, size_t(fresh.h.character_num));
            }
        }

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
        // Free memory after this pass's advance table, with F's blocks,
        // which go before the new ones are taken.
        const int64_t free_bytes = farcoreleft() + editor_blocks_held(F);
        // FONT copies the new font into the blocks it holds when they have
        // its sizes; otherwise it takes a second set before it lets go of
        // the old one, and the font is held twice.
        const bool in_place = kvx_record_whole(FONT.font) &&
                              kvx_glyph_block_bytes(FONT.font.h) == font_size &&
                              kvx_kern_block_bytes(FONT.font) == kern_size &&
                              kvx_palette_block_bytes(FONT.font.palette) == palette_size;
        const int copies = in_place ? 1 : 2;
        int key = 0;
        bool refused = true;
        if (kern_size > 0 && fresh.k.kern_string == nullptr) {
            key = refuse_memory(farcoreleft() + editor_blocks_held(F), font_size, palette_size,
                                kern_size, total);
        } else if (total > free_bytes) {
            key = refuse_memory(free_bytes, font_size, palette_size, kern_size, total);
        } else if (copies * total > free_bytes) {
            key = refuse_memory(free_bytes, copies * font_size, copies * palette_size,
                                copies * kern_size, copies * total);
        } else {
            // The check passed: F lets go of the old font (FONT keeps it)
            // and the new blocks are taken. Should one fail all the same, F
            // takes the old font back from FONT and the shape is refused.
            DELETE_TEMP_FONT(&F);
            auto* glyphs = static_cast<uint8_t*>(farmalloc(uint32_t(font_size)));
            RGB_color_typ* colors = nullptr;
            if (palette_size > 0) colors = static_cast<RGB_color_typ*>(farmalloc(uint32_t(palette_size)));
            const bool taken = glyphs != nullptr && (palette_size == 0 || colors != nullptr);
            if (taken && (in_place || farcoreleft() >= total)) {
                std::memset(glyphs, 0, size_t(font_size));
                fresh.character = glyphs;
                fresh.palette.color = colors;
                refused = false;
            } else {
                farfree(glyphs);
                farfree(colors);
                FONT.Retrieve(&F);
                key = refuse_memory(farcoreleft() + editor_blocks_held(F), copies * font_size,
                                    copies * palette_size, copies * kern_size, copies * total);
            }
        }
        if (!refused) break;
        if (key == 27) {
            leave();
            return;
        }
    }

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
