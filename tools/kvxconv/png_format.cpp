/*
 * Converts fonts to and from glyph sheets in PNG, and holds the PNG encoder and decoder these use.
 * Writing lays the glyphs 16 to a row and stores the layout in a text chunk named kvx-font;
 * reading decodes the picture, lets that text override the options, then cuts the cells out again.
 * The decoder checks chunk lengths and the header before libpng parses the chunks. A libpng error
 * jumps from conv_png_record_error back to the setjmp of the running encoder or decoder, which
 * frees libpng's structs and returns the recorded message.
 */
#include "png_format.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <map>
#include <sstream>

#include "conv_codepage.h"
#include "conv_fit.h"
#include "pc_dac.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}


// A read position in the caller's bytes; `at` does not pass their end, so the subtraction in
// read_bytes cannot wrap.
struct source {
    const std::vector<uint8_t>* bytes;
    size_t at;
};
void read_bytes(png_structp png, png_bytep data, png_size_t n) {
    auto* s = static_cast<source*>(png_get_io_ptr(png));
    // Compared with what is left, as `at + n` could overflow. png_error does not return, so the
    // copy runs only when all n bytes are there.
    if (n > s->bytes->size() - s->at) png_error(png, "the file ends early");
    std::memcpy(data, s->bytes->data() + s->at, n);
    s->at += n;
}

// The weights add up to 1000, so the result stays within 0-255: white gives 255, pure red 299 *
// 255 / 1000 = 76.
int luminance(uint32_t rgb) {
    return int((299 * ((rgb >> 16) & 255) + 587 * ((rgb >> 8) & 255) + 114 * (rgb & 255)) / 1000);
}

}  // namespace

// libpng requires an error handler not to return. The text is copied into the caller's
// conv_png_message first, cut to fit, because `what` may not outlive the jump.
void conv_png_record_error(png_structp png, png_const_charp what) {
    auto* m = static_cast<conv_png_message*>(png_get_error_ptr(png));
    std::snprintf(m->text, sizeof m->text, "%s", what);
    png_longjmp(png, 1);
}
// Drops warnings; with a null handler libpng would print them to stderr.
void conv_png_quiet(png_structp, png_const_charp) {}

namespace {

void append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Needed though empty: given null, libpng would flush its io pointer as a FILE, and here it is a
// vector.
void no_flush(png_structp) {}

// libpng's part of writing, apart from the vectors of conv_png_encode: a
// longjmp out of libpng then leaves nothing of ours half made.
bool encode_rows(const conv_png_image& image, png_bytep* rows, std::vector<uint8_t>* bytes, std::string* error) {
    conv_png_message m;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &m, conv_png_record_error, conv_png_quiet);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return fail(error, "out of memory for the PNG writer");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail(error, std::string("PNG: ") + m.text);
    }
    png_set_write_fn(png, bytes, append, no_flush);
    png_set_IHDR(png, info, image.width, image.height, 8,
                 image.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.channels == 1) {
        png_set_PLTE(png, info, image.colors.data(), int(image.colors.size()));
        if (!image.alpha.empty()) png_set_tRNS(png, info, image.alpha.data(), int(image.alpha.size()), nullptr);
    }
    png_text text{};
    // Set before png_write_info so that the text stands ahead of the pixels: conv_png_decode looks
    // for it after png_read_info, when it has to choose between indexes and RGB.
    if (!image.kvx_text.empty()) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("kvx-font");
        text.text = const_cast<char*>(image.kvx_text.c_str());
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// `pixels` must hold width * height * channels bytes with no padding between rows; `out` is
// changed only on success.
bool conv_png_encode(const conv_png_image& image, std::vector<uint8_t>* out, std::string* error) {
    std::vector<uint8_t> bytes;
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        rows[y] = const_cast<png_bytep>(image.pixels.data()) + size_t(y) * image.width * size_t(image.channels);
    }
    if (!encode_rows(image, rows.data(), &bytes, error)) return false;
    *out = std::move(bytes);
    return true;
}

