#include "pc_pointer.h"

#include <algorithm>

#include "pc_host.h"

namespace {

// Whether the program has read what an event waits on.
bool ready(pc_pointer* p, const pc_pointer::event& e) {
    if (p->homing && !pc_mouse_motion_pending()) p->homing = false;
    if (p->homing) return false;
    return !e.is_button || pc_mouse_buttons_seen();
}

// Hands one event over; false when it must stay at the head of the queue
// (the first place, which sent the pointer home and goes on from there).
bool apply(pc_pointer* p, const pc_pointer::event& e, bool* input) {
    if (e.is_button) {
        const uint16_t now = pc_mouse_buttons();
        pc_mouse_set_buttons(e.down ? now | e.bit : now & ~e.bit);
        *input = true;
        return true;
    }
    if (!p->placed) {
        pc_mouse_add_motion(-32768, -32768);
        p->placed = true;
        p->homing = true;
        p->x = p->y = 0;
        *input = true;
        return false;
    }
    if (e.x == p->x && e.y == p->y) return true;
    pc_mouse_add_motion(e.x - p->x, e.y - p->y);
    p->x = e.x;
    p->y = e.y;
    *input = true;
    return true;
}

}  // namespace

bool pc_pointer_wanted() { return pc_video_mode() == 0x13 && pc_mouse_in_use(); }

bool pc_pointer_hand_over(pc_pointer* p) {
    bool input = false;
    while (!p->waiting.empty() && ready(p, p->waiting.front())) {
        if (!apply(p, p->waiting.front(), &input)) break;
        p->waiting.pop_front();
    }
    return input;
}

bool pc_pointer_button(pc_pointer* p, uint16_t bit, bool down) {
    pc_pointer::event e;
    e.is_button = true;
    e.bit = bit;
    e.down = down;
    p->waiting.push_back(e);
    return pc_pointer_hand_over(p);
}

bool pc_pointer_place(pc_pointer* p, int x, int y) {
    pc_pointer::event e;
    e.x = std::clamp(x, 0, pc_screen_w);
    e.y = std::clamp(y, 0, pc_screen_h);
    p->waiting.push_back(e);
    return pc_pointer_hand_over(p);
}

void pc_pointer_moved(pc_pointer* p) { p->placed = false; }

bool pc_pointer_let_go(pc_pointer* p) {
    p->waiting.clear();
    p->placed = false;
    p->homing = false;
    if (pc_mouse_buttons() == 0) return false;
    pc_mouse_set_buttons(0);
    return true;
}
