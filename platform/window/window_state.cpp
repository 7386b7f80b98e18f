// The record the window host's parts share, and the clock they pace by.
#include "window_state.h"

window_state& window_st() {
    static window_state s;
    return s;
}

double window_now_ms() {
    return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency());
}
