// The machine's clock for the programs: milliseconds on a steady clock
// (never set back), counted from the first call. Knows nothing of what the
// time is for.
#pragma once
#include <cstdint>

uint64_t pc_clock_ms();
