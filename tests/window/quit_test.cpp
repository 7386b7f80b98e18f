// Closing the window, and SIGINT, SIGTERM and SIGHUP, end the program with
// status 0 from wherever it waits or polls.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "pc_console.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"
#include "pc_session.h"
#include "pc_video.h"
#include "window_fixture.h"
#include "window_host.h"

namespace {

// SDL reads SDL_VIDEODRIVER when its video starts, so the variable is set before window_open.
// Status 90 marks a window that did not open, apart from the 0 of a good end and the 99 of a wait
// that returned.
void open_window() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    window_options options;
    options.title = "QUITTEST";
    std::string error;
    if (!window_open(options, &error)) std::exit(90);
}

// Where the program is when the user closes the window: each never returns
// on its own.
void in_getch() { getch(); }
void in_line_read() {
    char line[64];
    dos::read_line(line, sizeof line);
}
void in_number_read() {
    long n = 0;
    dos::read_int(&n);
}
// No test pushes a key here, so the end has to come from inside kbhit.
void in_key_poll_loop() {
    while (!kbhit()) {
    }
}
// The loop makes no keyboard call and has no exit of its own, so the mouse calls alone must let
// the program end.
void in_mouse_poll_loop() {
    bios_set_video_mode(0x13);
    for (;;) {
        int16_t dx, dy;
        mouse_get_button_status();
        mouse_read_motion_counters(&dx, &dy);
    }
}
void in_effect_frames() {
    bios_set_video_mode(0x13);
    for (;;) pc_host_frame_tick();
}
void in_closing_text() {
    cprintf("Goodbye");
    window_linger(0);
}

struct wait_case {
    const char* name;
    void (*wait)();
};
// Found by GoogleTest through the argument's type; without it a failure would print the struct as
// raw bytes.
void PrintTo(const wait_case& c, std::ostream* os) { *os << c.name; }

// The Quit tests below pick rows by index (0 getch, 1 line_read, 4 mouse_poll_loop), so new rows
// belong at the end. The names become test names: keep them unique, with letters, digits and
// underscores.
const wait_case wait_cases[] = {
    {"getch", in_getch},
    {"line_read", in_line_read},
    {"number_read", in_number_read},
    {"key_poll_loop", in_key_poll_loop},
    {"mouse_poll_loop", in_mouse_poll_loop},
    {"effect_frames", in_effect_frames},
    {"closing_text", in_closing_text},
};

// How the end comes, while the program waits.
enum how { quit_event_pushed, window_closed, sigterm_sent, sigint_sent };

// Runs on SDL's timer thread while the main thread waits. The signal number travels inside the
// pointer itself, so there is nothing to free, and returning 0 keeps the timer from firing again.
Uint32 send_signal(Uint32, void* param) {
    kill(getpid(), static_cast<int>(reinterpret_cast<intptr_t>(param)));
    return 0;
}

// Must be called before the wait, which does not give control back. The 200 ms delay lets the
// program get into its wait before the end arrives.
void end_later(how h) {
    SDL_Event e{};
    switch (h) {
        case quit_event_pushed:
            window_push_later(window_quit_event(), 200);
            break;
        case window_closed:
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            // The event names its window by ID, so the window has to be open by now.
            e.window.windowID = SDL_GetWindowID(window_sdl_window());
            window_push_later(e, 200);
            break;
        case sigterm_sent:
            SDL_AddTimer(200, send_signal, reinterpret_cast<void*>(intptr_t{SIGTERM}));
            break;
        case sigint_sent:
            SDL_AddTimer(200, send_signal, reinterpret_cast<void*>(intptr_t{SIGINT}));
            break;
    }
}

// Runs in the child process of a death test, so ending the process does not end the test run.
void run_until_ended(const wait_case& c, how h) {
    open_window();
    end_later(h);
    c.wait();
    std::exit(99);  // the wait ended by itself
}

class QuitWhileWaiting : public ::testing::TestWithParam<wait_case> {};

TEST_P(QuitWhileWaiting, EndsWithStatusZero) {
    // The child starts the test binary afresh rather than going on from a bare fork, so SDL and
    // its timer thread start up wholly inside it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches any error output; the status alone decides.
    EXPECT_EXIT(run_until_ended(GetParam(), quit_event_pushed), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Waits, QuitWhileWaiting, ::testing::ValuesIn(wait_cases),
                         [](const ::testing::TestParamInfo<wait_case>& info) {
                             return std::string(info.param.name);
                         });

TEST(Quit, ClosingTheWindowEndsAProgramInGetch) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_until_ended(wait_cases[0], window_closed), ::testing::ExitedWithCode(0), "");
}

TEST(Quit, SigtermEndsAProgramInALineRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_until_ended(wait_cases[1], sigterm_sent), ::testing::ExitedWithCode(0), "");
}

TEST(Quit, SigintEndsAProgramPollingTheMouse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_until_ended(wait_cases[4], sigint_sent), ::testing::ExitedWithCode(0), "");
}

// The close is scheduled first because dos::exit does not return. Expecting 1 shows that the
// close, which by itself gives 0, does not replace the status passed in.
TEST(Quit, ClosingOverAnErrorMessageKeepsTheProgramsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            open_window();
            cprintf("Not enough memory");
            end_later(window_closed);
            dos::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
}

// A program that answers close requests: the close button reaches its
// poll loop as a request; SIGHUP runs its hook.
void say_terminated() { std::fputs("hook ran\n", stderr); }

// Status 7 can come from the loop alone, so an ordinary quit with 0 fails the test.
TEST(Quit, AProgramThatAnswersCloseRequestsSeesTheCloseButton) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            pc_session_answer_close(1);
            open_window();
            end_later(window_closed);
            for (;;) {
                // The result is ignored: the call is there to poll, so that the close event can
                // turn into a request.
                kbhit();
                if (pc_session_close_requested()) std::exit(7);
            }
        },
        ::testing::ExitedWithCode(7), "");
}

// The anchored pattern wants the hook's line exactly once and nothing else on stderr, and the
// status must still be 0. If getch returned instead, 99 would fail the test.
TEST(Quit, SighupRunsTheTerminateHookFromAKeyWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            pc_session_answer_close(1);
            pc_session_on_terminate(say_terminated);
            open_window();
            SDL_AddTimer(200, send_signal, reinterpret_cast<void*>(intptr_t{SIGHUP}));
            getch();
            std::exit(99);
        },
        ::testing::ExitedWithCode(0), "^hook ran\n$");
}

}  // namespace
