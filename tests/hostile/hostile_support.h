// What the fuzz targets, the bad-file tests and the monkey test share:
// writing bytes to a file, a private scratch folder, and comparing two font
// records field by field with a message that says where they differ.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "kvx_record.h"

// Writes `size` bytes to `path`, replacing what was there; false on failure.
inline bool hostile_write(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
    return std::fclose(f) == 0 && ok;
}

inline std::vector<uint8_t> hostile_read(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

// A fresh folder of this process's own, in memory where the machine has a
// RAM disk (fast for millions of small files), else in the temporary folder.
inline std::string hostile_scratch_dir(const char* what) {
    const char* base = std::getenv("KVX_HOSTILE_TMP");
    if (base == nullptr) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string dir = std::string(base) + "/kvx-" + what + "-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    return dir;
}

// Empty when a and b hold the same font (header, spacing option, advance
// table, glyph block by the size rule, palette); else what differs first.
inline std::string hostile_font_difference(const KVX_Font& a, const KVX_Font& b) {
    if (a.h.version != b.h.version || a.h.height != b.h.height || a.h.width != b.h.width ||
        a.h.bits_per_pixel != b.h.bits_per_pixel || a.h.character_num != b.h.character_num ||
        a.h.clear_pixel != b.h.clear_pixel)
        return "headers differ";
    if (a.k.kern != b.k.kern) return "spacing options differ";
    if ((a.character == nullptr) != (b.character == nullptr)) return "only one has a glyph block";
    if (a.character == nullptr) return "";  // two empty objects
    if (!kvx_header_storable(a.h)) return "header outside the format";
    if (a.k.kern == Font_Defined_Space && a.h.character_num > 0) {
        if (a.k.kern_string == nullptr || b.k.kern_string == nullptr)
            return "an advance table is missing";
        if (std::memcmp(a.k.kern_string, b.k.kern_string, size_t(a.h.character_num)) != 0)
            return "advance tables differ";
    }
    if (std::memcmp(a.character, b.character, size_t(kvx_glyph_block_bytes(a.h))) != 0)
        return "glyph blocks differ";
    if (a.palette.color_num != b.palette.color_num || a.palette.color_offset != b.palette.color_offset)
        return "palette ranges differ";
    if (a.palette.color_num > 0) {
        if (a.palette.color == nullptr || b.palette.color == nullptr) return "a palette is missing";
        if (std::memcmp(a.palette.color, b.palette.color, 3u * a.palette.color_num) != 0)
            return "palettes differ";
    }
    return "";
}
