#include "psf_format.h"

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void put32(std::vector<uint8_t>* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

}  // namespace

bool PSF_READ(const std::vector<uint8_t>& b, conv_options*, conv_font* out, std::string* error) {
    uint64_t count, charsize, height, width, start;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        count = (b[2] & 1) ? 512 : 256;
        charsize = height = b[3];
        width = 8;
        start = 4;
    } else if (b.size() >= 32 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86) {
        if (le32(b, 4) != 0) return fail(error, "PSF2 version " + std::to_string(le32(b, 4)) + " is not known");
        start = le32(b, 8);
        count = le32(b, 16);
        charsize = le32(b, 20);
        height = le32(b, 24);
        width = le32(b, 28);
        if (start < 32) return fail(error, "PSF2 header size below 32");
        if (charsize != height * ((width + 7) / 8)) return fail(error, "PSF2 glyph size does not match its width and height");
    } else {
        return fail(error, "not a PSF file (no PSF1 or PSF2 magic number)");
    }
    if (width < 1 || height < 1 || width > 255 || height > 255) {
        return fail(error, "PSF glyphs of " + std::to_string(width) + "x" + std::to_string(height) +
                               " (a .kvx font holds 1-255 a side)");
    }
    if (count > 32767) return fail(error, "PSF font of " + std::to_string(count) + " glyphs (a .kvx font holds at most 32767)");
    if (start + count * charsize > b.size()) return fail(error, "PSF file shorter than its glyphs");
    if (!CONV_PIXELS_FIT(int64_t(width), int64_t(height), int64_t(count), error)) return false;
    conv_font f;
    f.reset(int(width), int(height), 1, int(count));
    f.spacing = Mono_Script;
    const uint64_t row_bytes = (width + 7) / 8;
    for (uint64_t c = 0; c < count; ++c) {
        for (uint64_t row = 0; row < height; ++row) {
            const size_t at = size_t(start + c * charsize + row * row_bytes);
            for (uint64_t col = 0; col < width; ++col) {
                if ((b[at + col / 8] >> (7 - col % 8)) & 1) f.pixels[f.index(int(c), int(col), int(row))] = 1;
            }
        }
    }
    *out = std::move(f);
    return true;
}

bool PSF_WRITE(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error) {
    if (font.bits_per_pixel != 1) return fail(error, "PSF holds 1-bit fonts only (write 8-bit fonts as .kvx or PNG)");
    if (font.width < 1 || font.height < 1) return fail(error, "PSF cannot take glyphs " + std::to_string(font.width) + " wide and " + std::to_string(font.height) + " high");
    if (font.count < 1) return fail(error, "PSF cannot hold a font of no glyphs");
    if (font.spacing != Mono_Script) {
        options->notes.push_back(std::string("PSF has a fixed cell: the advances of spacing option ") +
                                 std::to_string(font.spacing) + " (" + CONV_SPACING_NAME(font.spacing) +
                                 ") are not kept, the console steps by the width");
    }
    const uint32_t row_bytes = uint32_t(font.width + 7) / 8;
    std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
    put32(&b, 0);
    put32(&b, 32);
    put32(&b, 0);
    put32(&b, uint32_t(font.count));
    put32(&b, row_bytes * uint32_t(font.height));
    put32(&b, uint32_t(font.height));
    put32(&b, uint32_t(font.width));
    for (int c = 0; c < font.count; ++c) {
        for (int row = 0; row < font.height; ++row) {
            for (uint32_t byte = 0; byte < row_bytes; ++byte) {
                uint8_t v = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int col = int(byte) * 8 + bit;
                    if (col < font.width && font.ink(c, col, row)) v |= uint8_t(0x80 >> bit);
                }
                b.push_back(v);
            }
        }
    }
    *out = std::move(b);
    return true;
}
