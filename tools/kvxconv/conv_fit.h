// Fitting a font's fields to what a format gives: the spacing option that
// reproduces a set of advances, and the font palette within a picture's
// full 256-entry palette.
#pragma once
#include <string>
#include <vector>

#include "conv_font.h"

// Gives `font` the first of options 1, 0, 3, 2 under which Putstr advances
// every code with advances[code] >= 0 by that much, else option 4 with the
// advances as its table (codes of -1 advance 0). `advances` has one entry
// per code; entries above 255 are refused.
bool conv_fit_spacing(conv_font* font, const std::vector<int>& advances, std::string* error);

// The shortest run of palette entries, around the end if need be, that
// holds every entry of `colors` (256 entries, 6-bit levels) differing from
// the default VGA palette; all 256 differing gives entries 0-254 and a note.
void conv_palette_run(const std::vector<RGB_color_typ>& colors, conv_font* font, std::vector<std::string>* notes);
