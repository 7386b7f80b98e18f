// Where the 320x200 picture lies in a host's window (the SDL window, the
// web page's canvas) and how the pointer's motion becomes mouse counts.
// Plain arithmetic, no SDL, no browser: the tests call it directly.
//
// The picture is shown crisp: every picture pixel is a block of kx x ky
// window pixels, whole numbers, chosen so that ky / kx is as near 1.2 (the
// 4:3 screen's pixel aspect) as whole numbers allow: 1x1, 2x2, 3x4, 4x5,
// 5x6 (exactly 4:3), 6x7, ... The largest that fits is used, centred, with
// black bars. Text mode (640x400 cells of 8x16) fills the same rectangle.
#pragma once

struct pc_view {
    int kx = 1, ky = 1;   // window pixels per picture pixel, across and down
    int x = 0, y = 0;     // top left of the picture in the window
    int w = 320, h = 200; // its size: 320 * kx by 200 * ky
};

// The factors for picture scale kx: ky = kx * 1.2, rounded.
int pc_view_rows_factor(int kx);
// The largest picture that fits in an area of width x height, centred
// (1x1 at the top left when not even that fits).
pc_view pc_view_fit(int width, int height);
// The first window size: the largest picture up to 4x5 (1280x1000) that
// fits in the usable desktop area given (0 x 0: unknown, 4x5).
pc_view pc_view_first_size(int desktop_w, int desktop_h);

// Relative pointer motion to mouse counts: one count is one picture pixel
// of the window's picture, whatever its size. The fraction of a count is
// kept for the next motion, never lost.
struct pc_motion {
    double rest_x = 0, rest_y = 0;
};
// xrel, yrel: motion in the same units as view_w, view_h (the picture's
// size in the window). Sets the whole counts in *dx, *dy.
void pc_motion_counts(pc_motion* m, double xrel, double yrel, double view_w, double view_h,
                          int* dx, int* dy);
