// The guides of a .kvx font (font/kvx_guides.h: the baseline and the top of
// the capitals, kept in NAME.kvx.guides beside the font) as the formats
// carry them: the baseline as the rows of the cell below it
// (conv_options::cell_descent, which BDF, yaff, BMFont and TrueType out
// write), the capitals as their height above it (conv_options::cap_height:
// BDF's CAP_HEIGHT, yaff's cap-height).
#pragma once
#include "conv_font.h"
#include "kvx_guides.h"

// The guides that the options give the font: the baseline from --descent,
// else from the source's own (cell_descent); the capitals from cap_height
// over that baseline (or over the one found from the glyphs). Guides
// outside the cell are left unset.
kvx_guides conv_guides_of(const conv_font& font, const conv_options& options);

// Takes the guides into the options, as a reader of a format that holds
// them would: the baseline as cell_descent, the capitals as cap_height
// (over the baseline, or over the one found from the glyphs when none is
// given; a capitals line under the baseline is dropped). Guides outside
// the font's rows are passed over.
void conv_take_guides(const conv_font& font, const kvx_guides& guides, conv_options* options);
