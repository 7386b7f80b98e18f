// CREATE_NEW_FONT: a blank font of any shape, asked for on the text screen.
// The answers go straight into the working copy's fields; a shape that does
// not fit into free memory, or that the font file could not hold, is
// refused and every question is asked again. The new font's colours are the
// screen colours of its palette range.
#include <cstring>

#include "kvx_record.h"
#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_keyboard.h"
#include "pc_memory.h"

namespace {

// One decimal answer. Text that is no number would stay in the line buffer
// and answer every later question too, so that line is taken away and the
// same question asked again.
long ask_number(const char* prompt) {
    for (;;) {
        dos::printf("%s", prompt);
        long value = 0;
        if (dos::read_int(&value) == 1) return value;
        char rest[80];
        dos::read_line(rest, sizeof rest);
    }
}

// Bytes to kilobytes for the refusal text: needs round up, what is left
// rounds down, so the figures never make the font look as if it fitted.
long kb_up(int64_t bytes) { return static_cast<long>((bytes + 1023) / 1024); }
long kb_down(int64_t bytes) { return static_cast<long>(bytes / 1024); }

void refuse_memory(int64_t free_bytes, int64_t font_size, int64_t palette_size,
                   int64_t kern_size, int64_t total) {
    int64_t excess = total > free_bytes ? total - free_bytes : 0;
    dos::printf(
        "\nI'm sorry, but you do not have enough memory to create a font\t      \nthis "
        "size:\t      \nBytes Left:\t %ldkb\t      \nFont size:\t %ldkb\t      \nPalette "
        "size:\t %ldkb\t      \nKern size:\t %ldkb (only if space option 4)\t      \nTotal font "
        "size: %ldkb\t      \nMemory exceeded by: %ldkb",
        kb_down(free_bytes), kb_up(font_size), kb_up(palette_size), kb_up(kern_size),
        kb_up(total), kb_up(excess));
    getch();
}

// A shape outside the font file format: it would save but never load back.
void refuse_shape(const KVX_Font_Header& h) {
    if (h.character_num < 0) {
        dos::printf("\nThe number of characters cannot be negative.\nPress a key...");
    } else {
        dos::printf("\nA font file holds at most %ld bytes of glyphs; this font needs %ld.\n"
                    "Press a key...",
                    static_cast<long>(kvx_max_block), static_cast<long>(kvx_glyph_block_bytes(h)));
    }
    getch();
}

}  // namespace

void CREATE_NEW_FONT() {
    editor_text_begin();
    DELETE_TEMP_FONT(&F);

    for (;;) {
        SETMODE(3);  // each pass on a clear screen
        dos::printf("You have %ld bytes left in memory.\n", static_cast<long>(farcoreleft()));
        F.h.height = static_cast<uint8_t>(ask_number("Enter new height:  "));
        F.h.width = static_cast<uint8_t>(ask_number("Enter new width:  "));
        F.h.bits_per_pixel =
            static_cast<uint8_t>(ask_number("Enter number of bits/pixel (1 or 8):  "));
        F.h.character_num = static_cast<int16_t>(ask_number("Enter number of characters:  "));
        F.h.clear_pixel = static_cast<uint8_t>(ask_number("Enter clear pixel (Usually 0):  "));
        F.k.kern = static_cast<uint8_t>(
            ask_number("Set spacing option: \t    \n 0. Monospaced \t    \n 1. Mono_Script \t    "
                       "\n 2. Script \t    \n 3. Normal_Space \t    \n 4. Font_Defined_Space "
                       "\t    \nChoose:  "));

        farfree(F.k.kern_string);
        F.k.kern_string = nullptr;
        if (F.k.kern == Font_Defined_Space && F.h.character_num > 0) {
            F.k.kern_string = static_cast<uint8_t*>(farmalloc(uint32_t(F.h.character_num)));
            if (F.k.kern_string != nullptr) {
                std::memset(F.k.kern_string, F.h.width, size_t(F.h.character_num));
            }
        }

        F.palette.color_num =
            static_cast<uint8_t>(ask_number("Enter number of colors included in palette:  "));
        F.palette.color_offset =
            static_cast<uint8_t>(ask_number("Enter offset of color palette from 0:  "));

        if (!kvx_header_storable(F.h)) {
            refuse_shape(F.h);
            continue;
        }
        const int64_t font_size = kvx_glyph_block_bytes(F.h);
        const int64_t palette_size = kvx_palette_block_bytes(F.palette);
        const int64_t kern_size = kvx_kern_block_bytes(F);
        const int64_t total = font_size + palette_size + kern_size;
        const int64_t free_bytes = farcoreleft();
        if (total > free_bytes) {
            refuse_memory(free_bytes, font_size, palette_size, kern_size, total);
            continue;
        }

        // The check passed, so these fit; should one fail all the same, the
        // shape is refused like one that does not fit. So is one whose
        // second copy, the one FONT takes of F at the end, would find no
        // room: FONT would keep the old font, and a save would write that
        // one instead of the font on the screen.
        auto* glyphs = static_cast<uint8_t*>(farmalloc(uint32_t(font_size)));
        RGB_color_typ* colors = nullptr;
        if (palette_size > 0) colors = static_cast<RGB_color_typ*>(farmalloc(uint32_t(palette_size)));
        const bool taken = glyphs != nullptr && (palette_size == 0 || colors != nullptr);
        if (!taken || farcoreleft() < total) {
            farfree(glyphs);
            farfree(colors);
            if (taken) {
                // The editor holds the font twice: the total it needs.
                refuse_memory(free_bytes, font_size, palette_size, kern_size, 2 * total);
            } else {
                refuse_memory(farcoreleft(), font_size, palette_size, kern_size, total);
            }
            continue;
        }
        std::memset(glyphs, 0, size_t(font_size));
        F.character = glyphs;
        F.palette.color = colors;
        break;
    }

    editor_text_end();
    C_CHAR = 0;
    for (int i = 0; i < F.palette.color_num; ++i) {
        GET_PALETTE_REGISTER(static_cast<int16_t>((F.palette.color_offset + i) % 256),
                             &F.palette.color[i]);
    }
    FONT.Create(&F);
}
