/*
 * Extracts the characters listed for each glyph of a console font. conv_psf_table works out from
 * the header where the table starts, and conv_psf_table_at walks it glyph by glyph with a position
 * that only moves forward. PSF1 and PSF2 share that walk and differ in how one value is read. On
 * damage the call fails, and the output may then hold the glyphs read so far.
 */
#include "conv_psf_table.h"

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

}  // namespace

bool conv_psf_magic(const std::vector<uint8_t>& b) {
    // The sizes asked for cover the header fields that conv_psf_table goes on to read without
    // checks of its own.
    return (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) ||
           (b.size() >= 32 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86);
}

bool conv_psf_table_at(const std::vector<uint8_t>& b, size_t at, bool psf1, uint64_t count,
                       std::vector<std::vector<uint32_t>>* chars, std::string* error) {
    chars->assign(size_t(count), {});
    for (uint64_t glyph = 0; glyph < count; ++glyph) {
        // Once set, it stays so until the glyph's end mark: later characters are still decoded, to
        // find that mark, but not kept.
        bool sequence = false;
        for (;;) {
            if (at >= b.size() || (psf1 && at + 1 >= b.size())) return fail(error, "PSF Unicode table cut short");
            uint32_t ch;
            if (psf1) {
                ch = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
                at += 2;
                if (ch == 0xFFFF) break;
                if (ch == 0xFFFE) {
                    sequence = true;
                    continue;
                }
            } else {
                const uint8_t lead = b[at++];
                if (lead == 0xFF) break;
                if (lead == 0xFE) {
                    sequence = true;
                    continue;
                }
                // -1 is for a continuation byte (80h-BFh), which cannot begin a character.
                int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
                if (more < 0) return fail(error, "PSF Unicode table holds a damaged UTF-8 character");
                // The mask keeps the lead byte's own bits: E2h 94h 80h gives 2, then 94h, then
                // 2500h.
                ch = more == 0 ? lead : lead & (0x3F >> more);
                for (; more > 0; --more) {
                    if (at >= b.size() || (b[at] & 0xC0) != 0x80) {
                        return fail(error, "PSF Unicode table holds a damaged UTF-8 character");
                    }
                    ch = ch << 6 | (b[at++] & 0x3F);
                }
            }
            if (!sequence) (*chars)[size_t(glyph)].push_back(ch);
        }
    }
    return true;
}

bool conv_psf_table(const std::vector<uint8_t>& b, std::vector<std::vector<uint32_t>>* chars, std::string* error) {
    if (!conv_psf_magic(b)) return fail(error, "not a PSF file (no PSF1 or PSF2 magic number)");
    const bool psf1 = b[0] == 0x36;
    const uint64_t count = psf1 ? ((b[2] & 1) ? 512 : 256) : le32(b, 16);
    const uint64_t start = psf1 ? 4 : le32(b, 8), charsize = psf1 ? b[3] : le32(b, 20);
    const bool table = psf1 ? (b[2] & 2) != 0 : (le32(b, 12) & 1) != 0;
    if (!table) return fail(error, "the PSF font has no Unicode table");
    // Summed in 64 bits, so header values cannot wrap past the check. A table that would start
    // right at the file's end passes here and fails in the walk, at its first glyph.
    if (count > 32767 || charsize > 65536 || start + count * charsize > b.size()) {
        return fail(error, "PSF file shorter than its glyphs");
    }
    return conv_psf_table_at(b, size_t(start + count * charsize), psf1, count, chars, error);
}
