/*
 * Renders a font through FreeType at one pixel size into a bitmap font of 256 codes. The kept
 * codes are first rendered and trimmed to their ink, then control glyphs that would enlarge the
 * cell are dropped, the cell is measured, and the bitmaps are copied into it. That order is needed
 * because the cell's width and baseline depend on all the glyphs that remain. Until the copy,
 * positions are relative to the pen and the baseline, with rows counted upwards. The font is
 * handed over as the last step, so a failure leaves the caller's font as it was.
 */
#include "scalable_format.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <algorithm>

#include "conv_codepage.h"
#include "conv_ft_library.h"
#include "conv_fit.h"
#include "kvx_record.h"
#include "pc_dac.h"

namespace {

// Gives false back so that a refusal is a single return statement in the reader.
bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// The most pixels a side of a glyph FreeType renders whole.
constexpr long render_whole_max = 1024;

}  // namespace

bool conv_scalable_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error) {
    const bool deep = options->depth == 8;
    const int levels = options->levels > 0 ? options->levels : 8;
    const int first = options->ramp_first >= 0 ? options->ramp_first : 16;
    const int clear = options->clear_pixel >= 0 ? options->clear_pixel : 0;
    // The ramp takes entries first to first + levels - 1: 16 to 23 by default, while 8 levels from
    // 250 would end at 257 and are refused. A clear pixel inside the ramp would make one ink level
    // look like background.
    if (deep) {
        if (first + levels - 1 > 255) return fail(error, "a ramp of " + std::to_string(levels) + " entries from " + std::to_string(first) + " runs past 255");
        if (clear >= first && clear < first + levels) return fail(error, "the clear pixel " + std::to_string(clear) + " lies inside the ramp");
    }

    conv_codepage page;
    if (!conv_codepage_for(*options, "", &page, error)) return false;
    // Glyphs are looked up by character, so a page without characters leaves nothing to look up.
    // This is refused before FreeType is started.
    if (page.none) return fail(error, "a scalable font's glyphs are found by character: give a code page other than none");
    // The codes --range and --glyphs keep, so the cell is measured on them.
    auto kept = [&](int c) { return conv_moved_code(*options, c) >= 0; };

    conv_ft ft;
    if (!conv_ft_start(&ft)) return fail(error, "FreeType cannot start");
    // FreeType reads from this memory for as long as the face is open and takes no copy, so bytes
    // must stay unchanged until the reader is done.
    if (FT_New_Memory_Face(ft.library, bytes.data(), FT_Long(bytes.size()), 0, &ft.face) != 0) {
        return fail(error, "not a font FreeType reads");
    }
    // Tested before the general refusal below, so that a font made of bitmap strikes gets the
    // message naming the reader that takes it.
    if (!FT_IS_SCALABLE(ft.face) && ft.face->num_fixed_sizes > 0) {
        return fail(error, "not a scalable font but bitmap strikes: read it with --from otb");
    }
    if (!FT_IS_SCALABLE(ft.face)) return fail(error, "not a scalable font (bitmap fonts have readers of their own)");
    if (options->size < 1) return fail(error, "a scalable font is read at a pixel size: give --size PX");
    // A width of 0 tells FreeType to use the height for both directions.
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(options->size)) != 0) {
        return fail(error, "FreeType cannot size the font at " + std::to_string(options->size) + " pixels");
    }
    const FT_Size_Metrics& m = ft.face->size->metrics;
    // The metrics are in 64ths of a pixel and both are rounded away from the baseline. An ascender
    // of 750 gives (750 + 63) >> 6 = 12 rows, and a descender of -200 gives (63 + 200) >> 6 = 4.
    // The descender is negative below the baseline, the descent here positive.
    const long ascent = (long(m.ascender) + 63) >> 6, descent = (63 - long(m.descender)) >> 6;
    if (ascent < 0 || descent < 0 || ascent + descent > 255) {
        return fail(error, "at " + std::to_string(options->size) + " pixels the font's lines are " +
                               std::to_string(ascent + descent) + " rows (a .kvx font holds 255)");
    }
    // The hinting chosen at load and the rendering mode go together: outlines hinted for one bit
    // are rendered at one bit, those hinted normally in grey.
    const FT_Int32 load = deep ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO;
    const FT_Render_Mode mode = deep ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;

    // Each code's bitmap, kept until the cell's width is known.
    struct rendered {
        bool present = false;
        // left runs from the pen to the first ink column and may be negative; top runs from the
        // baseline up to the upper edge of the ink, so the lower edge is top - rows.
        int advance = 0, left = 0, top = 0, width = 0, rows = 0;
        std::vector<uint8_t> levels;  // rows * width: 0/1, or grey 0-255
    };
    std::vector<rendered> glyphs(256);
    int missing = 0, widest = 0;
    std::vector<int> clipped;  // codes whose ink --clip cut
    for (int c = 0; c < 256; ++c) {
        if (!kept(c)) continue;
        const int32_t u = page.char_of(c);
        // Index 0 is the font's own missing-glyph shape. A code without a character is given the
        // same index, so both are counted as missing and stay blank.
        const FT_UInt index = u < 0 ? 0 : FT_Get_Char_Index(ft.face, FT_ULong(u));
        if (index == 0) {
            ++missing;
            continue;
        }
        if (FT_Load_Glyph(ft.face, index, load) != 0) {
            return fail(error, "FreeType cannot render the glyph of code " + std::to_string(c));
        }
        const FT_GlyphSlot slot = ft.face->glyph;
        // An outline far larger than a cell (a few bytes of a font can claim
        // thousands of pixels a side) is rendered only where it can fall
        // into the cell; any other glyph as FreeType renders it.
        FT_Bitmap window;
        // Starts as an empty bitmap of no rows and no columns, which is what remains when the
        // outline does not touch the cell's area. window_pixels owns the buffer it later points
        // to, so both must live until the conversion below.
        FT_Bitmap_Init(&window);
        std::vector<uint8_t> window_pixels;
        const FT_Bitmap* bitmap = &slot->bitmap;
        long bitmap_left = 0, bitmap_top = 0;
        FT_BBox box{};
        // The control box encloses the outline's control points, so it can be larger than the ink
        // but not smaller. It is cheap to get and is needed before anything is allocated for the
        // rendering.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Get_CBox(&slot->outline, &box);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE &&
            ((box.xMax - box.xMin) / 64 > render_whole_max || (box.yMax - box.yMin) / 64 > render_whole_max)) {
            // The window is the part of the box within columns 0 to 255 and the size's rows,
            // rounded outwards to whole pixels. The cell's width is still unknown here, so 255,
            // the widest a cell can be, stands in for it.
            const long left = std::max(0L, long(box.xMin >> 6)), right = std::min(255L, long((box.xMax + 63) >> 6));
            const long bottom = std::max(-descent, long(box.yMin >> 6)), top = std::min(ascent, long((box.yMax + 63) >> 6));
            if (right > left && top > bottom) {
                window.width = unsigned(right - left);
                window.rows = unsigned(top - bottom);
                // Bytes a row: one a pixel in grey, eight pixels a byte at one bit, so 10 columns
                // take 2 bytes.
                window.pitch = deep ? int(window.width) : int((window.width + 7) / 8);
                window.pixel_mode = deep ? FT_PIXEL_MODE_GRAY : FT_PIXEL_MODE_MONO;
                window.num_grays = deep ? 256 : 2;
                window_pixels.assign(size_t(window.pitch) * window.rows, 0);
                window.buffer = window_pixels.data();
                // FreeType draws the outline with the bitmap's lower left corner at the origin, so
                // the window's corner is moved there first. Outline units are 64ths of a pixel,
                // hence the factor.
                FT_Outline_Translate(&slot->outline, -left * 64, -bottom * 64);
                if (FT_Outline_Get_Bitmap(ft.library, &slot->outline, &window) != 0) {
                    return fail(error, "FreeType cannot render the glyph of code " + std::to_string(c));
                }
            }
            // The pointer also serves as a mark: comparing it with the window's address tells the
            // steps below that this glyph was not rendered whole.
            bitmap = &window;
            bitmap_left = left;
            bitmap_top = top;
        } else {
            // A slot that already holds one of the font's own bitmaps is left as it is by this
            // call.
            if (FT_Render_Glyph(slot, mode) != 0) return fail(error, "FreeType cannot render the glyph of code " + std::to_string(c));
            bitmap_left = slot->bitmap_left;
            bitmap_top = slot->bitmap_top;
        }
        // Rounded to the nearest pixel: 600 / 64 is 9.375 and gives 632 / 64 = 9. Division
        // truncates towards zero, so -40 would also come out as 0; the test on the unrounded
        // advance is what refuses it.
        const long advance = (long(slot->advance.x) + 32) / 64;
        if (slot->advance.x < -32 || advance > 255) {
            return fail(error, "code " + std::to_string(c) + " advances " + std::to_string(advance) +
                                   " pixels (a .kvx font holds 0-255)");
        }
        // Whatever the glyph's bitmap holds (the renderer's 1 or 8 bits, or
        // an embedded bitmap of the font's own at 1, 2, 4 or 8 bits, or in
        // colour), as one byte a pixel, 0 to num_grays - 1.
        conv_ft_bitmap b(ft.library);
        if (FT_Bitmap_Convert(ft.library, bitmap, &b.bitmap, 1) != 0) {
            return fail(error, "FreeType cannot render the glyph of code " + std::to_string(c));
        }
        // The highest value a converted pixel can have: 1 for one bit, 15 for four bits. The floor
        // of 1 keeps the scaling below from dividing by zero.
        const int top_level = std::max(1, int(b.bitmap.num_grays) - 1);
        rendered& g = glyphs[size_t(c)];
        g.present = true;
        g.advance = int(advance);
        // The pixel a bitmap's grey becomes: 0/1, or 0-255 (0 the clear pixel's level).
        auto value = [&](long x, long y) {
            // Scales to 0-255 whatever the source depth, so a value of 7 out of 15 becomes 7 * 255
            // / 15 = 119.
            const int grey = std::min(255, b.bitmap.buffer[y * long(b.bitmap.pitch) + x] * 255 / top_level);
            // A grey that would round to level 0 is made 0 here, so it does not count as ink and
            // cannot enlarge the cell. With 8 levels 15 gives (120 + 127) / 255 = 0 and is
            // dropped, while 16 gives 255 / 255 = 1 and is kept.
            return deep ? uint8_t((grey * levels + 127) / 255 == 0 ? 0 : grey) : uint8_t(grey >= 128);
        };
        // The glyph's ink, whole (within the cell's rows and columns when
        // the cell is kept, --clip): the columns and rows that have some.
        long x0 = long(b.bitmap.width), x1 = 0, y0 = long(b.bitmap.rows), y1 = 0;
        for (long y = 0; y < long(b.bitmap.rows); ++y) {
            for (long x = 0; x < long(b.bitmap.width); ++x) {
                if (value(x, y) == 0) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
        }
        if (options->clip && x1 > x0) {
            // The part of the bitmap that can lie in the cell, in the bitmap's own coordinates. A
            // bitmap starting 2 columns left of the pen loses its columns 0 and 1; one reaching 14
            // rows up under an ascent of 12 loses its first 2 rows. On the right the limit is 255
            // for now, and the copy into the cell cuts the rest.
            const long cx0 = std::max(0L, -bitmap_left), cx1 = std::min(long(b.bitmap.width), 255L - bitmap_left);
            const long cy0 = std::max(0L, bitmap_top - ascent), cy1 = std::min(long(b.bitmap.rows), bitmap_top + descent);
            // A glyph drawn through the window is listed too, since the rest of its outline was
            // never rendered and could not be compared.
            if (x0 < cx0 || x1 > cx1 || y0 < cy0 || y1 > cy1 || bitmap == &window) clipped.push_back(c);
            x0 = std::max(x0, cx0), x1 = std::min(x1, cx1), y0 = std::max(y0, cy0), y1 = std::min(y1, cy1);
        } else if (bitmap == &window) {
            return fail(error, "the glyph of code " + std::to_string(c) + " is larger than " + std::to_string(render_whole_max) +
                                   " pixels a side at this size: give --clip to keep the cell and cut it");
        }
        // A space, or a glyph whose ink was cut away altogether, becomes an empty bitmap but stays
        // present with its advance.
        if (x1 <= x0 || y1 <= y0) x0 = x1 = y0 = y1 = 0;
        if (x1 - x0 > 255 || y1 - y0 > 255) {
            return fail(error, "the glyph of code " + std::to_string(c) + " is " + std::to_string(x1 - x0) + "x" +
                                   std::to_string(y1 - y0) + " pixels at this size (a .kvx cell holds 255 a side): give --clip to keep the cell and cut it");
        }
        // Moves the position from the bitmap's corner to the ink's corner: a bitmap at left 1 and
        // top 12 whose ink begins at column 2, row 3 gives left 3 and top 9.
        g.left = int(bitmap_left + x0);
        g.top = int(bitmap_top - y0);
        g.width = int(x1 - x0);
        g.rows = int(y1 - y0);
        g.levels.resize(size_t(g.width) * size_t(g.rows));
        for (int y = 0; y < g.rows; ++y) {
            for (int i = 0; i < g.width; ++i) g.levels[size_t(y) * size_t(g.width) + size_t(i)] = value(x0 + i, y0 + y);
        }
        widest = std::max(widest, g.advance);
    }
    // The glyphs of control characters (U+0000 at CP437's code 0) that
    // alone would widen or heighten the cell, as Unifont's boxes do, are
    // left out unless --keep-controls.
    {
        // The box the other glyphs need, starting from the size's own rows and the pen. It must be
        // complete before the second loop compares a control glyph with it.
        long o_left = 0, o_right = 0, o_top = ascent, o_bottom = -descent;
        int o_widest = 0;
        bool any_other = false;
        for (int c = 0; c < 256; ++c) {
            const rendered& g = glyphs[size_t(c)];
            const int32_t u = page.char_of(c);
            if (!g.present || (u >= 0 && conv_control_char(uint32_t(u)))) continue;
            any_other = true;
            o_widest = std::max(o_widest, g.advance);
            // Under --clip ink cannot enlarge the cell, so the advance alone counts.
            if (g.width == 0 || options->clip) continue;
            o_left = std::min(o_left, long(g.left)), o_right = std::max(o_right, long(g.left + g.width));
            o_top = std::max(o_top, long(g.top)), o_bottom = std::min(o_bottom, long(g.top - g.rows));
        }
        o_right = std::max(o_right, long(o_widest));
        std::vector<int> codes;
        std::vector<uint32_t> chars;
        // The box as it would be with the control glyphs left in, used for the sizes in the note.
        long a_left = o_left, a_right = o_right, a_top = o_top, a_bottom = o_bottom;
        // When the kept codes hold nothing but control characters, nothing is dropped, or the font
        // would end up empty.
        for (int c = 0; c < 256 && any_other && !options->keep_controls; ++c) {
            rendered& g = glyphs[size_t(c)];
            const int32_t u = page.char_of(c);
            if (!g.present || u < 0 || !conv_control_char(uint32_t(u))) continue;
            const bool inked = g.width > 0 && !options->clip;
            // A control glyph that fits both the widest advance and the box costs nothing and is
            // kept.
            if (g.advance <= o_widest && (!inked || (g.left >= o_left && g.left + g.width <= o_right && g.top <= o_top &&
                                                     g.top - g.rows >= o_bottom))) {
                continue;
            }
            a_right = std::max(a_right, long(g.advance));
            if (inked) {
                a_left = std::min(a_left, long(g.left)), a_right = std::max(a_right, long(g.left + g.width));
                a_top = std::max(a_top, long(g.top)), a_bottom = std::min(a_bottom, long(g.top - g.rows));
            }
            // Resetting the entry makes the code absent to the steps below, which measure and copy
            // present glyphs.
            g = rendered{};
            codes.push_back(c);
            chars.push_back(uint32_t(u));
        }
        if (!codes.empty()) {
            // The earlier maximum still counted the dropped glyphs, so the widest advance of the
            // remaining ones replaces it.
            widest = o_widest;
            conv_note_wide_controls(codes, chars, std::to_string(a_right - a_left) + "x" + std::to_string(a_top - a_bottom),
                                    std::to_string(o_right - o_left) + "x" + std::to_string(o_top - o_bottom), options);
        }
    }
    // A width of 0 alone does not prove the font empty, because glyphs that are present may all
    // advance by 0.
    if (widest == 0 && std::none_of(glyphs.begin(), glyphs.end(), [](const rendered& g) { return g.present; })) {
        return fail(error, "the font has a glyph for none of the codes kept (" + page.name + ")");
    }

    // The cell: the size's ascender and descender and the widest advance,
    // grown (unless --clip) to hold every glyph's ink; the pen stands
    // `origin` columns into it and the baseline `top` rows below its top.
    long left = 0, right = widest, top = ascent, bottom = -descent;
    std::vector<int> outside;
    for (int c = 0; c < 256 && !options->clip; ++c) {
        const rendered& g = glyphs[size_t(c)];
        if (!g.present || g.width == 0) continue;
        // Compared with the size's own cell and not with the edges grown so far, so the list does
        // not depend on the order of the codes.
        if (g.left < 0 || g.left + g.width > widest || g.top > ascent || g.top - g.rows < -descent) outside.push_back(c);
        left = std::min(left, long(g.left)), right = std::max(right, long(g.left + g.width));
        top = std::max(top, long(g.top)), bottom = std::min(bottom, long(g.top - g.rows));
    }
    const std::string size_cell = std::to_string(widest) + "x" + std::to_string(ascent + descent);
    if (right - left > 255 || top - bottom > 255) {
        return fail(error, "a cell of " + std::to_string(right - left) + "x" + std::to_string(top - bottom) +
                               " holds every glyph's ink at this size (a .kvx font holds 255 a side): give --clip to keep the size's cell of " +
                               size_cell + ", or --range or --glyphs to keep fewer glyphs");
    }
    // A cell grown past what a .kvx block holds where the size's cell
    // would fit: --clip named (else the block's own refusal, which names
    // --glyphs and --range).
    if (!outside.empty()) {
        // How many glyphs the size test assumes: the count from --glyphs if given, else the codes
        // up to the end of --range, else 256.
        const int kept_count = options->glyphs >= 0 ? options->glyphs : options->range_last >= 0 ? options->range_last + 1 : 256;
        // These headers are filled just to ask whether a font of that cell could be stored, and
        // are not written anywhere. The second differs in having the size's cell.
        KVX_Font_Header h{};
        h.width = uint8_t(right - left);
        h.height = uint8_t(top - bottom);
        h.bits_per_pixel = uint8_t(deep ? 8 : 1);
        h.character_num = int16_t(kept_count);
        KVX_Font_Header size_h = h;
        // The header's fields hold one byte, so the values are limited before the cast; a larger
        // one would wrap round to a small cell that seems to fit.
        size_h.width = uint8_t(std::min(widest, 255));
        size_h.height = uint8_t(std::min(ascent + descent, 255L));
        if (!kvx_header_storable(h) && kvx_header_storable(size_h)) {
            return fail(error, std::to_string(kept_count) + " glyphs in a cell of " + std::to_string(right - left) + "x" +
                                   std::to_string(top - bottom) + " (grown from the size's " + size_cell +
                                   " to hold every glyph's ink) need a glyph block of " +
                                   std::to_string(kvx_glyph_block_bytes(h)) +
                                   " bytes (a .kvx font holds 32767): give --clip to keep the size's cell, or --glyphs or --range to keep fewer");
        }
    }
    // The pen's column within the cell: with left at -1 the pen stands at column 1, and ink at
    // left -1 lands in column 0.
    const long origin = -left;
    conv_font f;
    f.clear_pixel = deep ? clear : 0;
    f.reset(int(right - left), int(top - bottom), deep ? 8 : 1, 256);
    // Codes without a glyph keep -1, which sets them apart from a glyph that really advances by 0.
    std::vector<int> advances(256, -1);
    f.present.assign(256, 0);
    for (int c = 0; c < 256; ++c) {
        const rendered& g = glyphs[size_t(c)];
        if (!g.present) continue;
        f.present[size_t(c)] = 1;
        advances[size_t(c)] = g.advance;
        for (int y = 0; y < g.rows; ++y) {
            // Turns rows counted up from the baseline into rows counted down from the cell's top:
            // with the cell's top at 12, ink whose top is 9 starts in row 3.
            const long row = top - g.top + y;
            if (row < 0 || row >= f.height) {
                if (clipped.empty() || clipped.back() != c) clipped.push_back(c);  // the rows kept hold ink
                continue;
            }
            for (int x = 0; x < g.width; ++x) {
                const long col = origin + g.left + x;
                const uint8_t v = g.levels[size_t(y) * size_t(g.width) + size_t(x)];
                // With --clip the cell is as wide as the widest advance, which was unknown when
                // the glyph was trimmed, so ink to the right of it is dropped here. Without it the
                // cell was grown to take in all the ink.
                if (col < 0 || col >= f.width) {
                    if (v != 0 && (clipped.empty() || clipped.back() != c)) clipped.push_back(c);
                    continue;
                }
                if (!deep) {
                    f.pixels[f.index(c, int(col), int(row))] = v;
                } else {
                    // With 8 levels from entry 16, a grey of 128 gives (1024 + 127) / 255 = level
                    // 4, stored as 16 + 4 - 1 = 19. Level 0 is not written and leaves the pixel as
                    // the reset made it.
                    const int level = (v * levels + 127) / 255;
                    if (level > 0) f.pixels[f.index(c, int(col), int(row))] = uint8_t(first + level - 1);
                }
            }
        }
    }
    if (deep) {
        f.color_offset = first;
        // Starts at level 1 because level 0 is the clear pixel and has no ramp entry; the colours
        // are pushed in the order of the pixel values from first on.
        for (int level = 1; level <= levels; ++level) {
            auto mix = [&](int shift) {
                const int from = int((options->paper >> shift) & 255), to = int((options->ink >> shift) & 255);
                // Adds half the divisor, with the sign of the step, so that the division rounds to
                // nearest whether the ramp rises or falls. From 0 to 255 in 8 levels, level 4 is
                // (2040 + 8) / 16 = 128, before the conversion to the DAC's steps.
                return pc_dac_level_6(from + ((to - from) * level * 2 + (to >= from ? levels : -levels)) / (2 * levels));
            };
            f.palette.push_back({mix(16), mix(8), mix(0)});
        }
    }
    if (!conv_fit_spacing(&f, advances, error)) return false;
    // Counts the rows added below as well as the size's descent, so the baseline stays right in a
    // grown cell.
    options->cell_descent = int(-bottom);
    if (!outside.empty()) {
        options->notes.push_back("the cell is " + std::to_string(f.width) + "x" + std::to_string(f.height) + ", not the size's " +
                                 size_cell + ", to hold the whole ink of codes " + conv_code_list(outside) +
                                 (origin > 0 ? "; the pen stands " + std::to_string(origin) + " columns into it" : "") +
                                 " (--clip keeps " + size_cell + " and cuts them)");
    }
    // Both the trimming and the copy append to this list, so a code cut in both stands in it
    // twice, and the second run starts again from low codes. Sorting brings the doubles together
    // for unique to remove.
    std::sort(clipped.begin(), clipped.end());
    clipped.erase(std::unique(clipped.begin(), clipped.end()), clipped.end());
    if (!clipped.empty()) {
        options->notes.push_back("--clip: the ink of codes " + conv_code_list(clipped) + " is cut at the cell of " + size_cell);
    }
    options->font_page = page.name;
    options->by_character = true;
    options->page_known = true;
    if (missing > 0) {
        options->notes.push_back(std::to_string(missing) + " codes of " + page.name + " have no glyph in the font and stay blank");
    }
    *out = std::move(f);
    return true;
}

// Scalable fonts other than TrueType: read only. The TrueType row
// (truetype_format.cpp) reads with the same reader and writes .ttf.
const conv_format conv_scalable_format = {
    .name = "scalable",
    .endings = "otf ttc pfb pfa t1",
    .read = conv_read_bytes<conv_scalable_read>,
    .refusal = "scalable fonts are written as TrueType only: name the output .ttf",
    .needs_size = true,
    .light_on_dark = true,
};
