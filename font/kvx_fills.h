// Fills of one colour at lists of places: the loop that replays the ink of
// the glyph cache's entries (kvx_draw.cpp) and of the line cache's
// (kvx_line_cache.cpp). A place is a uint16 offset from `base` in the
// target; a fill writes Size bytes of fg8 there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The fills of Size bytes at each place from `at` to `end` (a multiple of
// four places), four a step with their places read by one load: on a glyph
// of few pixels its loads weigh on its stores, which wait on nothing else.
// The four are stored in any order, so the byte order of the load does not
// matter.
template <size_t Size>
[[gnu::always_inline]] inline void kvx_fill_fours(uint8_t* target, int64_t base, const uint16_t* at,
                                                  const uint16_t* end, uint64_t fg8) {
    const uint64_t value[2] = {fg8, fg8};
    for (; at != end; at += 4) {
        uint64_t four;
        std::memcpy(&four, at, 8);
        for (int q = 0; q < 4; ++q) {
            const auto place = static_cast<int64_t>(four >> (16 * q) & 0xFFFF);
            std::memcpy(target + (base + place), value, Size);
        }
    }
}

// The same for any number of places: four a step, the last one to three
// one at a time.
template <size_t Size>
[[gnu::always_inline]] inline void kvx_fill_places(uint8_t* target, int64_t base, const uint16_t* at,
                                                   const uint16_t* end, uint64_t fg8) {
    const uint16_t* const fours = at + ((end - at) & ~ptrdiff_t{3});
    kvx_fill_fours<Size>(target, base, at, fours, fg8);
    const uint64_t value[2] = {fg8, fg8};
    for (at = fours; at != end; ++at) std::memcpy(target + (base + *at), value, Size);
}

// The same for any number of places, with no step of fewer than four from
// four on: the last step takes the last four places, overlapping the step
// before it (a place filled twice holds the same bytes). For a part of a
// list (a glyph's rows inside the frame), whose places after `end` must not
// be filled.
template <size_t Size>
[[gnu::always_inline]] inline void kvx_fill_range(uint8_t* target, int64_t base, const uint16_t* at,
                                                  const uint16_t* end, uint64_t fg8) {
    if (end - at >= 4) {
        for (; end - at > 4; at += 4) kvx_fill_fours<Size>(target, base, at, at + 4, fg8);
        kvx_fill_fours<Size>(target, base, end - 4, end, fg8);
        return;
    }
    const uint64_t value[2] = {fg8, fg8};
    for (; at != end; ++at) std::memcpy(target + (base + *at), value, Size);
}
