// x_close DISPLAY WINDOW: asks a window to close the way a window manager
// does when its close button is pressed (a WM_DELETE_WINDOW message).
// xdotool's windowclose destroys the window instead, which SDL does not
// survive.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DISPLAY WINDOW\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(argv[1]);
    if (display == nullptr) {
        std::fprintf(stderr, "x_close: cannot open display %s\n", argv[1]);
        return 1;
    }
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, e.xclient.window, False, NoEventMask, &e);
    XCloseDisplay(display);
    return sent != 0 ? 0 : 1;
}
