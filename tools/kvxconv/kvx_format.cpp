#include "kvx_format.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include "conv_files.h"

bool KVX_READ_FILE(const std::string& path, conv_font* out, std::string* error) {
    // A .kvx file in gzip is never taken for a font as its packed bytes are.
    std::vector<uint8_t> bytes;
    bool unpacked = false;
    if (CONV_READ_FILE(path, &bytes, error, &unpacked) && unpacked) {
        *error = path + " is a gzip'd .kvx font: unpack it first (zcat " + path + " > font.kvx)";
        return false;
    }
    Lettra font(nullptr);
    font.Delete();
    if (font.Load(path.c_str(), 1, 15) == 0 || font.font.character == nullptr) {
        *error = "cannot read " + path + " as a .kvx font (missing, unreadable, short or outside the format)";
        return false;
    }
    return CONV_FROM_LETTRA(font, out, error);
}

bool KVX_WRITE_FILE(const conv_font& font, const std::string& path, std::string* error) {
    Lettra target(nullptr);
    if (!CONV_TO_LETTRA(font, &target, error)) return false;
    errno = 0;
    if (target.Save(path.c_str()) == 0) {
        *error = "cannot write " + path + CONV_WRITE_REASON(path, errno);
        return false;
    }
    return true;
}
