// What the window needs of X11 beneath SDL: to hear that the X server went
// away, and to outlive a request the server refuses. When the server goes,
// Xlib ends the program from inside whatever call noticed; left to itself,
// SDL's teardown at exit would then wait on the dead connection for ever.
// Here the program ends as on a hangup instead: the terminate hook runs
// (the editor keeps unsaved work), then it exits with nothing more asked of
// SDL. Kept apart so Xlib's macros stay in this file.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "window_state.h"

namespace {

Display* watched = nullptr;  // the connection SDL opened, once it is watched

// A refused request (a BadWindow when SDL tells a window that has just gone
// about its pointer, say) is no reason to end the program, which Xlib's own
// handler does with status 1.
int window_x_error(Display*, XErrorEvent* e) {
    std::fprintf(stderr, "%s: X error %d of request %d, ignored\n", window_st().options.title.c_str(),
                 int(e->error_code), int(e->request_code));
    return 0;
}

int window_display_lost(Display*) {
    std::fprintf(stderr, "%s: the display went away\n", window_st().options.title.c_str());
    window_st().display_lost = true;
    pc_session_host_lost();
}

}  // namespace

void window_watch_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
    XSetIOErrorHandler(window_display_lost);
    XSetErrorHandler(window_x_error);
    // Errors of requests SDL made while opening the window come in later,
    // when Xlib next reads from the server; at SDL_Quit it puts back the
    // handler it found, Xlib's, which ends the program. Take them now.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_st().window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        watched = info.info.x11.display;
        XSync(watched, False);
    }
}

void window_take_display_errors() {
    if (watched != nullptr && !window_st().display_lost) XSync(watched, False);
    watched = nullptr;
}
