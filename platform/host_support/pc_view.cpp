/*
 * Fits the 320x200 picture into a window in whole-number blocks and turns pointer motion into
 * counts. Both sizing functions take ky from the same rounding rule. The remainder of a motion
 * stays in the caller's struct between calls.
 */
#include "pc_view.h"

#include <cmath>

#include "pc_video.h"

// Adding 5 before the division rounds to the nearest: kx 3 gives 41 / 10 = 4.
int pc_view_rows_factor(int kx) { return (kx * 12 + 5) / 10; }

pc_view pc_view_fit(int width, int height) {
    pc_view v;
    for (int kx = 1;; ++kx) {
        int ky = pc_view_rows_factor(kx);
        if (pc_screen_w * kx > width || pc_screen_h * ky > height) break;
        v.kx = kx;
        v.ky = ky;
    }
    v.w = pc_screen_w * v.kx;
    v.h = pc_screen_h * v.ky;
    v.x = width > v.w ? (width - v.w) / 2 : 0;
    v.y = height > v.h ? (height - v.h) / 2 : 0;
    return v;
}

pc_view pc_view_first_size(int desktop_w, int desktop_h) {
    constexpr int largest = 4;  // 1280x1000
    pc_view v;
    v.kx = largest;
    if (desktop_w > 0 && desktop_h > 0) {
        v = pc_view_fit(desktop_w, desktop_h);
        if (v.kx > largest) v.kx = largest;
    }
    // Capping kx leaves ky from the larger fit, so it is derived again.
    v.ky = pc_view_rows_factor(v.kx);
    v.x = v.y = 0;
    v.w = pc_screen_w * v.kx;
    v.h = pc_screen_h * v.ky;
    return v;
}

void pc_motion_counts(pc_motion* m, double xrel, double yrel, double view_w, double view_h,
                          int* dx, int* dy) {
    if (view_w <= 0 || view_h <= 0) {
        *dx = *dy = 0;
        return;
    }
    // In a view 960 wide a move of 1 adds a third of a count, so the third such move yields 1.
    m->rest_x += xrel * pc_screen_w / view_w;
    m->rest_y += yrel * pc_screen_h / view_h;
    // A hair below a whole count is that count: 4.8 rows a pixel must not
    // lose one to rounding after five moves of 4.8.
    constexpr double epsilon = 1e-9;
    double whole_x = std::trunc(m->rest_x + (m->rest_x < 0 ? -epsilon : epsilon));
    double whole_y = std::trunc(m->rest_y + (m->rest_y < 0 ? -epsilon : epsilon));
    m->rest_x -= whole_x;
    m->rest_y -= whole_y;
    *dx = static_cast<int>(whole_x);
    *dy = static_cast<int>(whole_y);
}
