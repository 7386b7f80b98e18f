// Palette effects: fades of all 256 registers and the flame that burns the
// screen from the bottom up. The DAC itself holds the fade's state (each
// pass reads the registers anew); each fade pass and flame frame is handed
// to the host, which shows it and paces it in a window (headless: no wait).
#include "graph_effects.h"

#include <cmath>

#include "graph_draw.h"
#include "pc_video.h"

namespace {

constexpr int fade_passes = 64;
constexpr int leads = 8;
constexpr int flame_frames = 20;
constexpr int flame_colors = 48;

// The C library's classic generator: 31 bits of state, 15 bits out.
uint32_t random_state = 1;

// r(n): 0 .. n - 1 from the next value g of the generator, as g * n / 32768.
int16_t random_below(int n) { return static_cast<int16_t>((int32_t{graph_random()} * n) / 32768); }

// The accelerations of a ramp of length d_max falling away from a lead of
// acceleration a: the column at distance m gets trunc(a^((d_max - m) / d_max) + 1),
// worked as 10^(d / k) with k = d_max / log10(a) in single precision.
template <typename Column>
void ramp(int16_t d_max, int16_t a, Column column_at) {
    const float k = static_cast<float>(d_max) / static_cast<float>(std::log10(static_cast<double>(a)));
    for (int m = 1; m <= d_max - 1; ++m) {
        const float d = static_cast<float>(d_max - m);
        const float exponent = d / k;
        column_at(m) = static_cast<int16_t>(std::pow(10.0, static_cast<double>(exponent)) + 1.0);
    }
}

}  // namespace

const RGB_color_typ FLAME_PALETTE[48] = {
    {0, 0, 0},    {3, 0, 0},    {7, 0, 0},    {12, 0, 0},   {16, 0, 0},   {20, 0, 0},   {24, 0, 0},   {29, 0, 0},
    {33, 0, 0},   {37, 0, 0},   {41, 0, 0},   {46, 0, 0},   {50, 0, 0},   {54, 0, 0},   {58, 0, 0},   {63, 0, 0},
    {63, 3, 0},   {63, 7, 0},   {63, 11, 0},  {63, 15, 0},  {63, 19, 0},  {63, 23, 0},  {63, 27, 0},  {63, 31, 0},
    {63, 35, 0},  {63, 39, 0},  {63, 43, 0},  {63, 47, 0},  {63, 51, 0},  {63, 55, 0},  {63, 59, 0},  {63, 63, 0},
    {63, 63, 7},  {63, 63, 15}, {63, 63, 23}, {63, 63, 30}, {63, 63, 38}, {57, 57, 34}, {51, 51, 31}, {45, 45, 27},
    {39, 39, 23}, {34, 34, 20}, {28, 28, 16}, {22, 22, 13}, {16, 16, 9},  {10, 10, 6},  {5, 5, 2},    {0, 0, 0},
};

int16_t graph_random() {
    random_state = random_state * 1103515245u + 12345u;
    return static_cast<int16_t>((random_state >> 16) & 0x7FFF);
}

void graph_seed_random(uint32_t seed) { random_state = seed; }

void FADE_OUT() {
    for (int pass = 0; pass < fade_passes; ++pass) {
        for (int i = 0; i < 256; ++i) {
            RGB_color_typ c;
            GET_PALETTE_REGISTER(static_cast<int16_t>(i), &c);
            if (c.red > 0) --c.red;
            if (c.green > 0) --c.green;
            if (c.blue > 0) --c.blue;
            SET_PALETTE_REGISTER(static_cast<int16_t>(i), &c);
        }
        pc_video_wait_frame();
    }
}

void FADE_IN(pcx_picture_typ* image) {
    if (image == nullptr) return;
    for (int pass = 0; pass < fade_passes; ++pass) {
        for (int i = 0; i < 256; ++i) {
            const RGB_color_typ& target = image->palette[i];
            RGB_color_typ c;
            GET_PALETTE_REGISTER(static_cast<int16_t>(i), &c);
            if (c.red < target.red) ++c.red;  // never darkens a register
            if (c.green < target.green) ++c.green;
            if (c.blue < target.blue) ++c.blue;
            SET_PALETTE_REGISTER(static_cast<int16_t>(i), &c);
        }
        pc_video_wait_frame();
    }
}

void SET_FLAME_PALETTE(const RGB_color_typ* colors) {
    SET_PALETTE_SECTION(0, flame_colors, FLAME_PALETTE);
    if (colors != nullptr) SET_PALETTE_SECTION(flame_colors, 256 - flame_colors, colors);
}

void FLAME_OUT() {
    uint8_t color[pc_screen_w];
    int16_t op[pc_screen_w], np[pc_screen_w], accel[pc_screen_w];
    int16_t lead_p[leads], lead_accel[leads];

    // Eight lead columns, one in each 40-column strip, climbing 10-19 rows a frame.
    for (int i = 0; i < leads; ++i) {
        lead_accel[i] = static_cast<int16_t>(random_below(10) + 10);
        lead_p[i] = static_cast<int16_t>(random_below(40) + 40 * i);
    }
    for (int16_t& a : accel) a = 1;
    for (int i = 0; i < leads; ++i) accel[lead_p[i]] = lead_accel[i];

    // Ramps fall from each lead towards the valleys between them (and the
    // screen's edges); columns no ramp reaches stay at 1.
    if (lead_p[0] != 0)
        ramp(lead_p[0], lead_accel[0], [&](int m) -> int16_t& { return accel[lead_p[0] - m]; });
    for (int c = 0; c < leads - 1; ++c) {
        const int16_t d_max = static_cast<int16_t>((lead_p[c + 1] - lead_p[c]) / 2);
        ramp(d_max, lead_accel[c], [&](int m) -> int16_t& { return accel[lead_p[c] + m]; });
        ramp(d_max, lead_accel[c + 1], [&](int m) -> int16_t& { return accel[lead_p[c + 1] - m]; });
    }
    if (lead_p[leads - 1] != pc_screen_w - 1)
        ramp(static_cast<int16_t>(pc_screen_w - lead_p[leads - 1]), lead_accel[leads - 1],
             [&](int m) -> int16_t& { return accel[lead_p[leads - 1] + m]; });

    for (int i = 0; i < pc_screen_w; ++i) {
        np[i] = pc_screen_h;
        op[i] = pc_screen_h;
        color[i] = static_cast<uint8_t>(random_below(15));
    }

    SET_FLAME_PALETTE(nullptr);

    // Each frame paints, in every live column, a band of accel rows straight
    // above the last one, one palette index further on.
    for (int frame = 0; frame < flame_frames; ++frame) {
        for (int i = 0; i < pc_screen_w; ++i) {
            if (np[i] <= 0) continue;
            op[i] = np[i];
            np[i] = static_cast<int16_t>(np[i] - accel[i]);
            for (int row = op[i] - 1; row >= np[i] && row >= 0; --row) VIDEO_BUFFER[row * pc_screen_w + i] = color[i];
            if (++color[i] > flame_colors - 1) color[i] = 0;
        }
        pc_video_wait_frame();
    }
}
