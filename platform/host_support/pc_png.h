// PNG pictures of the screen for hosts: 8-bit RGB written through libpng,
// and read back (for tests).
#pragma once
#include <cstdint>
#include <string>

#include "pc_render.h"

bool pc_png_write_rgb(const std::string& path, const pc_rgb_image& image);
// Reads an RGB or RGBA or palette PNG back as RGB (for tests); false on failure.
bool pc_png_read_rgb(const std::string& path, pc_rgb_image* image);
