// Fuzz target of the font core: any bytes as a .kvx file. Load must either
// take the font exactly as the bytes give it or refuse the file (0) and keep
// the font held before; every glyph code then draws and measures inside its
// block and inside a 64000-byte target; Save (or its record writer) writes
// bytes that load back as the same font; copying out and in gives the same
// font again; and no block outlives its object.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "KVX_USE.h"
#include "kvx_record.h"
#include "hostile_support.h"
#include "pc_memory.h"

namespace {

std::string input_path, saved_path;
uint8_t* target = nullptr;  // exactly one frame, so a stray store is caught

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_font: %s\n", what);
    std::abort();
}

// What the file format says of these bytes: whether they hold a whole font
// inside the format and, if so, where its parts lie.
struct expected_font {
    bool whole = false;
    KVX_Font_Header h{};
    uint8_t kern = 0;
    size_t table = 0, block = 0, trailer = 0;  // offsets
    size_t table_size = 0, block_size = 0;
};

expected_font expected_of(const uint8_t* d, size_t size) {
    expected_font e;
    if (size < 8) return e;
    e.h = {d[0], d[1], d[2], d[3], static_cast<int16_t>(uint16_t(d[4] | d[5] << 8)), d[6]};
    e.kern = d[7];
    if (e.h.character_num < 0) return e;
    const int64_t s = int64_t{e.h.height} * e.h.width * e.h.bits_per_pixel * e.h.character_num / 8 + 1;
    if (s > 32767) return e;
    e.table = 8;
    e.table_size = e.kern == 4 ? size_t(e.h.character_num) : 0;
    e.block = e.table + e.table_size;
    e.block_size = size_t(s);
    e.trailer = e.block + e.block_size;
    if (size < e.trailer + 2 || size < e.trailer + 2 + 3u * d[e.trailer]) return e;
    e.whole = true;
    return e;
}

void check_as_expected(const KVX_Font& f, const expected_font& e, const uint8_t* d) {
    const KVX_Font_Header& h = f.h;
    if (h.version != e.h.version || h.height != e.h.height || h.width != e.h.width ||
        h.bits_per_pixel != e.h.bits_per_pixel || h.character_num != e.h.character_num ||
        h.clear_pixel != e.h.clear_pixel || f.k.kern != e.kern)
        fault("the loaded header is not the file's");
    if ((f.k.kern_string != nullptr) != (e.table_size != 0)) fault("advance table present or not");
    if (e.table_size != 0 && std::memcmp(f.k.kern_string, d + e.table, e.table_size) != 0)
        fault("the advance table is not the file's");
    if (f.character == nullptr || std::memcmp(f.character, d + e.block, e.block_size) != 0)
        fault("the glyph block is not the file's");
    const uint8_t colours = d[e.trailer];
    if (f.palette.color_num != colours || f.palette.color_offset != d[e.trailer + 1])
        fault("the palette range is not the file's");
    if ((f.palette.color != nullptr) != (colours != 0)) fault("palette present or not");
    if (colours != 0 && std::memcmp(f.palette.color, d + e.trailer + 2, 3u * colours) != 0)
        fault("the palette is not the file's");
}

// Bytes a font's blocks take from the far heap.
uint32_t block_bytes(const KVX_Font& f) {
    if (f.character == nullptr) return 0;
    uint32_t n = uint32_t(kvx_glyph_block_bytes(f.h));
    if (f.k.kern_string != nullptr) n += uint32_t(f.h.character_num);
    if (f.palette.color != nullptr) n += 3u * f.palette.color_num;
    return n;
}

