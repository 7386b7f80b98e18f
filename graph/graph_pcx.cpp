// PCX pictures: the 128-byte header, the run-length encoded pixels and the
// 256-colour palette in the last 768 bytes of the file. Every file is decoded
// as a 320x200 picture whatever its header says; untrusted files are safe:
// the decoder reads only what the file holds (the end of the file reads as
// byte 255, as the C library's EOF taken as a byte) and writes only the
// picture's 64001-byte buffer.
#include "graph_pcx.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "graph_draw.h"
#include "pc_console.h"
#include "pc_files.h"
#include "pc_memory.h"
#include "pc_video.h"

namespace {

constexpr uint32_t buffer_bytes = pc_frame_bytes + 1;  // the picture and a spare byte
constexpr int header_bytes = 128;
constexpr int palette_bytes = 768;
constexpr uint8_t end_of_file = 255;

// What a well-formed file can hold: the header, at worst two bytes for every
// byte of the buffer, the palette's marker byte and the palette. One read of
// this size takes the whole of such a file (a read of a regular file stops
// short only at its end), so a load costs its open, one read and a close;
// only a longer file (runs of length 0, bytes after the palette) is read on
// in pieces of this size.
constexpr size_t read_bytes = header_bytes + 2 * size_t{buffer_bytes} + 1 + palette_bytes;
uint8_t read_buffer[read_bytes];

// The file as a stream of bytes, 255 once it is used up.
struct byte_source {
    int fd;
    size_t length = 0, position = 0;
    bool exhausted = false;
    bool whole = false;  // the first read took the whole file: it is all in read_buffer

    explicit byte_source(int file) : fd(file) {
        refill();
        whole = exhausted;
    }

    void refill() {
        position = 0;
        length = 0;
        if (exhausted) return;
        const ssize_t n = ::read(fd, read_buffer, read_bytes);
        length = n > 0 ? static_cast<size_t>(n) : 0;
        if (length < read_bytes) exhausted = true;
    }

    uint8_t next() {
        if (position == length) {
            if (exhausted) return end_of_file;
            refill();
            if (length == 0) return end_of_file;
        }
        return read_buffer[position++];
    }
};

int16_t le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// The header's fields from its 128 bytes, little-endian, at their offsets.
void parse_header(const uint8_t* h, pcx_header_typ* header) {
    header->manufacturer = h[0];
    header->version = h[1];
    header->encoding = h[2];
    header->bits_per_pixel = h[3];
    header->x = le16(h + 4);
    header->y = le16(h + 6);
    header->width = le16(h + 8);
    header->height = le16(h + 10);
    header->horz_res = le16(h + 12);
    header->vert_res = le16(h + 14);
    std::memcpy(header->ega_palette, h + 16, 48);
    header->reserved = h[64];
    header->num_color_planes = h[65];
    header->bytes_per_line = le16(h + 66);
    header->palette_type = le16(h + 68);
    std::memcpy(header->padding, h + 70, 58);
}

// Room the fast steps need ahead of them: the longest run (63) and the
// 16-byte store of a short run both fit.
constexpr uint32_t fast_room = 64;

// Codes below 192 are one pixel; a code 192 + n is followed by the value of
// a run of n pixels (n = 0 stores nothing). A run is cut at the buffer's end.
void decode_pixels(byte_source& source, uint8_t* buffer) {
    uint32_t produced = 0;
    while (produced < buffer_bytes) {
        // Away from the buffer's end and with both bytes of a step at hand,
        // the steps run on local positions (a store into the picture may
        // alias anything, so positions kept in the source would be stored
        // and loaded again at every byte). A run of up to 16 pixels is one
        // 16-byte store; what it stores past the run is overwritten by the
        // steps that follow, since the decoder always fills the whole buffer.
        size_t at = source.position;
        const size_t end = source.length;
        while (at + 2 <= end && produced + fast_room <= buffer_bytes) {
            const uint8_t code = read_buffer[at];
            if (code < 192) {
                buffer[produced++] = code;
                ++at;
                continue;
            }
            const uint8_t value = read_buffer[at + 1];
            const uint32_t n = code - 192u;
            at += 2;
            const uint64_t pattern = value * 0x0101010101010101ull;
            std::memcpy(buffer + produced, &pattern, 8);
            std::memcpy(buffer + produced + 8, &pattern, 8);
            if (n > 16) std::memset(buffer + produced + 16, value, n - 16);
            produced += n;
        }
        source.position = at;
        if (produced >= buffer_bytes) break;

        // Near either end: one step at a time, reading through the source.
        const uint8_t code = source.next();
        if (code < 192) {
            buffer[produced++] = code;
            continue;
        }
        const uint8_t value = source.next();
        const uint32_t run = std::min<uint32_t>(code - 192u, buffer_bytes - produced);
        std::memset(buffer + produced, value, run);
        produced += run;
    }
}

// The last 768 bytes of the file, each shifted to the DAC's 0-63: from the
// bytes read when the whole file is there, else read from its end. A file
// too short to hold them has no palette: every byte reads as the end of the
// file (255), so every entry becomes (63, 63, 63).
void read_palette(const byte_source& source, RGB_color_typ* palette) {
    uint8_t bytes[palette_bytes];
    std::memset(bytes, end_of_file, sizeof bytes);
    if (source.whole) {
        if (source.length >= palette_bytes)
            std::memcpy(bytes, read_buffer + source.length - palette_bytes, palette_bytes);
    } else {
        struct stat st;
        if (::fstat(source.fd, &st) == 0 && st.st_size >= palette_bytes)
            (void)::pread(source.fd, bytes, palette_bytes, st.st_size - palette_bytes);  // bytes unread stay 255
    }
    for (int i = 0; i < 256; ++i) {
        palette[i].red = static_cast<uint8_t>(bytes[i * 3] >> 2);
        palette[i].green = static_cast<uint8_t>(bytes[i * 3 + 1] >> 2);
        palette[i].blue = static_cast<uint8_t>(bytes[i * 3 + 2] >> 2);
    }
}

}  // namespace

