/*
 * Keeps a pointer to the installed host and forwards pumps, frame ticks and the shutdown to it,
 * skipping callbacks that are null. Setting null brings back the built-in null host, so `current`
 * always points at a host.
 */
#include "pc_host.h"

#include <cstdio>
#include <cstdlib>

namespace {

// With no host nothing will ever arrive: a program that must wait ends
// instead of hanging.
void null_pump(int wait) {
    if (wait && pc_key_count() == 0) {
        std::fputs("pc: the program waits for a key and no host gives input\n", stderr);
        std::exit(3);
    }
}

constexpr pc_host null_host = {null_pump, nullptr, nullptr};
const pc_host* current = &null_host;

}  // namespace

void pc_set_host(const pc_host* host) { current = host != nullptr ? host : &null_host; }
const pc_host* pc_get_host() { return current; }

void pc_host_pump(int wait) {
    pc_session_service();
    if (current->pump != nullptr) current->pump(wait);
    // Checked again because a terminate signal may have come while the host blocked.
    pc_session_service();
}

void pc_host_frame_tick() {
    pc_session_service();
    if (current->frame_tick != nullptr) current->frame_tick();
    pc_session_service();
}

void pc_host_shutdown(int status) {
    if (current->shutdown != nullptr) current->shutdown(status);
}
