// The Lettra object's life: construction, loading from a .kvx file, the
// built-in font from the ROM 8x8 set, saving, copying in and out of a
// free-standing KVX_Font, and sending the font's palette to the DAC.
//
// Every member that takes new blocks takes all of them first and changes the
// object (or the caller's record) only once they are all there, so a short
// file or a short heap never leaves a font half made.
#include <cstdio>
#include <cstring>

#include "KVX_USE.h"
#include "kvx_record.h"
#include "graph_draw.h"
#include "graph_palette.h"
#include "pc_files.h"
#include "pc_memory.h"
#include "pc_rom_font.h"
#include "pc_video.h"

namespace {

// The three blocks of one font, owned until handed over.
struct kvx_blocks {
    uint8_t* kern_string = nullptr;
    uint8_t* character = nullptr;
    RGB_color_typ* color = nullptr;

    void release() {
        KVX_Font held{};
        held.k.kern_string = kern_string;
        held.character = character;
        held.palette.color = color;
        kvx_record_free(&held);
        *this = kvx_blocks{};
    }
};

// The three block sizes of a font of header `h`, option `kern` and
// `color_num` entries (inside the format). A size of 0 is "no block"
// (farmalloc(0) gives null), which is what the records hold for it.
struct kvx_sizes {
    uint32_t kern_string, character, color;
};
kvx_sizes sizes_of(const KVX_Font_Header& h, uint8_t kern, uint8_t color_num) {
    KVX_Font f{};
    f.h = h;
    f.k.kern = kern;
    f.palette.color_num = color_num;
    return {static_cast<uint32_t>(kvx_kern_block_bytes(f)), static_cast<uint32_t>(kvx_glyph_block_bytes(h)),
            static_cast<uint32_t>(kvx_palette_block_bytes(f.palette))};
}
kvx_sizes sizes_of(const KVX_Font& f) { return sizes_of(f.h, f.k.kern, f.palette.color_num); }

// Takes a block of `size` bytes; true when it is there or none is needed.
template <typename T>
bool take(T** block, uint32_t size) {
    *block = static_cast<T*>(farmalloc(size));
    return size == 0 || *block != nullptr;
}

// Takes all three blocks of sizes `n`; on a short heap none is kept.
bool take_blocks(kvx_blocks* b, const kvx_sizes& n) {
    *b = kvx_blocks{};
    bool ok = take(&b->kern_string, n.kern_string) && take(&b->character, n.character) && take(&b->color, n.color);
    if (!ok) b->release();
    return ok;
}

// Little-endian fields, one byte at a time.
int16_t get_i16(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0] | (p[1] << 8))); }
void put_i16(uint8_t* p, int16_t v) {
    p[0] = static_cast<uint8_t>(uint16_t(v) & 0xFF);
    p[1] = static_cast<uint8_t>(uint16_t(v) >> 8);
}

// Where a font is read from: an open file, or a block of bytes in memory
// (a font compiled into a program). Both give the same bytes to the one
// reader below, so both are checked alike.
struct kvx_source {
    std::FILE* file = nullptr;
    const uint8_t* bytes = nullptr;
    size_t left = 0;

    bool read_exact(void* into, uint32_t size) {
        if (size == 0) return true;
        if (file != nullptr) return std::fread(into, 1, size, file) == size;
        if (bytes == nullptr || size > left) return false;
        std::memcpy(into, bytes, size);
        bytes += size;
        left -= size;
        return true;
    }
};
bool write_exact(std::FILE* f, const void* from, uint32_t size) {
    return size == 0 || std::fwrite(from, 1, size, f) == size;
}

