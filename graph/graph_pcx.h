// PCX pictures: 320x200, 8 bits per pixel in one plane, run-length encoded,
// the 256-colour palette in the last 768 bytes. The header is stored and not
// used: every file is decoded as a 320x200 picture. Untrusted files are safe
// to open: nothing is read outside the file or written outside the picture.
#pragma once
#include <cstdint>

#include "graph_palette.h"

struct pcx_header_typ {
    uint8_t manufacturer;
    uint8_t version;
    uint8_t encoding;
    uint8_t bits_per_pixel;
    int16_t x, y;
    int16_t width, height;
    int16_t horz_res, vert_res;
    uint8_t ega_palette[48];
    uint8_t reserved;
    uint8_t num_color_planes;
    int16_t bytes_per_line;
    int16_t palette_type;
    uint8_t padding[58];
};

struct pcx_picture_typ {
    pcx_header_typ header;
    RGB_color_typ palette[256];  // 0-63
    uint8_t* buffer;             // 64001 bytes: the picture and a spare byte
};

extern uint16_t SPRITE_WIDTH, SPRITE_HEIGHT;

// Allocates the picture buffer (cleared to 0); when it cannot be had, prints
// the PCX_Init message in text mode and ends the program with status 1.
void PCX_INIT(pcx_picture_typ* image);
// The same for a program with work to lose: false, and image->buffer null
// (loads and shows then do nothing), when the buffer cannot be had.
bool graph_pcx_try_init(pcx_picture_typ* image);
// Releases the buffer and sets image->buffer to null (loads and shows of
// such a picture then do nothing).
void PCX_DELETE(pcx_picture_typ* image);
// 1: read; 0: the file cannot be opened (or is no regular file), or the
// picture has no buffer: image and registers unchanged. enable_palette
// non-zero: all 256 registers set too. Past the end of the file every byte
// reads as 255; a file shorter than 768 bytes has no palette, and every
// entry becomes (63, 63, 63).
int16_t PCX_LOAD(const char* filename, pcx_picture_typ* image, int16_t enable_palette);
void PCX_SHOW_BUFFER(pcx_picture_typ* image);
void PCX_SHOW_BUFFER_D(pcx_picture_typ* image);
// A new block of w*h bytes: cell sprite_num of a sheet of w x h cells, 20 to
// a row; pixels outside the picture are 0. Null when it cannot be allocated.
uint8_t* GRAB_SPRITE(pcx_picture_typ* image, int16_t sprite_num, int16_t w, int16_t h);
