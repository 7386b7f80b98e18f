// A program that answers close requests itself and has a terminate hook:
// it polls the keyboard, says what reaches it, and ends on 'q'.
#include <cstdio>

#include "pc_keyboard.h"
#include "pc_session.h"

namespace {
void on_terminate() {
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
