#include "conv_codepage.h"

#include <iconv.h>

#include <array>
#include <map>

namespace {

struct code_page {
    std::array<int32_t, 256> unicode{};
    std::map<int32_t, int> code;

    code_page() {
        unicode.fill(-1);
        iconv_t cd = iconv_open("UTF-32LE", "CP437");
        if (cd == iconv_t(-1)) return;
        for (int c = 0; c < 256; ++c) {
            char in = char(c);
            unsigned char out[8] = {};
            char* pin = &in;
            char* pout = reinterpret_cast<char*>(out);
            size_t in_left = 1, out_left = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &pin, &in_left, &pout, &out_left) == size_t(-1) || sizeof out - out_left != 4) continue;
            const int32_t u = int32_t(out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24);
            unicode[size_t(c)] = u;
            code.emplace(u, c);
        }
        iconv_close(cd);
    }
};

const code_page& cp437() {
    static const code_page table;
    return table;
}

}  // namespace

int32_t CONV_CODE_TO_UNICODE(int code) {
    return code >= 0 && code < 256 ? cp437().unicode[size_t(code)] : -1;
}

int CONV_UNICODE_TO_CODE(int32_t unicode) {
    const auto found = cp437().code.find(unicode);
    return found == cp437().code.end() ? -1 : found->second;
}
