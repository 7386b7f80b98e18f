// The host's pointer for the mouse driver: when a program wants it, and
// its buttons, none lost: a quick click is a press and a release within
// one poll, and a program that reads the button word (function 03h) must
// see both. So a change waits while the program has not read the one
// before it, and the host hands the waiting ones over from its next polls.
#pragma once
#include <cstdint>
#include <deque>

// Whether the program wants the pointer now (a host captures it for the
// program, where the user lets it): the screen in mode 13h and the program
// using the mouse driver.
bool pc_pointer_wanted();

struct pc_buttons {
    struct change {
        uint16_t bit;  // pc_mouse_left, pc_mouse_right or pc_mouse_middle
        bool down;
    };
    std::deque<change> waiting;
};

// A button went down or up: into the driver now when the program has read
// the last change and none waits, else held back. True when handed over.
bool pc_buttons_change(pc_buttons* b, uint16_t bit, bool down);
// Hands over the changes held back, as far as the program has read each
// one before; true when any was handed over.
bool pc_buttons_hand_over(pc_buttons* b);
// The pointer was let go (released, the focus lost): every button up, no
// change held back. True when a button was down.
bool pc_buttons_let_go(pc_buttons* b);
