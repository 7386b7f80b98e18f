// The far heap: farmalloc, farfree, farcoreleft, with a budget of free
// memory like a DOS machine's. An allocation that does not fit the budget
// returns null, so tests reach every out-of-memory path by lowering it.
#pragma once
#include <cstdint>

// Free memory at program start: 448 KiB, about what a 640 KiB DOS machine
// leaves a program of this size.
inline constexpr uint32_t pc_memory_budget = 448u * 1024u;

// A block of nbytes (0 gives null, as on DOS), or null when the budget is short.
void* farmalloc(uint32_t nbytes);
// Releases a block from farmalloc; null is ignored.
void farfree(void* block);
// Bytes still free for allocation.
uint32_t farcoreleft();

// For tests: make exactly `bytes` free from now on (blocks in use stay
// counted), and what is in use now.
void pc_memory_set_free(uint32_t bytes);
uint32_t pc_memory_bytes_in_use();
uint32_t pc_memory_blocks_in_use();
