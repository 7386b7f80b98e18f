// GET_CHARACTER_FROM and PCX_2_FONT: taking a glyph from a PCX picture.
#include "KVXMAKER.h"

void GET_CHARACTER_FROM() {}
void PCX_2_FONT(uint8_t*, uint16_t, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t,
                uint32_t) {}
