/*
 * Saves an RGB image to a PNG file row by row and loads one back through libpng's simplified API,
 * both with tightly packed rows of three bytes per pixel.
 */
#include "pc_png.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool pc_png_write_rgb(const std::string& path, const pc_rgb_image& image) {
    // Checked before the open, since mode "wb" would already have emptied an existing file.
    if (image.width <= 0 || image.height <= 0) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A libpng error in a later write call jumps back here, so the partly written file is closed
    // and deleted. The null test comes first because png_jmpbuf needs a live png.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.rgb.data() + size_t(y) * image.width * 3);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

bool pc_png_read_rgb(const std::string& path, pc_rgb_image* image) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(img.width);
    image->height = static_cast<int>(img.height);
    image->rgb.resize(PNG_IMAGE_SIZE(img));
    // Stride 0 means packed rows. By now the size fields and the buffer have changed, even if
    // decoding fails.
    if (!png_image_finish_read(&img, nullptr, image->rgb.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    return true;
}
