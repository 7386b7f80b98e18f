// Glyph codes and Unicode for the formats that name characters by their
// Unicode code point (BMFont ids, a scalable font's character map, the
// character map of a TrueType file written): code c of a font is the
// character c of the code page CP437, as the PC's own character set.
#pragma once
#include <cstdint>

// The code point of code 0-255; -1 for other codes and codes the code
// page does not map.
int32_t CONV_CODE_TO_UNICODE(int code);
// The code of a code point; -1 when the code page has none for it.
int CONV_UNICODE_TO_CODE(int32_t unicode);
