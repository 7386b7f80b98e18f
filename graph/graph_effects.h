// Palette effects: a fade to black, a fade up to a picture's palette, and a
// flame that burns the screen from the bottom up with a 48-colour fire
// palette. Each fade pass and flame frame is handed to the host to show.
#pragma once
#include <cstdint>

#include "graph_palette.h"
#include "graph_pcx.h"

extern const RGB_color_typ FLAME_PALETTE[48];

void FADE_OUT();
void FADE_IN(pcx_picture_typ* image);
void SET_FLAME_PALETTE(const RGB_color_typ* colors);
void FLAME_OUT();

// The random source of FLAME_OUT: values 0-32767 (a seedable generator of
// the library's own, so tests can repeat a flame).
int16_t graph_random();
void graph_seed_random(uint32_t seed);
