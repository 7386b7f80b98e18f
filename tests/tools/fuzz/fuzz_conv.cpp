// Fuzz targets of kvxconv's readers, one program a reader (CONV_FUZZ_READER
// names it, CONV_FUZZ_FORMAT the row of the format table whose reader it
// runs: the lines of readers.txt). Any bytes as that format: the
// reader either refuses them with a reason or gives a font whose fields
// agree with each other (pixels for every glyph, 0 or 1 at one bit, an
// advance for every glyph under option 4, a size the command line can
// hold). The font core the command line passes every font through has its
// own target (tests/hostile/fuzz_font). The gzip target (format "-")
// unpacks any bytes, and what it gives is within the limit.
// For a reader that opens files beside the one it reads, an input is the
// file, then, from the first PNG signature after its first byte, the file
// beside it: the BMFont targets (one for each kind of descriptor, told
// apart by their seeds and dictionaries) take the descriptor and its page
// from one input that way, handed to the reader for whatever page name it
// asks for (after its own check of the name), so no file is written. Every reader is given 16 pixels per em (the scalable
// fonts' size), and 1 bit when the input's length is even, 8 bits (the grey
// ramp of scalable fonts, the palette indexes of a sheet) when it is odd.
// Run with -malloc_limit_mb and -rss_limit_mb (scripts/test.sh): a reader
// that holds what a file claims rather than what it holds is caught there.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "conv_files.h"
#include "conv_font.h"
#include "conv_registry.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& more = "") {
    std::fprintf(stderr, "fuzz_conv_%s: %s%s%s\n", CONV_FUZZ_READER, what, more.empty() ? "" : ": ", more.c_str());
    std::abort();
}

void check_font(const conv_font& f) {
    if (f.bits_per_pixel != 1 && f.bits_per_pixel != 8) fault("a depth other than 1 and 8");
    if (f.width < 0 || f.height < 0 || f.width > 255 || f.height > 255) fault("a glyph size outside 0-255");
    if (f.count < 0 || f.count > 32767) fault("a glyph count outside 0-32767");
    if (f.pixels.size() != size_t(f.width) * size_t(f.height) * size_t(f.count)) fault("pixels for other glyphs than it has");
    if (f.pixels.size() > size_t(conv_pixel_limit)) fault("more pixels than the limit");
    if (f.bits_per_pixel == 1) {
        // Eight pixels at a time: a tenth of the PCF target's time went to
        // this check a byte at a time.
        const uint8_t* p = f.pixels.data();
        const size_t n = f.pixels.size();
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t eight;
            std::memcpy(&eight, p + i, 8);
            if ((eight & 0xFEFEFEFEFEFEFEFEull) != 0) fault("a 1-bit pixel other than 0 and 1");
        }
        for (; i < n; ++i) {
            if (p[i] > 1) fault("a 1-bit pixel other than 0 and 1");
        }
    }
    if (f.spacing == Font_Defined_Space && f.advances.size() != size_t(f.count)) fault("an advance table of the wrong size");
    if (f.spacing != Font_Defined_Space && !f.advances.empty()) fault("an advance table without option 4");
    if (f.palette.size() > 255) fault("a palette of more than 255 entries");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    if (std::string(CONV_FUZZ_FORMAT) == "-") {
        const bool header = conv_gzip_header(data, size);
        std::vector<uint8_t> plain;
        const bool ok = conv_gunzip(bytes, &plain, &error);
        if (ok && !header) fault("unpacked without a gzip header");
        if (ok && plain.size() > (size_t(64) << 20)) fault("unpacked past the limit");
        if (!ok && error.empty()) fault("refused without a reason");
        return 0;
    }
    const conv_format* format = conv_format_named(CONV_FUZZ_FORMAT);
    if (format == nullptr || format->read == nullptr) fault("no such reader in the format table", CONV_FUZZ_FORMAT);
    conv_options options;
    options.cell_width = 8;  // for sheets without the kvx-font text
    options.cell_height = 8;
    options.size = 16;
    if (size % 2 == 1) options.depth = 8;
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto page = !format->reads_beside || bytes.empty()
                          ? bytes.end()
                          : std::search(bytes.begin() + 1, bytes.end(), std::begin(signature), std::end(signature));
    conv_input in;
    in.path = std::string("fuzz.") + CONV_FUZZ_FORMAT;
    in.bytes.assign(bytes.begin(), page);
    const std::vector<uint8_t> beside(page, bytes.end());
    in.beside = [&](const std::string& name, std::vector<uint8_t>* out, std::string* why) {
        if (name.empty() || name.find('/') != std::string::npos) fault("a page name that is no plain file name", name);
        if (beside.empty()) {
            *why = "cannot open " + name;
            return false;
        }
        *out = beside;
        return true;
    };
    conv_font font;
    const bool ok = format->read(in, &options, &font, &error);
    if (!ok) {
        if (error.empty()) fault("refused without a reason");
        return 0;
    }
    check_font(font);
    return 0;
}
