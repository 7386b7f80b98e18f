#include "pc_memory.h"

#include <cstddef>
#include <cstdlib>

namespace {

// Each block carries its size in front, so farfree can give it back to the
// budget. 16 bytes keep the block's own alignment.
constexpr size_t header = 16;

uint32_t budget = pc_memory_budget;  // free bytes = budget - in_use
uint32_t in_use = 0;
uint32_t blocks = 0;

}  // namespace

void* farmalloc(uint32_t nbytes) {
    if (nbytes == 0 || nbytes > budget - in_use) return nullptr;
    auto* raw = static_cast<unsigned char*>(std::malloc(header + nbytes));
    if (raw == nullptr) return nullptr;
    *reinterpret_cast<uint32_t*>(raw) = nbytes;
    in_use += nbytes;
    ++blocks;
    return raw + header;
}

void farfree(void* block) {
    if (block == nullptr) return;
    auto* raw = static_cast<unsigned char*>(block) - header;
    in_use -= *reinterpret_cast<uint32_t*>(raw);
    --blocks;
    std::free(raw);
}

uint32_t farcoreleft() { return budget - in_use; }

void pc_memory_set_free(uint32_t bytes) {
    uint64_t b = uint64_t{in_use} + bytes;
    budget = b > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(b);
}

uint32_t pc_memory_bytes_in_use() { return in_use; }
uint32_t pc_memory_blocks_in_use() { return blocks; }
