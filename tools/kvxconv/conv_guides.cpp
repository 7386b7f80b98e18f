/*
 * Converts between guide rows, counted from the top of the cell, and the options' heights, counted
 * from the baseline.
 */
#include "conv_guides.h"

#include "conv_codepage.h"

kvx_guides conv_guides_of(const conv_font& font, const conv_options& options) {
    kvx_guides g;
    const bool known = options.descent >= 0 || (options.cell_descent >= 0 && options.cell_descent <= font.height);
    const int descent = conv_writer_descent(font, options);
    const int standing = font.height - 1 - descent;  // the row the glyphs stand on
    if (known && standing >= 0) g.baseline = standing;
    // Both end rows count: in 16 rows with a descent of 4, standing is 11 and a cap height of 10
    // gives row 2.
    if (options.cap_height > 0 && standing - options.cap_height + 1 >= 0) g.capitals = standing - options.cap_height + 1;
    return g;
}

void conv_take_guides(const conv_font& font, const kvx_guides& guides, conv_options* options) {
    const kvx_guides g = kvx_guides_within(guides, font.height);
    if (g.baseline >= 0) options->cell_descent = font.height - 1 - g.baseline;
    if (g.capitals >= 0) {
        // Worked out after cell_descent is set, so that a baseline just taken can count.
        const int standing = font.height - 1 - conv_writer_descent(font, *options);
        if (g.capitals <= standing) options->cap_height = standing - g.capitals + 1;
    }
}