bool conv_png_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error) {
    if (font.width < 1 || font.height < 1) return fail(error, "a glyph sheet cannot show glyphs with no pixels");
    if (font.count < 1) return fail(error, "a glyph sheet cannot show a font of no glyphs");
    {
        conv_writer_start start;
        if (!conv_writer_open(font, conv_png_format, options, &start, error)) return false;
    }
    const int gap = options->gap >= 0 ? options->gap : 1;
    if (gap > 64) return fail(error, "--gap takes 0-64");
    const int rows = (font.count + 15) / 16;
    // One gap before each cell and one after the last: 8-pixel glyphs with a gap of 1 make 1 + 16
    // * 9 = 145 pixels, and 256 glyphs 16 high make 1 + 16 * 17 = 273.
    const uint32_t w = uint32_t(gap + 16 * (font.width + gap)), h = uint32_t(gap + rows * (font.height + gap));
    const bool deep = font.bits_per_pixel == 8;
    // In a 1-bit font 0 and 1 are the glyph's pixels, so 2 is free for the gaps.
    const uint8_t gap_value = deep ? uint8_t(options->gap_index >= 0 ? options->gap_index : 7) : 2;
    // Filled with the gap first, so the unused cells of a last row that is not full look like gap.
    std::vector<uint8_t> image(size_t(w) * h, gap_value);
    for (int c = 0; c < font.count; ++c) {
        // With 8x16 glyphs and a gap of 1, glyph 17 is column 1 of row 1 and starts at x = 1 + 9 =
        // 10, y = 1 + 17 = 18.
        const size_t x0 = size_t(gap + (c % 16) * (font.width + gap)), y0 = size_t(gap + (c / 16) * (font.height + gap));
        for (int row = 0; row < font.height; ++row) {
            for (int col = 0; col < font.width; ++col) {
                image[(y0 + size_t(row)) * w + x0 + size_t(col)] = deep ? font.pixel(c, col, row) : uint8_t(font.ink(c, col, row));
            }
        }
    }
    std::vector<png_color> colors;
    if (deep) {
        colors = conv_png_font_palette(font);
    } else {
        // The order gives the indexes: 0 paper, 1 ink, 2 gap.
        for (uint32_t rgb : {options->paper, options->ink, options->gap_color}) {
            colors.push_back({uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        }
    }
    // conv_png_read splits this at blanks and looks the keys up by name, so a value may hold no
    // blank and a key renamed here must be renamed there.
    std::ostringstream meta;
    meta << "width=" << font.width << " height=" << font.height << " count=" << font.count << " gap=" << gap
         << " depth=" << font.bits_per_pixel << " spacing=" << font.spacing << " version=" << font.version
         << " clear=" << font.clear_pixel << " color-offset=" << font.color_offset << " color-num=" << font.palette.size();
    if (font.spacing == Font_Defined_Space) {
        meta << " advances=";
        for (size_t i = 0; i < font.advances.size(); ++i) meta << (i ? "," : "") << int(font.advances[i]);
    }
    conv_png_image sheet;
    sheet.width = w;
    sheet.height = h;
    sheet.pixels = std::move(image);
    sheet.colors = std::move(colors);
    sheet.kvx_text = meta.str();
    return conv_png_encode(sheet, out, error);
}

namespace {

// The largest sheet read, in pixels (48 MiB decoded to RGB), whatever size
// its header claims; a sheet written for any .kvx font with gaps of one
// pixel has fewer than a million.
constexpr uint64_t sheet_pixel_limit = uint64_t(16) << 20;

// Takes the whole string or nothing: "12x" stops at the x and is refused. strtol clamps a number
// too large for a long, so a `hi` below LONG_MAX refuses it too. `out` is left alone on failure.
bool to_int(const std::string& s, long lo, long hi, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

bool conv_png_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error) {
    conv_png_picture pic;
    conv_png_request want;
    want.max_pixels = sheet_pixel_limit;
    want.too_big = "a sheet of more than 16 million pixels";
    want.max_width = 8192;
    want.max_height = 65536;
    want.indexes = options->depth == 8;
    // The text in the file is not known yet, so the decoder is left to give indexes if it says
    // depth=8.
    want.indexes_if_8_bit_text = true;
    if (!conv_png_decode(bytes, want, &pic, error)) return false;
    // The options are the starting values; a key in the sheet's text replaces them, and a key it
    // lacks leaves them.
    long width = options->cell_width, height = options->cell_height, count = options->count;
    long gap = options->gap >= 0 ? options->gap : 1, depth = options->depth >= 0 ? options->depth : 1;
    long spacing = Mono_Script, version = 1, clear = options->clear_pixel >= 0 ? options->clear_pixel : 0;
    long color_offset = -1, color_num = -1;
    std::vector<uint8_t> advances;
    if (!pic.kvx_text.empty()) {
        std::map<std::string, std::string> kv;
        std::istringstream words(pic.kvx_text);
        std::string word;
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq != std::string::npos) kv[word.substr(0, eq)] = word.substr(eq + 1);
        }
        const std::pair<const char*, long*> fields[] = {
            {"width", &width}, {"height", &height}, {"count", &count}, {"gap", &gap}, {"depth", &depth},
            {"spacing", &spacing}, {"version", &version}, {"clear", &clear}, {"color-offset", &color_offset},
            {"color-num", &color_num}};
        for (const auto& [key, field] : fields) {
            if (kv.count(key) == 0) continue;
            if (!to_int(kv[key], 0, 32767, field)) return fail(error, std::string("the sheet's kvx-font text has a bad ") + key);
        }
        if (kv.count("advances") != 0) {
            std::istringstream list(kv["advances"]);
            std::string item;
            while (std::getline(list, item, ',')) {
                long a;
                if (!to_int(item, 0, 255, &a)) return fail(error, "the sheet's kvx-font text has a bad advance");
                advances.push_back(uint8_t(a));
            }
        }
    } else if (width < 0) {
        return fail(error, "this sheet carries no kvx-font layout: give its cell with --cell WxH");
    }
    // Also catches a width or height of 0, which to_int lets through, and one still negative
    // because neither text nor options gave it.
    if (width < 1 || height < 1 || width > 255 || height > 255) return fail(error, "sheet cells must be 1-255 pixels a side");
    if (gap > 64) return fail(error, "sheet gaps must be 0-64 pixels");
    if (depth != 1 && depth != 8) return fail(error, "sheets hold 1- or 8-bit glyphs");
    if (depth == 8 && !(pic.channels == 1)) return fail(error, "8-bit glyphs come from a palette PNG (its indexes are the pixels)");
    if (spacing > 4 || version > 255 || clear > 255 || color_offset > 255 || color_num > 255) {
        return fail(error, "the sheet's kvx-font text holds a value outside its field");
    }
    if (pic.width < uint32_t(gap + 16 * (width + gap))) {
        return fail(error, "a sheet of " + std::to_string(pic.width) + " pixels is too narrow for 16 cells " +
                               std::to_string(width) + " wide with gaps of " + std::to_string(gap));
    }
    // The leading gap comes off first, then each row takes a cell and a gap: (273 - 1) / 17 = 16
    // rows for 256 glyphs 16 high. Left-over pixels at the bottom are ignored.
    const long rows = (long(pic.height) - gap) / (height + gap);
    if (count < 0) count = rows * 16;
    if (count > rows * 16) {
        return fail(error, "a sheet of " + std::to_string(pic.height) + " pixels holds " + std::to_string(rows * 16) +
                               " glyphs, not " + std::to_string(count));
    }
    if (!conv_pixels_fit(width, height, count, error)) return false;
    conv_font f;
    f.clear_pixel = int(clear);
    f.reset(int(width), int(height), int(depth), int(count));
    f.version = int(version);
    f.spacing = int(spacing);
    if (spacing == Font_Defined_Space) {
        if (advances.size() != size_t(count)) return fail(error, "the sheet's advance list does not cover every glyph");
        f.advances = advances;
    }
    // Which side of the threshold the ink is on decides what counts as ink below, so light ink on
    // dark paper reads the same way. At a threshold of 128, white ink makes `ink_dark` false and a
    // pixel of luminance 200 becomes 1.
    const bool ink_dark = luminance(options->ink) < options->threshold;
    for (int c = 0; c < count; ++c) {
        const size_t x0 = size_t(gap + (c % 16) * (width + gap)), y0 = size_t(gap + (c / 16) * (height + gap));
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                const size_t at = (y0 + size_t(row)) * pic.width + x0 + size_t(col);
                uint8_t v;
                if (depth == 8) {
                    v = pic.pixels[at];
                } else if (pic.channels == 1) {
                    v = 0;  // not reached: 1-bit sheets are decoded to RGB
                } else {
                    const uint8_t* p = &pic.pixels[at * 3];
                    const bool dark = luminance(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) < options->threshold;
                    v = dark == ink_dark;
                }
                f.pixels[f.index(c, col, row)] = v;
            }
        }
    }
    if (depth == 8) {
        const std::vector<RGB_color_typ> six = conv_png_dac_colors(pic.palette);
        // Without color-num in the text the sheet does not say which colors belong to the font, so
        // conv_palette_run works them out.
        if (color_num < 0) {
            conv_palette_run(six, &f, &options->notes);  // the shortest run past the default
        } else {
            // Wraps at 256: an offset of 250 with 10 colors takes entries 250-255, then 0-3.
            for (long i = 0; i < color_num; ++i) f.palette.push_back(six[size_t((color_offset + i) & 255)]);
            f.color_offset = int(color_offset);
        }
    }
    *out = std::move(f);
    return true;
}

