// The default font (D): the built-in 8x8 font at the depth and spacing
// option asked for on the text screen; Esc at either question leaves the
// font as it was. And the end of an input line a number read left behind.
#include <cstring>

#include "KVXMAKER.h"
#include "kvx_record.h"
#include "pc_console.h"
#include "pc_memory.h"

void editor_drop_rest_of_line() {
    // A prompt left with Esc left nothing behind: there is no line to drop
    // (reading one would wait for the keyboard).
    if (pc_console_line_escaped()) return;
    char line[32];
    dos::read_line(line, sizeof line);
}

void editor_default_font() {
    editor_text_begin();
    long answer = 0;
    // No number keeps what the working copy has.
    uint8_t depth = F.h.bits_per_pixel;
    // The prompt stands as it always has; the status says its choices.
    editor_hint("default font: 1 or 8 bits per pixel, then the spacing option 0-4");
    dos::printf("Enter bits per pixel:  ");
    int got = editor_read_number(&answer);
    if (got < 0) {
        editor_hint(nullptr);
        editor_text_end();
        return;
    }
    if (got == 1) {
        depth = static_cast<uint8_t>(answer);
    } else {
        // Text that is no number would stand there for the next question
        // too: take that line away, so the spacing option gets its own answer.
        editor_drop_rest_of_line();
    }
    uint8_t option = F.k.kern;
    dos::printf(
        "Set spacing option: \t\t\t\n 0. Monospaced \t\t\t\n 1. Mono_Script \t\t\t\n 2. Script "
        "\t\t\t\n 3. Normal_Space \t\t\t\n 4. Font_Defined_Space \t\t\t\nChoose:  ");
    got = editor_read_number(&answer);
    if (got < 0) {
        editor_hint(nullptr);
        editor_text_end();
        return;
    }
    if (got == 1) option = static_cast<uint8_t>(answer);
    editor_hint(nullptr);
    editor_text_end();
    editor_drop_rest_of_line();  // the end of the line the number left behind

    // FONT takes the built-in font (Load keeps the old one when there is no
    // room for it), the new working copy is made whole beside F, and F lets
    // go of its blocks last. With memory short at any step F stays as it
    // was, FONT goes back to F's font (the memory for that is what FONT's
    // old blocks gave back), and nothing is left held.
    const char* const no_room = "Error: Not enough memory for the built-in font. Press a key...";
    if (!FONT.Load(nullptr, depth, static_cast<uint16_t>(BACKCOLOR * 256 + FORECOLOR))) {
        editor_show_error(no_room, editor_wait::any_key);
        return;
    }
    KVX_Font built{};
    FONT.Retrieve(&built);
    if (built.character != nullptr) {
        built.k.kern = option;
        if (option == Font_Defined_Space && built.h.character_num > 0) {
            const uint32_t n = static_cast<uint32_t>(built.h.character_num);
            built.k.kern_string = static_cast<uint8_t*>(farmalloc(n));
            if (built.k.kern_string != nullptr) {
                std::memset(built.k.kern_string, built.h.width, n);
            } else {
                // No room for the advance table: the built-in font's own
                // option, which advances every glyph by its width as the
                // table would.
                built.k.kern = Mono_Script;
            }
        }
        FONT.Create(&built);
    }
    if (built.character == nullptr || !kvx_record_equal(FONT.font, built)) {
        kvx_record_free(&built);
        FONT.Create(&F);
        editor_show_error(no_room, editor_wait::any_key);
        return;
    }
    DELETE_TEMP_FONT(&F);
    F = built;
    C_CHAR = 0;
    editor_set_font_changed(false);
    editor_set_font_file("");
    editor_guides_reset();
}
