// The host's pointer for the mouse driver: when a program wants it, its
// buttons, and, where the host knows only where the pointer is (no
// captured motion), that place as motion counts. Nothing is lost: a quick
// click is a press and a release within one poll, and a program that reads
// the button word (function 03h) must see both; so a change waits while
// the program has not read the one before it, and the host hands the
// waiting ones over from its next polls.
//
// The place: the programs keep their own pointer from the motion counts
// and stop it at the screen's edges, so the first place the host gives
// sends their pointer to the top left first, by a motion beyond the
// screen, and on to the place once the program has read that motion; each
// later place is the motion from the one before. Relative motion (a
// captured pointer) makes the place unknown again.
#pragma once
#include <cstdint>
#include <deque>

// Whether the program wants the pointer now (a host captures it for the
// program, where the user lets it): the screen in mode 13h and the program
// using the mouse driver.
bool pc_pointer_wanted();

struct pc_pointer {
    // A button change or a place, in the order they came.
    struct event {
        bool is_button = false;
        uint16_t bit = 0;  // pc_mouse_left, pc_mouse_right or pc_mouse_middle
        bool down = false;
        int x = 0, y = 0;  // a place, in picture pixels
    };
    std::deque<event> waiting;
    bool placed = false;  // the program's pointer stands at (x, y)
    bool homing = false;  // the motion to the top left is not read yet
    int x = 0, y = 0;
};

// A button went down or up: into the driver now when the program has read
// what came before, else held back. True when anything was handed over.
bool pc_pointer_button(pc_pointer* p, uint16_t bit, bool down);
// The pointer stands over picture pixel (x, y) (clamped to the screen):
// motion counts as above, held back behind what waits. True when anything
// was handed over.
bool pc_pointer_place(pc_pointer* p, int x, int y);
// Relative motion came (the host counts it itself): the place is unknown.
void pc_pointer_moved(pc_pointer* p);
// Hands over what was held back, as far as the program has read what came
// before each; true when anything was handed over.
bool pc_pointer_hand_over(pc_pointer* p);
// The pointer was let go (released, the focus lost): every button up,
// nothing held back, the place unknown. True when a button was down.
bool pc_pointer_let_go(pc_pointer* p);
