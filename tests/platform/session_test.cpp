// Close requests and the terminate signals: what a program that answers
// them sees, and how one that does not ends.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "headless_host.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_session.h"
#include "test_paths.h"

// posix_spawn takes the environment explicitly.
extern char** environ;

namespace {

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        // In this style a death test runs the test program afresh for the child, so the child does
        // not inherit state that earlier tests changed.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Session state and queued keys are global to the process. The session is reset again in
        // TearDown, so no hook or answer setting stays behind.
        pc_session_reset();
        pc_key_clear();
    }
    void TearDown() override { pc_session_reset(); }

    static void install(const headless_script& script) {
        headless_options options;
        options.throw_on_exhausted = true;
        headless_install(script, options);
    }
};

// Polls as the editor's main loop does; what it saw, one letter a pass:
// c a close request, a key's own character.
std::string poll_until_q() {
    std::string seen;
    // The bound ends the loop if 'q' never arrives; the returned text then lacks its 'q' and the
    // comparison fails.
    for (int pass = 0; pass < 100000; ++pass) {
        // The close request is asked for before the key, so one that is pending in the same pass
        // is written ahead of the key.
        if (pc_session_close_requested()) seen += 'c';
        if (kbhit()) {
            const int code = getch();
            seen += static_cast<char>(code);
            if (code == 'q') break;
        }
    }
    return seen;
}

