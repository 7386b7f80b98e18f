#include "kvx_format.h"

bool KVX_READ_FILE(const std::string& path, conv_font* out, std::string* error) {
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
    if (target.Save(path.c_str()) == 0) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
