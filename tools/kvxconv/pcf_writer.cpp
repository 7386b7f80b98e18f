// PCF out: the BDF font the BDF writer makes, compiled into the X server's
// binary form as bdftopcf compiles it, so both formats say the same
// (properties, encodings, metrics, rasters) and the rules of what is
// written live in one place, the BDF writer.
//
// The file's header, little-endian:
//   0   4   "\1fcp"
//   4   4   table count, then per table: type, format, size, offset (4 each)
// Tables, in the order of their types, each at a multiple of 4 bytes,
// opening with its format word (little-endian, 0Eh: the table's integers
// most significant byte first, rows padded to 4 bytes, the most
// significant bit leftmost):
//   1    properties: count; per property name offset, 1 byte "is a string",
//        value (a string's offset); padding to 4; the strings' size; the strings
//   2    accelerators and 256 the BDF accelerators (the same 44 bytes): 8
//        flag bytes, ascent, descent, max overlap, the min and max bounds
//   4    metrics: count; per glyph left and right bearing, advance, ascent,
//        descent, attributes (16 bits each)
//   8    rasters: count; each glyph's offset; the data's size at each of
//        the four paddings; the data
//   32   encodings: lowest and highest low byte, lowest and highest high byte,
//        default character; then a glyph index (FFFFh: none) per code of that square
//   64   SWIDTHs: count, one each;  128 glyph names: count, offsets, size, names
#include <algorithm>
#include <map>
#include <sstream>

#include "bdf_format.h"
#include "pcf_format.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// A glyph of the BDF text.
struct bdf_glyph {
    std::string name;
    long encoding = -1;
    long swidth = 0, dwidth = 0;
    long w = 0, h = 0, xoff = 0, yoff = 0;
    std::vector<uint8_t> rows;  // h rows of (w + 7) / 8 bytes
};
struct bdf_property {
    std::string name, value;  // a string's value without its quotes
    bool is_string = false;
};

// Reads back what the BDF writer wrote: its lines are known, so anything
// else is a fault of this tool, reported as such.
bool parse_own_bdf(const std::vector<uint8_t>& text, std::string* font_name, std::vector<bdf_property>* props,
                   std::vector<bdf_glyph>* glyphs, std::string* error) {
    std::istringstream in(std::string(text.begin(), text.end()));
    std::string line;
    bool in_props = false, in_bitmap = false;
    bdf_glyph g;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (in_bitmap) {
            if (key == "ENDCHAR") {
                in_bitmap = false;
                glyphs->push_back(g);
                continue;
            }
            for (size_t i = 0; i + 1 < key.size(); i += 2) g.rows.push_back(uint8_t(std::stoul(key.substr(i, 2), nullptr, 16)));
            continue;
        }
        if (in_props) {
            if (key == "ENDPROPERTIES") {
                in_props = false;
                continue;
            }
            bdf_property p;
            p.name = key;
            std::string rest;
            std::getline(words, rest);
            rest.erase(0, rest.find_first_not_of(' '));
            p.is_string = !rest.empty() && rest[0] == '"';
            p.value = p.is_string ? rest.substr(1, rest.size() - 2) : rest;
            props->push_back(p);
        } else if (key == "FONT") {
            std::getline(words, *font_name);
            font_name->erase(0, font_name->find_first_not_of(' '));
        } else if (key == "STARTPROPERTIES") {
            in_props = true;
        } else if (key == "STARTCHAR") {
            g = bdf_glyph{};
            words >> g.name;
        } else if (key == "ENCODING") {
            words >> g.encoding;
        } else if (key == "SWIDTH") {
            words >> g.swidth;
        } else if (key == "DWIDTH") {
            words >> g.dwidth;
        } else if (key == "BBX") {
            words >> g.w >> g.h >> g.xoff >> g.yoff;
        } else if (key == "BITMAP") {
            in_bitmap = true;
        }
    }
    if (glyphs->empty()) return fail(error, "the BDF form of the font holds no glyph (a fault of kvxconv)");
    return true;
}

struct metric {
    long lsb = 0, rsb = 0, width = 0, ascent = 0, descent = 0;
};

// A table: its format word little-endian, the rest most significant byte
// first, as bdftopcf writes them (the file's header is little-endian).
struct table_writer {
    std::vector<uint8_t> b;
    void u8(uint32_t v) { b.push_back(uint8_t(v)); }
    void u16(uint32_t v) { u8((v >> 8) & 0xFF), u8(v & 0xFF); }
    void u32(uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); }
    void le32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8((v >> (8 * i)) & 0xFF);
    }
    void pad4() {
        while (b.size() % 4 != 0) b.push_back(0);
    }
    void metric_of(const metric& m) {
        for (long v : {m.lsb, m.rsb, m.width, m.ascent, m.descent, 0L}) u16(uint32_t(uint16_t(int16_t(v))));
    }
};

