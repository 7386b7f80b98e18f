// A program that answers close requests itself and has a terminate hook:
// it polls the keyboard, says what reaches it, and ends on 'q'.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "pc_keyboard.h"
#include "pc_session.h"

namespace {
// SESSION_PROGRAM_SLOW_HOOK set: the hook says when it starts and takes a
// quarter of a second, as writing a large font away might.
void on_terminate() {
    if (std::getenv("SESSION_PROGRAM_SLOW_HOOK") != nullptr) {
        std::printf("hook started\n");
        std::fflush(stdout);
        timespec left = {0, 250 * 1000 * 1000};
        while (nanosleep(&left, &left) != 0) {
        }
    }
    std::printf("terminated\n");
    std::fflush(stdout);
}
}  // namespace

int MAIN() {
    pc_session_answer_close(1);
    pc_session_on_terminate(on_terminate);
    std::printf("polling\n");
    std::fflush(stdout);
    for (;;) {
        if (pc_session_close_requested()) std::printf("close request\n");
        if (kbhit()) {
            const int code = getch();
            std::printf("key %d\n", code);
            if (code == 'q') return 0;
        }
    }
}
