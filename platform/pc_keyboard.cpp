#include "pc_keyboard.h"

#include <cstring>

#include "pc_host.h"

namespace {
constexpr int queue_size = 4096;
uint8_t queue[queue_size];
int head = 0;   // next code to take
int count = 0;  // codes waiting
}  // namespace

void pc_key_push(uint8_t code) {
    if (count == queue_size) return;
    // The tail is derived, not stored: with head 4095 and count 2 the code goes to (4095 + 2) %
    // 4096 = 1.
    queue[(head + count) % queue_size] = code;
    ++count;
}

void pc_key_push_extended(uint8_t scan) {
    if (count > queue_size - 2) return;  // both codes or neither
    pc_key_push(0);
    pc_key_push(scan);
}

int pc_key_count() { return count; }

int pc_key_take() {
    if (count == 0) return -1;
    int code = queue[head];
    head = (head + 1) % queue_size;
    --count;
    return code;
}

void pc_key_clear() { head = count = 0; }

int pc_key_take_first_of(const char* codes) {
    for (int i = 0; i < count; ++i) {
        const uint8_t code = queue[(head + i) % queue_size];
        if (code == 0) {
            ++i;  // and the scan code that follows
            continue;
        }
        if (std::strchr(codes, code) == nullptr) continue;
        // Close the gap: the codes before it move up by one.
        for (int j = i; j > 0; --j) queue[(head + j) % queue_size] = queue[(head + j - 1) % queue_size];
        head = (head + 1) % queue_size;
        --count;
        return code;
    }
    return -1;
}

int getch() {
    while (count == 0) pc_host_pump(1);
    return pc_key_take();
}

int kbhit() {
    pc_host_pump(0);
    return count != 0;
}
