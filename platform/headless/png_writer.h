// Writes 8-bit RGB pictures as PNG files through libpng.
#pragma once
#include <cstdint>
#include <string>

#include "pc_render.h"

bool PNG_WRITE_RGB(const std::string& path, const pc_rgb_image& image);
// Reads an RGB or RGBA or palette PNG back as RGB (for tests); false on failure.
bool PNG_READ_RGB(const std::string& path, pc_rgb_image* image);
