/*
 * Feeds button changes to the mouse driver in the order they happened, queueing those that come
 * before the program has read the last one.
 */
#include "pc_buttons.h"

#include "pc_host.h"

namespace {

void apply(const pc_buttons::change& c) {
    const uint16_t now = pc_mouse_buttons();
    pc_mouse_set_buttons(c.down ? now | c.bit : now & ~c.bit);
}

}  // namespace

bool pc_pointer_wanted() { return pc_video_mode() == 0x13 && pc_mouse_in_use(); }

bool pc_buttons_change(pc_buttons* b, uint16_t bit, bool down) {
    // A change also queues behind older ones, or a release could overtake its own press.
    if (!b->waiting.empty() || !pc_mouse_buttons_seen()) {
        b->waiting.push_back({bit, down});
        return false;
    }
    apply({bit, down});
    return true;
}

bool pc_buttons_hand_over(pc_buttons* b) {
    bool handed = false;
    while (!b->waiting.empty() && pc_mouse_buttons_seen()) {
        apply(b->waiting.front());
        b->waiting.pop_front();
        handed = true;
    }
    return handed;
}

bool pc_buttons_let_go(pc_buttons* b) {
    // Emptied first, so no held-back press can follow the release.
    b->waiting.clear();
    if (pc_mouse_buttons() == 0) return false;
    pc_mouse_set_buttons(0);
    return true;
}
