#include "conv_ft_library.h"

#include <cstdlib>

#include FT_MODULE_H

namespace {

void* bounded_alloc(FT_Memory, long size) {
    if (size <= 0 || size > conv_ft_block_limit) return nullptr;
    return std::malloc(size_t(size));
}
void bounded_free(FT_Memory, void* block) { std::free(block); }
void* bounded_realloc(FT_Memory, long, long new_size, void* block) {
    if (new_size <= 0 || new_size > conv_ft_block_limit) return nullptr;
    return std::realloc(block, size_t(new_size));
}

FT_MemoryRec_ bounded_memory = {nullptr, bounded_alloc, bounded_free, bounded_realloc};

}  // namespace

conv_ft::~conv_ft() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_Library(library);
}

bool conv_ft_start(conv_ft* ft) {
    if (FT_New_Library(&bounded_memory, &ft->library) != 0) return false;
    FT_Add_Default_Modules(ft->library);
    FT_Set_Default_Properties(ft->library);
    return true;
}