// Every glyph code, and a few that have no glyph, at places inside the
// target, across its edges and far outside it; both drawing modes.
void draw_everything(Lettra& font) {
    // x, y, and whether to draw there opaque too.
    static const int16_t places[][3] = {{0, 0, 0},        {316, 100, 1},     {-3, -2, 0},
                                        {150, 197, 1},    {-32768, 32767, 1}, {32767, -32768, 1}};
    static uint8_t all_codes[256];
    for (int i = 0; i < 255; ++i) all_codes[i] = static_cast<uint8_t>(i + 1);
    const int width = font.font.character != nullptr ? font.font.h.width : 0;
    for (int16_t transparent : {int16_t{1}, int16_t{0}}) {
        font.Set_Clear(transparent);
        for (const auto& at : places) {
            if (transparent == 0 && at[2] == 0) continue;
            for (int c = -1; c <= 256; ++c) font.Putch(at[0], at[1], static_cast<int16_t>(c), 0x1F0E);
            font.Putch(at[0], at[1], -32768, 0x0102);
            font.Putch(at[0], at[1], 32767, 0x0102);
            font.Putstr(at[0], at[1], all_codes, 0x2A05);
        }
    }
    for (int c = -2; c <= 257; ++c) {
        const int16_t w = font.get_width(static_cast<int16_t>(c));
        if (w < 1 || w > (width > width / 2 + 1 ? width : width / 2 + 1)) fault("get_width out of range");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string dir = hostile_scratch_dir("fuzz-font");
    input_path = dir + "/input.kvx";
    saved_path = dir + "/saved.kvx";
    target = static_cast<uint8_t*>(std::malloc(64000));
    std::atexit([] {
        unlink(input_path.c_str());
        unlink(saved_path.c_str());
        rmdir(input_path.substr(0, input_path.rfind('/')).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!hostile_write(input_path, data, size)) fault("cannot write the input file");
    const uint32_t heap_before = pc_memory_bytes_in_use();
    {
        Lettra font(nullptr);  // the built-in font, which a refused file must leave alone
        Lettra built_in(nullptr);
        font.Redirect_Output(target);
        const expected_font e = expected_of(data, size);
        const int16_t loaded = font.Load(input_path.c_str(), 1, 15);
        if (loaded != (e.whole ? 1 : 0)) fault(e.whole ? "a whole font was refused" : "a bad file was taken");
        if (pc_memory_bytes_in_use() != heap_before + block_bytes(font.font) + block_bytes(built_in.font))
            fault("the heap holds more than the two fonts");
        if (!loaded) {
            // The built-in font again: nothing new to draw or save.
            if (!hostile_font_difference(font.font, built_in.font).empty())
                fault("a refused file changed the font held before");
            return 0;
        }
        check_as_expected(font.font, e, data);

        draw_everything(font);

        // Saved and loaded again: one input in 16 (by its length) through
        // Save and the file, the others through the same record writer into
        // memory, as the file's replacement (a child process, syncs) took a
        // quarter of the time and does the same whatever the font.
        Lettra again(nullptr);
        if (size % 16 == 0) {
            if (font.Save(saved_path.c_str()) != 1) fault("Save failed");
            if (again.Load(saved_path.c_str(), 1, 15) != 1) fault("the saved file does not load");
        } else {
            char* written = nullptr;
            size_t written_size = 0;
            std::FILE* f = open_memstream(&written, &written_size);
            if (f == nullptr) fault("no memory stream");
            const bool ok = kvx_record_write(f, font.font);
            std::fclose(f);
            if (!ok) fault("the record writer failed");
            const int16_t back = again.Load(reinterpret_cast<const uint8_t*>(written), written_size);
            std::free(written);
            if (back != 1) fault("the written record does not load");
        }
        const std::string saved = hostile_font_difference(font.font, again.font);
        if (!saved.empty()) fault(("saved and loaded again: " + saved).c_str());

        KVX_Font copy{};
        font.Retrieve(&copy);
        Lettra rebuilt(nullptr);
        rebuilt.Create(&copy);
        if (!hostile_font_difference(font.font, copy).empty() || !hostile_font_difference(font.font, rebuilt.font).empty())
            fault("copying out and in changed the font");
        farfree(copy.k.kern_string);
        farfree(copy.character);
        farfree(copy.palette.color);
    }
    if (pc_memory_bytes_in_use() != heap_before) fault("blocks outlived their objects");
    return 0;
}
