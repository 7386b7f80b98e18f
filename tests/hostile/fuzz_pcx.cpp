// Fuzz target of the PCX loader: any bytes as a picture file. PCX_LOAD must
// decode them as the run-length rules say (the end of the file reads as
// byte 255, runs stop at the buffer's end, the palette is the last 768
// bytes shifted to 0-63, or all 63 when the file is shorter), never outside
// the 64001-byte buffer; the picture then goes to the screen and the double
// buffer, and the cells of a sheet (of a cell size the file picks) where
// the cutting has its cases are cut out, cells that reach past the picture
// included, each holding the picture's pixels (0 outside it).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "GRAPH.h"
#include "hostile_support.h"
#include "pc_dac.h"
#include "pc_memory.h"

namespace {

std::string input_path;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_pcx: %s\n", what);
    std::abort();
}

// The decoder's result, worked out the plain way.
struct expected_picture {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(64001, 0);
    RGB_color_typ palette[256];
};

void expect_picture(const uint8_t* d, size_t size, expected_picture* e) {
    size_t at = 128;
    auto next = [&]() -> uint8_t { return at < size ? d[at++] : (at++, uint8_t{255}); };
    size_t produced = 0;
    while (produced < 64001) {
        const uint8_t code = next();
        if (code < 192) {
            e->buffer[produced++] = code;
        } else {
            const uint8_t value = next();
            for (int i = 0; i < code - 192 && produced < 64001; ++i) e->buffer[produced++] = value;
        }
    }
    for (int i = 0; i < 256; ++i) {
        const uint8_t* p = size >= 768 ? d + size - 768 + 3 * i : nullptr;
        e->palette[i] = p ? RGB_color_typ{uint8_t(p[0] >> 2), uint8_t(p[1] >> 2), uint8_t(p[2] >> 2)}
                          : RGB_color_typ{63, 63, 63};
    }
}

// Cuts cell n of a sheet of w x h cells and checks it holds the picture's
// pixels (0 outside it).
void cut_cell(pcx_picture_typ* picture, int n, int w, int h) {
    uint8_t* cell = GRAB_SPRITE(picture, static_cast<int16_t>(n), static_cast<int16_t>(w), static_cast<int16_t>(h));
    if (cell == nullptr) fault("GRAB_SPRITE found no memory");
    const int x0 = (n % 20) * w, y0 = (n / 20) * h;
    // The columns of the cell inside the picture, then row by row.
    const int left = x0 < 0 ? -x0 : 0, right = x0 + w > 320 ? 320 - x0 : w;
    static const uint8_t zeros[64] = {};
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = cell + y * w;
        const int py = y0 + y;
        if (py < 0 || py >= 200 || left >= right) {
            if (std::memcmp(row, zeros, size_t(w)) != 0) fault("a cell outside the picture is not 0");
            continue;
        }
        if (std::memcmp(row, zeros, size_t(left)) != 0 ||
            std::memcmp(row + left, picture->buffer + py * 320 + x0 + left, size_t(right - left)) != 0 ||
            std::memcmp(row + right, zeros, size_t(w - right)) != 0)
            fault("a cell does not hold the picture's pixels");
    }
    farfree(cell);
}

// The cells of a sheet where the cutting has its cases: the negative
// numbers, the first row, one row the file picks (`band`), the row across
// the picture's bottom edge, the row wholly below it and the first cells
// after that; each row's cells past the right edge with it.
void cut_sheet(pcx_picture_typ* picture, int w, int h, int band) {
    const int rows = (200 + h - 1) / h + 1;  // one row of cells wholly below the picture
    for (int n = -21; n < 20; ++n) cut_cell(picture, n, w, h);
    for (int row : {band % rows, 199 / h, rows - 1}) {
        if (row == 0) continue;
        for (int n = row * 20; n < row * 20 + 20; ++n) cut_cell(picture, n, w, h);
    }
    for (int n = rows * 20; n < rows * 20 + 3; ++n) cut_cell(picture, n, w, h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    input_path = hostile_scratch_dir("fuzz-pcx") + "/input.pcx";
    INIT_DOUBLE_BUFFER();
    std::atexit([] {
        unlink(input_path.c_str());
        rmdir(input_path.substr(0, input_path.rfind('/')).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!hostile_write(input_path, data, size)) fault("cannot write the input file");
    const uint32_t heap_before = pc_memory_bytes_in_use();
    const bool set_palette = size > 1 && (data[1] & 1);  // the version byte picks
    pcx_picture_typ picture;
    PCX_INIT(&picture);
    if (PCX_LOAD(input_path.c_str(), &picture, set_palette ? 1 : 0) != 1) fault("PCX_LOAD refused a file");

    static expected_picture e;
    expect_picture(data, size, &e);
    if (std::memcmp(picture.buffer, e.buffer.data(), 64001) != 0) fault("the pixels are not the file's");
    for (int i = 0; i < 256; ++i) {
        const RGB_color_typ& p = picture.palette[i];
        if (p.red != e.palette[i].red || p.green != e.palette[i].green || p.blue != e.palette[i].blue)
            fault("the palette is not the file's");
        if (set_palette) {
            RGB_color_typ r;
            GET_PALETTE_REGISTER(static_cast<int16_t>(i), &r);
            if (r.red != p.red || r.green != p.green || r.blue != p.blue)
                fault("the registers do not hold the picture's palette");
        }
    }
    uint8_t header[128];
    for (size_t i = 0; i < 128; ++i) header[i] = i < size ? data[i] : 255;
    if (picture.header.manufacturer != header[0] || picture.header.bits_per_pixel != header[3] ||
        uint16_t(picture.header.width) != uint16_t(header[8] | header[9] << 8) ||
        uint16_t(picture.header.palette_type) != uint16_t(header[68] | header[69] << 8) ||
        picture.header.padding[57] != header[127])
        fault("the header is not the file's");

    PCX_SHOW_BUFFER(&picture);
    PCX_SHOW_BUFFER_D(&picture);
    if (std::memcmp(VIDEO_BUFFER, picture.buffer, 64000) != 0 ||
        std::memcmp(DOUBLE_BUFFER, picture.buffer, 64000) != 0)
        fault("the picture was not shown whole");

    // One sheet a picture, its cell size taken from the file itself (the
    // header's x and y bytes), so the campaign cuts sheets of every size.
    const int w = 4 + (size > 4 ? data[4] % 48 : 12), h = 4 + (size > 6 ? data[6] % 48 : 12);
    cut_sheet(&picture, w, h, size > 8 ? data[8] : 0);
    for (const auto& empty : {std::pair{0, 16}, std::pair{16, 0}, std::pair{-4, 5}})
        if (GRAB_SPRITE(&picture, 3, static_cast<int16_t>(empty.first), static_cast<int16_t>(empty.second)) != nullptr)
            fault("an empty cell got a block");

    PCX_DELETE(&picture);
    if (pc_memory_bytes_in_use() != heap_before) fault("a block was not given back");
    return 0;
}