// Every chunk's length lies within the file: libpng takes a chunk's
// claimed length as the memory to allocate for it before reading it.
bool conv_png_chunks_fit(const std::vector<uint8_t>& bytes, std::string* error) {
    // Past the signature. The caller has checked that there are 8 bytes, without which
    // `bytes.size() - at` would wrap.
    size_t at = 8;
    // A chunk's length and type are read before its data: one that begins
    // at all must fit, data and check sum, in what is left.
    while (bytes.size() - at >= 8) {
        const uint32_t len = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        // 12 is the length, type and check sum around the data. The first test keeps the
        // subtraction in the second from wrapping, and nothing is added to `len`, which could
        // overflow.
        if (bytes.size() - at < 12 || len > bytes.size() - at - 12) {
            *error = "PNG: the " + type + " chunk claims " + std::to_string(len) + " bytes, the file holds " +
                     std::to_string(bytes.size() - at - 8) + " after its length and type";
            return false;
        }
        // Cannot pass the end, by the test above. A 13-byte IHDR at 8 moves `at` to 33.
        at += 12 + size_t(len);
        if (type == "IEND") break;
    }
    return true;
}


bool conv_png_decode(const std::vector<uint8_t>& bytes, const conv_png_request& want, conv_png_picture* pic,
                     std::string* error) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail(error, "not a PNG file");
    if (!conv_png_chunks_fit(bytes, error)) return false;
    // The size in the header, said in our words before libpng's limits
    // turn it away as "Invalid IHDR data".
    if (bytes.size() >= 24 && std::memcmp(&bytes[12], "IHDR", 4) == 0) {
        const auto be32 = [&](size_t at) {
            return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        };
        const uint32_t w = be32(16), h = be32(20);
        if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) {
            return fail(error, "PNG: a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                                   " pixels, which no PNG file is");
        }
        const std::string size = std::to_string(w) + " x " + std::to_string(h);
        if (uint64_t(w) * h > want.max_pixels) return fail(error, want.too_big + " (this one is " + size + ")");
        if ((want.max_width != 0 && w > want.max_width) || (want.max_height != 0 && h > want.max_height)) {
            return fail(error, "a picture of " + size + " pixels: at most " + std::to_string(want.max_width) +
                                   " wide and " + std::to_string(want.max_height) + " high are read");
        }
    }
    conv_png_message m;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m, conv_png_record_error, conv_png_quiet);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail(error, "out of memory for the PNG reader");
    }
    // Declared before setjmp, with `rows`, so that a jump back does not skip their destructors.
    source src{&bytes, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return fail(error, std::string("PNG: ") + m.text);
    }
    png_set_read_fn(png, &src, read_bytes);
