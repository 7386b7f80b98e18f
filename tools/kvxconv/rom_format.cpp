/*
 * Reads a headerless dump of 256 glyphs into a font 8 pixels wide, taking the height from the byte
 * count alone and handing the font over once it is complete.
 */
#include "rom_format.h"

bool conv_rom_read(const std::vector<uint8_t>& bytes, conv_options*, conv_font* out, std::string* error) {
    if (bytes.empty() || bytes.size() % 256 != 0 || bytes.size() / 256 > 255) {
        *error = "a ROM dump is 256 x height bytes (height 1-255), not " + std::to_string(bytes.size());
        return false;
    }
    const int height = int(bytes.size() / 256);
    conv_font f;
    f.reset(8, height, 1, 256);
    f.spacing = Mono_Script;
    for (int c = 0; c < 256; ++c) {
        for (int row = 0; row < height; ++row) {
            // Worked example: 2048 bytes give 8 rows, so row 3 of code 65 is byte 65 * 8 + 3 =
            // 523. A value of 18h there shifts out ink at columns 3 and 4.
            const uint8_t v = bytes[size_t(c) * size_t(height) + size_t(row)];
            for (int col = 0; col < 8; ++col) f.pixels[f.index(c, col, row)] = (v >> (7 - col)) & 1;
        }
    }
    *out = std::move(f);
    return true;
}

const conv_format conv_rom_format = {
    .name = "rom",
    .endings = "rom bin fnt f#",
    .help = "  rom   .rom .fnt .f08 ... a raw 8-wide character ROM dump (read)\n",
    .read = conv_read_bytes<conv_rom_read>,
    .refusal = "raw ROM dumps are read only",
};
