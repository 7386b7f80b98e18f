// The character being edited: the next and previous one, wrapping at both
// ends, and goto character (G), which asks for a number on the text screen.
#include "KVXMAKER.h"
#include "pc_console.h"

int16_t editor_next_character(int16_t c) {
    const int32_t n = F.h.character_num;
    return static_cast<int16_t>(c >= n - 1 ? 0 : c + 1);
}

int16_t editor_previous_character(int16_t c) {
    const int32_t n = F.h.character_num;
    return static_cast<int16_t>(n <= 0 ? 0 : c <= 0 ? n - 1 : c - 1);
}

void editor_goto_character() {
    editor_text_begin();
    dos::printf("Enter character number:  ");
    long k = 0;
    const int got = editor_read_number(&k);
    if (got >= 0) {
        editor_drop_rest_of_line();
        // No number, or one outside the font, selects the first character.
        C_CHAR = got == 1 && k >= 0 && k < F.h.character_num ? static_cast<int16_t>(k) : 0;
    }
    editor_text_end();
}