TEST_F(Session, ACloseEndsAProgramThatDoesNotAnswerIt) {
    // pc_session_answer_close is not called here, so the close itself must end the program with 0.
    // Status 9 would mean that polling came back.
    EXPECT_EXIT(
        {
            install(headless_script().key('a').close().key('b'));
            poll_until_q();
            std::exit(9);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Session, EachCloseRequestIsTakenOnceInItsOwnPass) {
    pc_session_answer_close(1);
    install(headless_script().key('a').close().close().key('b').close().key('q'));
    // Two closes in a row give two letters: they are neither merged into one nor lost before the
    // 'b'.
    EXPECT_EQ(poll_until_q(), "acc" "bcq");
    EXPECT_EQ(pc_session_close_requested(), 0);
}

TEST_F(Session, AnOpenRequestIsTakenOnceAndWholeOrNotAtAll) {
    char name[8];
    EXPECT_EQ(pc_session_open_requested(name, sizeof name), 0);
    pc_session_request_open("a.kvx");
    pc_session_request_open("b.kvx");  // the newer one
    ASSERT_EQ(pc_session_open_requested(name, sizeof name), 1);
    EXPECT_STREQ(name, "b.kvx");
    EXPECT_EQ(pc_session_open_requested(name, sizeof name), 0);
    // A name that does not fit is no request: cut short, it would name
    // another file.
    pc_session_request_open("longer.kvx");
    EXPECT_EQ(pc_session_open_requested(name, sizeof name), 0);
}

TEST_F(Session, GetchKeepsWaitingForAKeyAndTheRequestStays) {
    pc_session_answer_close(1);
    install(headless_script().close().key('x'));
    // The close comes first in the script, but getch returns only keys, so it waits on and leaves
    // the request pending. The first query below then takes it and the second finds none.
    EXPECT_EQ(getch(), 'x');
    EXPECT_EQ(pc_session_close_requested(), 1);
    EXPECT_EQ(pc_session_close_requested(), 0);
}

// Terminate: where the signal comes from and where the program is.
void hook_says_so() { std::fputs("hook ran\n", stderr); }

void signal_in_getch(int signal_number) {
    pc_session_catch_signal(signal_number);
    pc_session_on_terminate(hook_says_so);
    headless_options options;
    options.throw_on_exhausted = true;
    // The mark stands before the key, so the signal is raised while getch is still waiting. The
    // number is captured by value.
    options.on_mark = [signal_number](const std::string&) { std::raise(signal_number); };
    headless_install(headless_script().mark("now").key('k'), options);
    getch();
    std::exit(9);  // the key arrived
}

TEST_F(Session, SigtermRunsTheHookFromTheWaitAndEndsWithZero) {
    // The pattern is anchored at both ends, so the hook's line must be the whole output: a second
    // run of the hook would fail the test.
    EXPECT_EXIT(signal_in_getch(SIGTERM), ::testing::ExitedWithCode(0), "^hook ran\n$");
}

TEST_F(Session, SighupDoesTheSame) {
    EXPECT_EXIT(signal_in_getch(SIGHUP), ::testing::ExitedWithCode(0), "^hook ran\n$");
}

TEST_F(Session, ASignalDuringWorkWaitsForTheNextPoll) {
    // The signal is raised outside any wait. "work goes on" has to be printed before the hook's
    // line, which shows that the hook runs from kbhit and not from the signal handler.
    EXPECT_EXIT(
        {
            pc_session_catch_signal(SIGTERM);
            pc_session_on_terminate(hook_says_so);
            install(headless_script().idle(10));
            std::raise(SIGTERM);
            std::fputs("work goes on\n", stderr);
            kbhit();
            std::exit(9);
        },
        ::testing::ExitedWithCode(0), "^work goes on\nhook ran\n$");
}

// The text is written in two parts around the poll, so a nested run would print "hook hook" and
// miss the expected "hook once".
void hook_that_polls() {
    std::fputs("hook ", stderr);
    kbhit();  // must not run the hook again
    std::fputs("once\n", stderr);
}

TEST_F(Session, AHookThatPollsRunsOnce) {
    EXPECT_EXIT(
        {
            pc_session_catch_signal(SIGTERM);
            pc_session_on_terminate(hook_that_polls);
            install(headless_script().idle(10));
            std::raise(SIGTERM);
            kbhit();
            std::exit(9);
        },
        ::testing::ExitedWithCode(0), "^hook once\n$");
}

TEST_F(Session, FurtherSignalsBeforeThePollAreTheSameRequest) {
    EXPECT_EXIT(
        {
            pc_session_catch_signal(SIGTERM);
            pc_session_catch_signal(SIGHUP);
            pc_session_on_terminate(hook_says_so);
            install(headless_script().idle(10));
            std::raise(SIGHUP);
            std::raise(SIGHUP);
            std::raise(SIGTERM);
            kbhit();
            std::exit(9);
        },
        ::testing::ExitedWithCode(0), "^hook ran\n$");
}

// The headless program as it runs outside the tests.
struct conv_run_result {
    // Stays -1 when the program could not be started or did not exit normally.
    int status = -1;
    std::string out;
};

// Starts the program on `script`, waits until it polls, sends the signals
// (none: nothing) one right after the other, and collects what it printed.
// With `slow_hook` the hook says "hook started" and takes a while; the
// signals of `during_hook` are sent once it has started.
conv_run_result run_session_program(const std::string& script, std::vector<int> signals, bool slow_hook = false,
                                    std::vector<int> during_hook = {}) {
    const std::string dir = kvx_temp_dir("session-program");
    const std::string script_path = dir + "/script.txt";
    std::FILE* f = std::fopen(script_path.c_str(), "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = SESSION_PROGRAM;
    char* argv[] = {program.data(), const_cast<char*>("--script"), const_cast<char*>(script_path.c_str()),
                    nullptr};
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
    if (slow_hook) env_strings.emplace_back("SESSION_PROGRAM_SLOW_HOOK=1");
    std::vector<char*> env;
    for (std::string& e : env_strings) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    conv_run_result r;
    if (spawned != 0) {
        close(out[0]);
        return r;
    }
    char buf[256];
    bool signalled = signals.empty(), signalled_during_hook = during_hook.empty();
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
        r.out.append(buf, size_t(n));
        if (!signalled && r.out.find("polling\n") != std::string::npos) {
            for (int signal_number : signals) kill(pid, signal_number);
            signalled = true;
        }
        if (!signalled_during_hook && r.out.find("hook started\n") != std::string::npos) {
            for (int signal_number : during_hook) kill(pid, signal_number);
            signalled_during_hook = true;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return r;
}

TEST(SessionProgram, CloseLinesOfTheScriptReachTheProgram) {
    const conv_run_result r = run_session_program("key a\nclose\nclose\nkey q\n", {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "polling\nkey 97\nclose request\nclose request\nkey 113\n");
}

TEST(SessionProgram, SigtermFromOutsideRunsTheHookAndEndsWithZero) {
    for (int signal_number : {SIGTERM, SIGHUP}) {
        // The program polls for as long as the script idles.
        const conv_run_result r = run_session_program("idle 2000000000\n", {signal_number});
        EXPECT_EQ(r.status, 0) << signal_number;
        EXPECT_EQ(r.out, "polling\nterminated\n") << signal_number;
    }
}

// A closed terminal sends SIGHUP twice (the shell passes on the tty's),
// people press Ctrl+C twice, a service manager sends SIGTERM and then
// SIGHUP: one request to end, the hook once and whole.
TEST(SessionProgram, SignalsBackToBackAndDuringTheHookAreOneRequest) {
    struct signals_case {
        const char* name;
        std::vector<int> at_once, during_hook;
        bool slow_hook;
    };
    const signals_case cases[] = {
        {"two SIGHUPs", {SIGHUP, SIGHUP}, {}, false},
        {"two SIGTERMs", {SIGTERM, SIGTERM}, {}, false},
        {"SIGTERM then SIGHUP", {SIGTERM, SIGHUP}, {}, false},
        {"signals while the hook writes", {SIGTERM}, {SIGTERM, SIGHUP, SIGTERM}, true},
    };
    for (const signals_case& c : cases) {
        for (int round = 0; round < 5; ++round) {
            const conv_run_result r = run_session_program("idle 2000000000\n", c.at_once, c.slow_hook, c.during_hook);
            EXPECT_EQ(r.status, 0) << c.name;
            EXPECT_EQ(r.out, c.slow_hook ? "polling\nhook started\nterminated\n" : "polling\nterminated\n") << c.name;
        }
    }
}

TEST(SessionProgram, ACloseLineEndsAProgramThatDoesNotAnswer) {
    // The shell feeds the script through stdin, and the quoted END keeps it from expanding
    // anything in the text.
    std::string cmd = std::string(WAIT_FOR_KEY_PROGRAM) + " --script /dev/stdin 2>&1 <<'END'\nclose\nkey a\nEND\n";
    std::FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The close stands before the key, so the program has to end before it reports one.
    EXPECT_EQ(out, "");
}

}  // namespace
