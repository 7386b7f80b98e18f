// Draws a line of text in a .kvx font into a 320x200 frame of palette
// indexes, as the VGA's mode 13h holds one, and writes it as a PNG in the
// VGA's default colours. The font comes once from a file (naples.kvx, found
// as the toolkit's own programs find it) and once from the C array that
// `kvxconv naples.kvx naples_font.h` wrote.    Usage: hello_kvx OUTPUT.png
#include <png.h>

#include <cstdio>
#include <vector>

#include "KVX_USE.h"
#include "naples_font.h"
#include "pc_data.h"

int main(int argc, char** argv) {
    std::vector<uint8_t> frame(320 * 200, 1);  // 1: blue
    Lettra from_file(pc_data_path("naples.kvx").c_str()), from_array(nullptr);
    if (argc != 2 || from_file.font.character == nullptr || !from_array.Load(naples_font, naples_font_size)) {
        std::fprintf(stderr, "usage: hello_kvx OUTPUT.png (with naples.kvx here or installed)\n");
        return 1;
    }
    from_file.Redirect_Output(frame.data());
    from_array.Redirect_Output(frame.data());
    from_file.Putstr(8, 8, "Hello from naples.kvx!", 15);  // 15: white
    from_array.Putstr(8, 28, "Hello from a C array!", 14);  // 14: yellow
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        RGB_color_typ c;
        GET_PALETTE_REGISTER(int16_t(i), &c);  // 6 bits a component
        colours[i] = {png_byte(c.red * 255 / 63), png_byte(c.green * 255 / 63), png_byte(c.blue * 255 / 63)};
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION, png.width = 320, png.height = 200;
    png.format = PNG_FORMAT_RGB_COLORMAP, png.colormap_entries = 256;
    return png_image_write_to_file(&png, argv[1], 0, frame.data(), 320, colours) ? 0 : 1;
}