#ifdef KVX_FUZZ
    // The fuzz targets' copy of the reader takes chunks whatever their
    // check sums say (CRC and the zlib stream's Adler-32), as libpng's own
    // fuzzer does: random bytes almost never carry a right one, and the
    // fuzzer would stop at the first check and never reach the decoding.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_set_user_limits(png, want.max_width, want.max_height);
    // These limits must be set before png_read_info, which already reads and stores chunks.
    png_set_chunk_malloc_max(png, conv_png_chunk_limit);
    png_set_chunk_cache_max(png, 1000);
    png_read_info(png, info);
    pic->width = png_get_image_width(png, info);
    pic->height = png_get_image_height(png, info);
    // Asked again of libpng's own values: the check above is passed over when IHDR is not the
    // first chunk.
    if (uint64_t(pic->width) * pic->height > want.max_pixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return fail(error, want.too_big);
    }
    png_textp texts = nullptr;
    int n_texts = 0;
    png_get_text(png, info, &texts, &n_texts);
    for (int i = 0; i < n_texts; ++i) {
        // Copied, as the strings go with `info`. png_read_info stops at the image data, so a text
        // chunk after the pixels is not seen; of several with this key the last counts.
        if (std::strcmp(texts[i].key, "kvx-font") == 0 && texts[i].text != nullptr) pic->kvx_text = texts[i].text;
    }
    const bool palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    const bool indexes = palette && (want.indexes || (want.indexes_if_8_bit_text &&
                                                      pic->kvx_text.find("depth=8") != std::string::npos));
    if (indexes) {
        pic->channels = 1;
        png_colorp plte = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &plte, &n);
        pic->palette.assign(plte, plte + n);
        png_bytep trans = nullptr;
        int n_trans = 0;
        if (png_get_tRNS(png, info, &trans, &n_trans, nullptr) != 0 && trans != nullptr) {
            pic->alpha.assign(trans, trans + n_trans);
        }
        // Spreads 1-, 2- and 4-bit indexes to a byte each, as the stride check below expects.
        png_set_packing(png);
    } else {
        pic->channels = want.alpha ? 4 : 3;
        // Expansion turns palette and low-depth grey into 8-bit samples and tRNS into an alpha
        // channel, which is why alpha may have to be stripped below even from a file without one.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        if (want.alpha) {
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // no alpha channel: opaque
        } else {
            png_set_strip_alpha(png);
        }
    }
    png_set_interlace_handling(png);
    // Applies the transformations asked for above, so they must come before it; only then does
    // png_get_rowbytes tell the size of the rows as delivered.
    png_read_update_info(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    if (stride != size_t(pic->width) * size_t(pic->channels)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return fail(error, "PNG of a pixel layout that cannot be read");
    }
    pic->pixels.assign(stride * pic->height, 0);
    rows.resize(pic->height);
    for (uint32_t y = 0; y < pic->height; ++y) rows[y] = pic->pixels.data() + stride * y;
    png_read_image(png, rows.data());
    // Reads on to IEND, so damage after the pixels can still fail the whole decode.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Gives 256 entries whatever the palette's length: those it lacks come from the default DAC
// colors.
std::vector<RGB_color_typ> conv_png_dac_colors(const std::vector<png_color>& palette) {
    std::vector<RGB_color_typ> six(256);
    for (size_t i = 0; i < six.size(); ++i) {
        const pc_dac_entry d = pc_dac_default(int(i));
        six[i] = i < palette.size() ? RGB_color_typ{pc_dac_level_6(palette[i].red), pc_dac_level_6(palette[i].green),
                                                    pc_dac_level_6(palette[i].blue)}
                                    : RGB_color_typ{d.red, d.green, d.blue};
    }
    return six;
}

// The default DAC colors with the font's own laid over them from color_offset on.
std::vector<png_color> conv_png_font_palette(const conv_font& font) {
    std::vector<png_color> colors(256);
    for (int i = 0; i < 256; ++i) {
        const pc_dac_entry e = pc_dac_default(i);
        colors[size_t(i)] = {pc_dac_level_8(e.red), pc_dac_level_8(e.green), pc_dac_level_8(e.blue)};
    }
    for (size_t i = 0; i < font.palette.size(); ++i) {
        const RGB_color_typ& e = font.palette[i];
        // The mask of 63 keeps a level within the DAC's 6 bits; the index wraps at 256, as in
        // conv_png_read.
        colors[(size_t(font.color_offset) + i) & 255] = {pc_dac_level_8(e.red & 63), pc_dac_level_8(e.green & 63), pc_dac_level_8(e.blue & 63)};
    }
    return colors;
}

// The sheet's text has room for spacing and advances but not for characters, hence the two flags.
const conv_format conv_png_format = {
    .name = "png",
    .endings = "png",
    .help = "  png   .png               a glyph sheet, 16 glyphs a row (read, write)\n",
    .read = conv_read_bytes<conv_png_read>,
    .write = conv_write_bytes<conv_png_write>,
    .keeps_spacing = true,
    .keeps_characters = false,
};
