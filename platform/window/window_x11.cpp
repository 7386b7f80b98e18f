// The one thing the window needs of X11 beneath SDL: to hear that the X
// server went away. Xlib then ends the program from inside whatever call
// noticed; left to itself, SDL's teardown at exit would wait on the dead
// connection for ever. Here the program ends as on a hangup instead: the
// terminate hook runs (the editor keeps unsaved work), then it exits with
// nothing more asked of SDL. Kept apart so Xlib's macros stay in this file.
#include <X11/Xlib.h>

#include <cstdio>

#include "window_state.h"

namespace {

int window_display_lost(Display*) {
    std::fprintf(stderr, "%s: the display went away\n", window_st().options.title.c_str());
    window_st().display_lost = true;
    pc_session_host_lost();
}

}  // namespace

void window_watch_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) XSetIOErrorHandler(window_display_lost);
}