uint16_t SPRITE_WIDTH = 16, SPRITE_HEIGHT = 16;

bool graph_pcx_try_init(pcx_picture_typ* image) {
    image->buffer = static_cast<uint8_t*>(farmalloc(buffer_bytes));
    if (image->buffer == nullptr) return false;
    std::memset(image->buffer, 0, buffer_bytes);
    return true;
}

void PCX_INIT(pcx_picture_typ* image) {
    if (!graph_pcx_try_init(image)) {
        SETMODE(3);
        dos::printf("\nOh dear! We couldn't allocate the PCX screen buffer.");
        dos::printf("\nCheck your memory with the mem command, and please");
        dos::printf("\nnotify us if this error persists.");
        dos::printf("\nYou have %lu bytes left and occured in", static_cast<unsigned long>(farcoreleft()));
        dos::printf("\nfunction PCX_Init.");
        dos::exit(1);
    }
}

void PCX_DELETE(pcx_picture_typ* image) {
    farfree(image->buffer);
    image->buffer = nullptr;  // a later load or show then does nothing
}

int16_t PCX_LOAD(const char* filename, pcx_picture_typ* image, int16_t enable_palette) {
    if (filename == nullptr || image == nullptr || image->buffer == nullptr) return 0;
    const int file = pc_open_read_fd(filename);
    if (file < 0) return 0;

    byte_source source(file);
    uint8_t header[header_bytes];
    for (uint8_t& byte : header) byte = source.next();
    parse_header(header, &image->header);
    decode_pixels(source, image->buffer);
    read_palette(source, image->palette);
    ::close(file);  // read-only: nothing a failed close could lose

    if (enable_palette != 0)
        for (int i = 0; i < 256; ++i) SET_PALETTE_REGISTER(static_cast<int16_t>(i), &image->palette[i]);
    return 1;
}

void PCX_SHOW_BUFFER(pcx_picture_typ* image) {
    if (image->buffer != nullptr) std::memcpy(VIDEO_BUFFER, image->buffer, pc_frame_bytes);
}

void PCX_SHOW_BUFFER_D(pcx_picture_typ* image) {
    if (image->buffer != nullptr && DOUBLE_BUFFER != nullptr)
        std::memcpy(DOUBLE_BUFFER, image->buffer, pc_frame_bytes);
}

uint8_t* GRAB_SPRITE(pcx_picture_typ* image, int16_t sprite_num, int16_t w, int16_t h) {
    // An empty or negative cell has no bytes to hand out (farmalloc(0) is null, as on DOS).
    if (w <= 0 || h <= 0) return nullptr;
    auto* sprite = static_cast<uint8_t*>(farmalloc(uint32_t(w) * uint32_t(h)));
    if (sprite == nullptr) return nullptr;
    // Cells 20 to a row; a negative number counts back from the first cell
    // (C's division), and pixels of the cell outside the picture are 0.
    const long x0 = long{sprite_num % 20} * w;
    const long y0 = long{sprite_num / 20} * h;
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            const long px = x0 + x, py = y0 + y;
            const bool inside = image->buffer != nullptr && px >= 0 && px < pc_screen_w && py >= 0 && py < pc_screen_h;
            sprite[y * w + x] = inside ? image->buffer[py * pc_screen_w + px] : 0;
        }
    }
    return sprite;
}