// The whole font of a .kvx file's bytes into `out` and fresh blocks, or
// false with nothing kept: short file, header outside the format, short heap.
bool read_font(kvx_source* f, KVX_Font* out, kvx_blocks* b) {
    uint8_t head[8];
    if (!f->read_exact(head, sizeof head)) return false;
    KVX_Font font{};
    font.h.version = head[0];
    font.h.height = head[1];
    font.h.width = head[2];
    font.h.bits_per_pixel = head[3];
    font.h.character_num = get_i16(head + 4);
    font.h.clear_pixel = head[6];
    font.k.kern = head[7];
    if (!kvx_header_storable(font.h)) return false;

    // The palette's length is known only after the glyph block, so the
    // palette block is taken last.
    *b = kvx_blocks{};
    uint8_t trailer[2];
    const kvx_sizes n = sizes_of(font.h, font.k.kern, 0);
    bool ok = take(&b->kern_string, n.kern_string) && f->read_exact(b->kern_string, n.kern_string) &&
              take(&b->character, n.character) && f->read_exact(b->character, n.character) &&
              f->read_exact(trailer, sizeof trailer);
    if (ok) {
        font.palette.color_num = trailer[0];
        font.palette.color_offset = trailer[1];
        const uint32_t p = sizes_of(font).color;
        ok = take(&b->color, p) && f->read_exact(b->color, p);
    }
    if (!ok) {
        b->release();
        return false;
    }
    font.k.kern_string = b->kern_string;
    font.character = b->character;
    font.palette.color = b->color;
    *out = font;
    return true;
}

