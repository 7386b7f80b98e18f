/*
 * Subtracts a start time, fixed once by the first call, from the current steady time.
 */
#include "pc_clock.h"

#include <chrono>

uint64_t pc_clock_ms() {
    using clock = std::chrono::steady_clock;
    static const clock::time_point start = clock::now();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count());
}