constexpr uint32_t pcf_properties = 1, pcf_accelerators = 2, pcf_metrics = 4, pcf_bitmaps = 8, pcf_encodings = 32,
                   pcf_swidths = 64, pcf_glyph_names = 128, pcf_bdf_accelerators = 256;
// Every table's format: integers most significant byte first, rows padded
// to 4 bytes, the most significant bit leftmost, 1-byte units.
constexpr uint32_t table_format = 0x0E;

}  // namespace

bool conv_pcf_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error) {
    std::vector<uint8_t> bdf;
    if (!conv_bdf_write(font, options, &bdf, error)) return false;
    std::string font_name;
    std::vector<bdf_property> props;
    std::vector<bdf_glyph> glyphs;
    if (!parse_own_bdf(bdf, &font_name, &props, &glyphs, error)) return false;
    props.insert(props.begin(), bdf_property{"FONT", font_name, true});
    long font_ascent = 0, font_descent = 0, default_char = 0xFFFF;
    for (const bdf_property& p : props) {
        if (p.name == "FONT_ASCENT") font_ascent = std::stol(p.value);
        if (p.name == "FONT_DESCENT") font_descent = std::stol(p.value);
        if (p.name == "DEFAULT_CHAR") default_char = std::stol(p.value);
    }

    std::map<uint32_t, table_writer> tables;
    {  // properties
        table_writer& t = tables[pcf_properties];
        std::string strings;
        t.le32(table_format);
        t.u32(uint32_t(props.size()));
        for (const bdf_property& p : props) {
            t.u32(uint32_t(strings.size()));
            strings += p.name + '\0';
            t.u8(p.is_string ? 1 : 0);
            if (p.is_string) {
                t.u32(uint32_t(strings.size()));
                strings += p.value + '\0';
            } else {
                t.u32(uint32_t(std::stol(p.value)));
            }
        }
        if (props.size() % 4 != 0) t.b.resize(t.b.size() + 4 - props.size() % 4, 0);
        t.u32(uint32_t(strings.size()));
        t.b.insert(t.b.end(), strings.begin(), strings.end());
    }
    std::vector<metric> metrics;
    metric lo, hi;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const bdf_glyph& g = glyphs[i];
        const metric m{g.xoff, g.xoff + g.w, g.dwidth, g.h + g.yoff, -g.yoff};
        metrics.push_back(m);
        auto low = [&](long a, long* b) { *b = i == 0 ? a : std::min(a, *b); };
        auto high = [&](long a, long* b) { *b = i == 0 ? a : std::max(a, *b); };
        low(m.lsb, &lo.lsb), low(m.rsb, &lo.rsb), low(m.width, &lo.width), low(m.ascent, &lo.ascent), low(m.descent, &lo.descent);
        high(m.lsb, &hi.lsb), high(m.rsb, &hi.rsb), high(m.width, &hi.width), high(m.ascent, &hi.ascent),
            high(m.descent, &hi.descent);
    }
    {  // accelerators, plain and BDF (the same)
        bool constant = true, ink_inside = true;
        long max_overlap = 0;
        for (size_t i = 0; i < metrics.size(); ++i) {
            const metric& m = metrics[i];
            constant = constant && m.lsb == metrics[0].lsb && m.rsb == metrics[0].rsb && m.width == metrics[0].width &&
                       m.ascent == metrics[0].ascent && m.descent == metrics[0].descent;
            ink_inside = ink_inside && m.lsb >= 0 && m.rsb <= m.width && m.ascent <= font_ascent && m.descent <= font_descent;
            max_overlap = i == 0 ? m.rsb - m.width : std::max(max_overlap, m.rsb - m.width);
        }
        const bool terminal = constant && metrics[0].lsb == 0 && metrics[0].rsb == metrics[0].width &&
                              metrics[0].ascent == font_ascent && metrics[0].descent == font_descent;
        table_writer t;
        t.le32(table_format);
        t.u8(hi.rsb - lo.width <= 0 ? 1 : 0);  // no overlap
        t.u8(constant ? 1 : 0);
        t.u8(terminal ? 1 : 0);
        t.u8(lo.width == hi.width ? 1 : 0);
        t.u8(ink_inside ? 1 : 0);
        t.u8(0);  // no ink metrics
        t.u8(0);  // left to right
        t.u8(0);
        t.u32(uint32_t(font_ascent));
        t.u32(uint32_t(font_descent));
        t.u32(uint32_t(max_overlap));
        t.metric_of(lo);
        t.metric_of(hi);
        tables[pcf_accelerators] = t;
        tables[pcf_bdf_accelerators] = t;
    }
    {  // metrics
        table_writer& t = tables[pcf_metrics];
        t.le32(table_format);
        t.u32(uint32_t(metrics.size()));
        for (const metric& m : metrics) t.metric_of(m);
    }
    {  // rasters
        table_writer& t = tables[pcf_bitmaps];
        t.le32(table_format);
        t.u32(uint32_t(glyphs.size()));
        uint32_t sizes[4] = {0, 0, 0, 0};
        std::vector<uint8_t> data;
        for (const bdf_glyph& g : glyphs) {
            t.u32(uint32_t(data.size()));
            const size_t row_bytes = size_t(g.w + 7) / 8, padded = (row_bytes + 3) / 4 * 4;
            for (long row = 0; row < g.h; ++row) {
                for (size_t i = 0; i < padded; ++i) {
                    const size_t at = size_t(row) * row_bytes + i;
                    data.push_back(i < row_bytes && at < g.rows.size() ? g.rows[at] : 0);
                }
            }
            for (int p = 0; p < 4; ++p) {
                const size_t unit = size_t(1) << p;
                sizes[p] += uint32_t((row_bytes + unit - 1) / unit * unit * size_t(g.h));
            }
        }
        for (uint32_t s : sizes) t.u32(s);
        t.b.insert(t.b.end(), data.begin(), data.end());
    }
    {  // encodings: 16 bits of code, as the X server keeps them
        std::vector<std::pair<uint32_t, size_t>> coded;
        std::vector<std::string> dropped;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i].encoding >= 0 && glyphs[i].encoding <= 0xFFFF) coded.emplace_back(uint32_t(glyphs[i].encoding), i);
            else dropped.push_back(glyphs[i].name);
        }
        if (!dropped.empty()) {
            options->notes.push_back(std::to_string(dropped.size()) +
                                     " glyphs without a 16-bit encoding are in the PCF font but no code reaches them");
        }
        if (coded.empty()) return fail(error, "PCF cannot reach a glyph of this font: none has a 16-bit encoding");
        uint32_t b1_lo = 255, b1_hi = 0, b2_lo = 255, b2_hi = 0;
        for (const auto& [code, index] : coded) {
            b1_lo = std::min(b1_lo, code >> 8), b1_hi = std::max(b1_hi, code >> 8);
            b2_lo = std::min(b2_lo, code & 0xFF), b2_hi = std::max(b2_hi, code & 0xFF);
        }
        const uint32_t across = b2_hi - b2_lo + 1;
        std::vector<uint16_t> index_of(size_t(across) * (b1_hi - b1_lo + 1), 0xFFFF);
        for (const auto& [code, index] : coded) {
            index_of[size_t((code >> 8) - b1_lo) * across + ((code & 0xFF) - b2_lo)] = uint16_t(index);
        }
        table_writer& t = tables[pcf_encodings];
        t.le32(table_format);
        t.u16(b2_lo), t.u16(b2_hi), t.u16(b1_lo), t.u16(b1_hi);
        t.u16(uint32_t(default_char >= 0 && default_char <= 0xFFFF ? default_char : 0xFFFF));
        for (uint16_t v : index_of) t.u16(v);
    }
    {  // SWIDTHs and glyph names
        table_writer& s = tables[pcf_swidths];
        s.le32(table_format);
        s.u32(uint32_t(glyphs.size()));
        for (const bdf_glyph& g : glyphs) s.u32(uint32_t(g.swidth));
        table_writer& n = tables[pcf_glyph_names];
        std::string names;
        n.le32(table_format);
        n.u32(uint32_t(glyphs.size()));
        for (const bdf_glyph& g : glyphs) {
            n.u32(uint32_t(names.size()));
            names += g.name + '\0';
        }
        n.u32(uint32_t(names.size()));
        n.b.insert(n.b.end(), names.begin(), names.end());
    }

    table_writer file;
    file.u8(1), file.u8('f'), file.u8('c'), file.u8('p');
    file.le32(uint32_t(tables.size()));
    uint32_t offset = uint32_t(8 + 16 * tables.size());
    for (auto& [type, t] : tables) {
        t.pad4();
        file.le32(type), file.le32(table_format), file.le32(uint32_t(t.b.size())), file.le32(offset);
        offset += uint32_t(t.b.size());
    }
    for (auto& [type, t] : tables) file.b.insert(file.b.end(), t.b.begin(), t.b.end());
    *out = std::move(file.b);
    return true;
}