// The built-in font into `out` and one fresh block: 8x8, 256 glyphs, codes
// 0-127 from the ROM set and 128-255 blank. False on a short heap.
bool build_rom_font(KVX_Font* out, int16_t bpp, uint16_t color) {
    KVX_Font built{};
    built.h.version = 1;
    built.h.height = 8;
    built.h.width = 8;
    built.h.bits_per_pixel = bpp == 8 ? 8 : 1;
    built.h.character_num = 256;
    built.h.clear_pixel = 0;
    built.k.kern = Mono_Script;
    const uint32_t size = static_cast<uint32_t>(kvx_glyph_block_bytes(built.h));  // 16385 or 2049
    uint8_t* block = static_cast<uint8_t*>(farmalloc(size));
    if (block == nullptr) return false;
    std::memset(block, 0, size);
    const uint8_t* rom = ROM_FONT;  // constant-initialised: safe before main
    if (built.h.bits_per_pixel == 8) {
        const uint8_t fg = static_cast<uint8_t>(color & 0xFF);
        const uint8_t bg = static_cast<uint8_t>(color >> 8);
        for (int g = 0; g < pc_rom_font_glyphs; ++g) {
            for (int r = 0; r < 8; ++r) {
                const uint8_t bits = rom[g * 8 + r];
                for (int x = 0; x < 8; ++x) block[g * 64 + r * 8 + x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    } else {
        std::memcpy(block, rom, pc_rom_font_bytes);
    }
    built.character = block;
    *out = built;
    return true;
}

}  // namespace

Lettra::Lettra(const char* fname) : font{}, transparent(1), video_buffer(pc_vga_memory) {
    Load(fname, 1, 15);
}

Lettra::~Lettra() { Delete(); }

int16_t Lettra::Load(const char* file_name, int16_t bpp, uint16_t color) {
    if (file_name == nullptr) {
        // The built-in font. When its block cannot be had the font held so
        // far stays, whole, and the result is 0.
        KVX_Font built;
        if (!build_rom_font(&built, bpp, color)) return 0;
        Delete();
        font = built;
        return 1;
    }
    kvx_source source;
    source.file = pc_open_read(file_name, "rb");
    if (source.file == nullptr) return 0;
    KVX_Font loaded;
    kvx_blocks blocks;
    bool ok = read_font(&source, &loaded, &blocks);
    std::fclose(source.file);  // read-only: nothing a failed close could lose
    if (!ok) return 0;
    Delete();
    font = loaded;
    return 1;
}

int16_t Lettra::Load(const uint8_t* bytes, size_t size) {
    kvx_source source;
    source.bytes = bytes;
    source.left = bytes != nullptr ? size : 0;
    KVX_Font loaded;
    kvx_blocks blocks;
    if (!read_font(&source, &loaded, &blocks)) return 0;
    Delete();
    font = loaded;
    return 1;
}

void Lettra::Delete() { kvx_record_free(&font); }

void Lettra::Set_Clear(int16_t value) { transparent = value; }

void Lettra::Redirect_Output(uint8_t* buffer) { video_buffer = buffer; }

bool kvx_record_write(std::FILE* f, const KVX_Font& font) {
    if (f == nullptr || !kvx_record_whole(font)) return false;
    const kvx_sizes n = sizes_of(font);
    uint8_t head[8];
    head[0] = font.h.version;
    head[1] = font.h.height;
    head[2] = font.h.width;
    head[3] = font.h.bits_per_pixel;
    put_i16(head + 4, font.h.character_num);
    head[6] = font.h.clear_pixel;
    head[7] = font.k.kern;
    const uint8_t trailer[2] = {font.palette.color_num, font.palette.color_offset};
    return write_exact(f, head, sizeof head) && write_exact(f, font.k.kern_string, n.kern_string) &&
           write_exact(f, font.character, n.character) && write_exact(f, trailer, sizeof trailer) &&
           write_exact(f, font.palette.color, n.color);
}

int16_t Lettra::Save(const char* file_name) {
    // No font, or (what cannot come from Load or Create) a table or a
    // palette missing: refused rather than bytes invented.
    if (!kvx_record_whole(font)) return 0;
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, file_name);
    if (f == nullptr) return 0;
    if (!kvx_record_write(f, font)) {
        pc_replace_abandon(&r);
        return 0;
    }
    return pc_replace_commit(&r) ? 1 : 0;
}

void Lettra::Create(KVX_Font* f) {
    if (f == nullptr || !kvx_record_whole(*f)) return;  // outside the format, or a block missing
    const kvx_sizes n = sizes_of(*f);
    const kvx_sizes held = sizes_of(font);
    if (kvx_record_whole(font) && held.kern_string == n.kern_string && held.character == n.character &&
        held.color == n.color) {
        // The blocks held have the sizes f needs (the editor copies its
        // working copy in after every change, at the same shape): copied into
        // in place, so the copy needs no memory and cannot fail for want of
        // it. memmove: f may be this object's own record.
        if (n.kern_string != 0) std::memmove(font.k.kern_string, f->k.kern_string, n.kern_string);
        std::memmove(font.character, f->character, n.character);
        if (n.color != 0) std::memmove(font.palette.color, f->palette.color, n.color);
        font.h = f->h;
        font.k.kern = f->k.kern;
        font.palette.color_num = f->palette.color_num;
        font.palette.color_offset = f->palette.color_offset;
        return;
    }
    kvx_blocks b;
    if (!take_blocks(&b, n)) return;
    if (n.kern_string != 0) std::memcpy(b.kern_string, f->k.kern_string, n.kern_string);
    std::memcpy(b.character, f->character, n.character);
    if (n.color != 0) std::memcpy(b.color, f->palette.color, n.color);
    // Copied before the old blocks go, so Create(&font) is a plain copy too.
    KVX_Font copy{};
    copy.h = f->h;
    copy.k.kern = f->k.kern;
    copy.k.kern_string = b.kern_string;
    copy.character = b.character;
    copy.palette.color_num = f->palette.color_num;
    copy.palette.color_offset = f->palette.color_offset;
    copy.palette.color = b.color;
    Delete();
    font = copy;
}

void Lettra::Retrieve(KVX_Font* f) {
    if (f == nullptr || font.character == nullptr) return;
    const kvx_sizes n = sizes_of(font);
    kvx_blocks b;
    if (!take_blocks(&b, n)) return;
    if (n.kern_string != 0 && font.k.kern_string != nullptr) std::memcpy(b.kern_string, font.k.kern_string, n.kern_string);
    std::memcpy(b.character, font.character, n.character);
    if (n.color != 0 && font.palette.color != nullptr) std::memcpy(b.color, font.palette.color, n.color);
    f->h = font.h;
    f->k.kern = font.k.kern;
    if (font.k.kern == Font_Defined_Space) f->k.kern_string = b.kern_string;
    f->character = b.character;
    f->palette.color_num = font.palette.color_num;
    f->palette.color_offset = font.palette.color_offset;
    f->palette.color = b.color;
}

void Lettra::Load_Palette() {
    if (font.palette.color == nullptr) return;
    for (int i = 0; i < font.palette.color_num; ++i) {
        // The register number runs past 255 here; the DAC keeps its low 8 bits.
        SET_PALETTE_REGISTER(static_cast<int16_t>(font.palette.color_offset + i), &font.palette.color[i]);
    }
}
