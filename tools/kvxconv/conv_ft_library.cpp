/*
 * Runs FreeType on an allocator that refuses oversized blocks, and turns a glyph it has loaded
 * into a one-bit raster with its place and advance. conv_ft_start must succeed before a face is
 * opened on the library; the destructor then releases the face and the library in that order. The
 * limit holds for one block, not for the sum of them, and FreeType sees a refused request as
 * memory run out.
 */
#include "conv_ft_library.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include FT_BITMAP_H
#include FT_MODULE_H

namespace {

void* bounded_alloc(FT_Memory, long size) {
    if (size <= 0 || size > conv_ft_block_limit) return nullptr;
    return std::malloc(size_t(size));
}
void bounded_free(FT_Memory, void* block) { std::free(block); }
// A refused resize leaves the old block alone, as a failed realloc does, so FreeType still owns it
// and has to free it.
void* bounded_realloc(FT_Memory, long, long new_size, void* block) {
    if (new_size <= 0 || new_size > conv_ft_block_limit) return nullptr;
    return std::realloc(block, size_t(new_size));
}

FT_MemoryRec_ bounded_memory = {nullptr, bounded_alloc, bounded_free, bounded_realloc};

}  // namespace

conv_ft_bitmap::conv_ft_bitmap(FT_Library l) : library(l) { FT_Bitmap_Init(&bitmap); }
conv_ft_bitmap::~conv_ft_bitmap() { FT_Bitmap_Done(library, &bitmap); }

conv_ft::~conv_ft() {
    if (face != nullptr) FT_Done_Face(face);
    // Not FT_Done_FreeType, which would also free the memory record, and that is static here.
    if (library != nullptr) FT_Done_Library(library);
}

bool conv_ft_start(conv_ft* ft) {
    if (FT_New_Library(&bounded_memory, &ft->library) != 0) return false;
    // A library from FT_New_Library has no font drivers until these modules are added.
    FT_Add_Default_Modules(ft->library);
    FT_Set_Default_Properties(ft->library);
    return true;
}

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

}  // namespace

bool conv_ft_placed_glyph(FT_Library library, FT_GlyphSlot slot, const std::string& what, int64_t* pixels,
                          placed_glyph* g, std::string* error) {
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > 255 || bitmap.rows > 255) {
        return fail(error, "a glyph raster of " + std::to_string(bitmap.width) + "x" + std::to_string(bitmap.rows) +
                               " pixels (a .kvx font holds 255 a side)");
    }
    *pixels += int64_t(bitmap.width) * bitmap.rows;
    if (*pixels > conv_pixel_limit) return fail(error, conv_pixel_limit_text);
    // FreeType counts in 64ths of a pixel; adding 32 rounds to the nearest: 544 (8.5 pixels) gives
    // 576 >> 6 = 9.
    const long advance = (long(slot->advance.x) + 32) >> 6;
    if (advance < 0 || advance > 255) {
        return fail(error, what + " advances " + std::to_string(advance) + " pixels (a .kvx font holds 0-255)");
    }
    g->width = int(bitmap.width);
    g->height = int(bitmap.rows);
    g->left = slot->bitmap_left;
    // Negative below the baseline: a top of 5 with 8 rows gives -3.
    g->bottom = slot->bitmap_top - int(bitmap.rows);
    g->advance = int(advance);
    g->bits.assign(size_t(g->width) * size_t(g->height), 0);
    // A blank glyph, such as a space, is complete with its advance alone.
    if (g->bits.empty()) return true;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO && bitmap.pitch > 0) {
        for (int row = 0; row < g->height; ++row) {
            const unsigned char* line = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            for (int col = 0; col < g->width; ++col) {
                g->bits[size_t(row) * size_t(g->width) + size_t(col)] = (line[col / 8] >> (7 - col % 8)) & 1;
            }
        }
        return true;
    }
    // Any other depth as one byte a pixel, 0 to num_grays - 1.
    conv_ft_bitmap b(library);
    if (FT_Bitmap_Convert(library, &bitmap, &b.bitmap, 1) != 0) return fail(error, "FreeType cannot convert a glyph's bitmap");
    // At least 1, or level 0 would pass the test below as ink. With 256 levels the top is 255, so
    // 128 is ink (256 >= 255) and 127 is not (254).
    const int top_level = std::max(1, int(b.bitmap.num_grays) - 1);
    for (int row = 0; row < g->height; ++row) {
        const unsigned char* line = b.bitmap.buffer + ptrdiff_t(row) * b.bitmap.pitch;
        for (int col = 0; col < g->width; ++col) {
            g->bits[size_t(row) * size_t(g->width) + size_t(col)] = line[col] * 2 >= top_level ? 1 : 0;
        }
    }
    return true;
}
