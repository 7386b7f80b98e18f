#include "pc_session.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc_console.h"
#include "pc_host.h"

namespace {

bool answer_close = false;
int closes_waiting = 0;
bool ending = false;
void (*terminate_hook)() = nullptr;
bool (*unsaved_query)() = nullptr;
std::string open_request;
bool open_waiting = false;
bool keep_waiting = false;
bool terminating = false;  // the hook runs now
char recovery_file[4096 + 64] = "";

// Set by the signal handler, read by the polls.
volatile std::sig_atomic_t terminate_signal = 0;

extern "C" void on_terminate_signal(int signal_number) {
    // One request to end, however many signals ask for it: the shell and
    // the terminal both send SIGHUP when a terminal closes, and a signal
    // that comes while the hook writes the work away must not cut it off.
    // The first one counts; the rest are the same request.
    if (terminate_signal == 0) terminate_signal = signal_number;
}

}  // namespace

void pc_session_set_recovery_file(const char* name) {
    std::snprintf(recovery_file, sizeof recovery_file, "%s", name != nullptr ? name : "");
}

const char* pc_session_recovery_file() { return recovery_file; }

void pc_session_answer_close(int on) { answer_close = on != 0; }

int pc_session_close_requested() {
    if (closes_waiting == 0) return 0;
    --closes_waiting;
    return 1;
}

void pc_session_on_terminate(void (*hook)()) { terminate_hook = hook; }

void pc_session_on_unsaved(bool (*query)()) { unsaved_query = query; }

bool pc_session_unsaved() { return unsaved_query != nullptr && unsaved_query(); }

void pc_session_request_open(const char* name) {
    open_request = name != nullptr ? name : "";
    open_waiting = !open_request.empty();
}

int pc_session_open_requested(char* name, size_t size) {
    if (!open_waiting) return 0;
    open_waiting = false;
    if (size == 0 || open_request.size() >= size) return 0;
    std::memcpy(name, open_request.c_str(), open_request.size() + 1);
    return 1;
}

void pc_session_request_keep() { keep_waiting = true; }

int pc_session_keep_requested() {
    if (!keep_waiting) return 0;
    keep_waiting = false;
    return 1;
}

void pc_session_request_close() {
    if (!answer_close) {
        ending = true;
        dos::exit(0);
    }
    ++closes_waiting;
}

int pc_session_closes_waiting() { return closes_waiting; }

bool pc_session_ending() { return ending; }

void pc_session_catch_signal(int signal_number) {
    struct sigaction action = {};
    action.sa_handler = on_terminate_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

namespace {
[[noreturn]] void end_as_terminated() {
    terminating = true;
    ending = true;
    if (terminate_hook != nullptr) terminate_hook();
    dos::exit(0);
}
}  // namespace

void pc_session_service() {
    if (terminate_signal == 0 || terminating) return;
    end_as_terminated();
}

void pc_session_host_lost() {
    if (terminating) dos::exit(0);  // lost while the hook runs: it had its turn
    end_as_terminated();
}

void pc_session_reset() {
    answer_close = false;
    closes_waiting = 0;
    ending = false;
    terminate_hook = nullptr;
    unsaved_query = nullptr;
    open_request.clear();
    open_waiting = false;
    keep_waiting = false;
    terminating = false;
    terminate_signal = 0;
    recovery_file[0] = '\0';
}
