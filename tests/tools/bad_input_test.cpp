// kvxconv against input built to make it hold more than a font: every file
// of bad/ (README there names each fault and the result it must give) is
// converted in a child process whose address space is limited, so a
// blow-up fails its case instead of the machine; and the command line's
// messages: the version, unknown options, the reason of a failed write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "conv_fixture.h"
#include "kvx_record.h"
#include "test_paths.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// The address space the converter may take in these cases: its own code
// and libraries, the 64 MiB an input may unpack to, and its glyphs.
constexpr rlim_t address_limit = rlim_t(384) << 20;
// The resident memory it may reach (also checked where sanitizers, whose
// shadow memory takes terabytes of address space, rule out the limit).
constexpr long resident_limit_kb = 256 << 10;

struct limited_run {
    int status = -1;  // exit status; 128 + N for signal N
    std::string err;
    long peak_kb = 0;  // the child's largest resident size
};

// kvxconv `args` in a child with the address space limited; stderr kept.
limited_run run_limited(const std::vector<std::string>& args, const std::string& err_file) {
    limited_run r;
    const pid_t pid = fork();
    if (pid == 0) {
        if (!sanitized) {
            const rlimit lim{address_limit, address_limit};
            setrlimit(RLIMIT_AS, &lim);
        }
        if (std::freopen(err_file.c_str(), "w", stderr) == nullptr) _exit(120);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(120);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KVXCONV_PROGRAM));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KVXCONV_PROGRAM, argv.data());
        _exit(121);
    }
    int wstatus = 0;
    rusage use{};
    if (pid < 0 || wait4(pid, &wstatus, 0, &use) != pid) return r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.peak_kb = use.ru_maxrss;
    std::ifstream in(err_file);
    std::stringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
}

std::string bad_dir() { return kvx_source_path("tests/tools/bad"); }

// Checks on the font a case that succeeds writes.
using font_check = std::function<void(Lettra& font)>;

struct bad_case {
    const char* file;
    std::vector<std::string> args;
    int status;
    const char* says;  // a part of the message; "" for none
    font_check check;
};

void expect_ink(Lettra& f, int code, bool ink) { EXPECT_EQ(kvx_pixel_get(f.font, code, 0, 0), ink ? 1 : 0) << code; }

// DejaVu Sans's A from a strike of the font's own at 16 pixels: ink on at
// least 10 of its rows, and code 66, which the font lacks, blank.
void expect_embedded_a(Lettra& f) {
    ASSERT_EQ(f.font.h.bits_per_pixel, 1);
    int rows = 0, b_ink = 0;
    for (int row = 0; row < f.font.h.height; ++row) {
        bool ink = false;
        for (int col = 0; col < f.font.h.width; ++col) {
            ink = ink || kvx_pixel_get(f.font, 65, col, row) != 0;
            b_ink += kvx_pixel_get(f.font, 66, col, row);
        }
        rows += ink;
    }
    EXPECT_GE(rows, 10);
    EXPECT_EQ(b_ink, 0);
}

const bad_case bad_cases[] = {
    {"png_text_claims_2gb.png", {}, 1, "chunk claims", nullptr},
    {"png_ztxt_claims_2gb.png", {}, 1, "chunk claims", nullptr},
    {"png_itxt_claims_2gb.png", {}, 1, "chunk claims", nullptr},
    {"png_splt_claims_2gb.png", {}, 1, "chunk claims", nullptr},
    {"png_text_claims_2gb_cut_short.png", {}, 1, "chunk claims", nullptr},
    {"png_ztxt_unpacks_to_8mb.png", {"--cell", "1x1"}, 0, "",
     [](Lettra& f) {
         ASSERT_EQ(f.font.h.character_num, 16);
         for (int c = 0; c < 16; ++c) expect_ink(f, c, c == 0 || c == 5 || c == 15);
     }},
    {"png_claims_8000_square.png", {}, 1, "16 million pixels", nullptr},
    {"yaff_code_7ffe.yaff", {}, 1, "16 million pixels", nullptr},
    {"yaff_20000_labels.yaff.gz", {}, 1, "16 million pixels", nullptr},
    {"psf_one_255_wide_glyph.psf", {"--glyphs", "32767"}, 1, "glyph block", nullptr},
    {"bdf_bbx_4096_square.bdf", {}, 1, "255 a side", nullptr},
    {"rom_starting_1f8b.rom", {}, 0, "",
     [](Lettra& f) {
         ASSERT_EQ(f.font.h.character_num, 256);
         ASSERT_EQ(f.font.h.height, 14);
         // Row 0 of glyph 0 is the byte 1Fh, row 1 the byte 8Bh.
         for (int col = 0; col < 8; ++col) {
             EXPECT_EQ(kvx_pixel_get(f.font, 0, col, 0), (0x1F >> (7 - col)) & 1) << col;
             EXPECT_EQ(kvx_pixel_get(f.font, 0, col, 1), (0x8B >> (7 - col)) & 1) << col;
         }
     }},
    {"psf_two_gzip_members.psf.gz", {}, 0, "",
     [](Lettra& f) {
         ASSERT_EQ(f.font.h.character_num, 64);
         for (int c = 0; c < 64; ++c) {
             for (int col = 0; col < 8; ++col) EXPECT_EQ(kvx_pixel_get(f.font, c, col, 7), (c >> (7 - col)) & 1) << c;
         }
     }},
    {"psf_gzip_then_junk.psf.gz", {}, 1, "no gzip member", nullptr},
    {"pcf_glyph_bitmap_claims_170mb.pcf", {}, 1, "cannot load the glyph", nullptr},
    {"bmfont_page_claims_2gb.fnt", {}, 1, "chunk claims", nullptr},
    {"bmfont_page_claims_2gb_0.png", {}, 1, "chunk claims", nullptr},
    // Glyphs FreeType hands over as the font's own bitmaps, 4 bits and 8
    // bits a pixel, taken as 1-bit ink: an A with ink on most of its rows.
    {"ttf_4_bit_strike_at_16px.ttf", {"--size", "16"}, 0, "", expect_embedded_a},
    {"ttf_8_bit_strike_at_16px.ttf", {"--size", "16"}, 0, "", expect_embedded_a},
    // Squares of 7000 pixels a side standing on the baseline, kept in the
    // size's cell (--clip; without it they are refused, as no cell holds
    // them: KvxconvScalableFont.BadAsksAreRefused): the part in the cell,
    // ink over the baseline and blank below it.
    {"ttf_glyphs_7000_pixels_square.ttf", {"--size", "16", "--clip"}, 0, "",
     [](Lettra& f) {
         ASSERT_EQ(f.font.h.height, 16);
         ASSERT_EQ(f.font.h.width, 8);
         for (int row = 0; row < 16; ++row) {
             for (int col = 0; col < 8; ++col) EXPECT_EQ(kvx_pixel_get(f.font, 33, col, row), row < 12 ? 1 : 0) << row << "," << col;
         }
     }},
    {"fnt_glyph_offset_claims_4gb.fnt", {}, 1, "past the font's end", nullptr},
    {"fon_font_resource_past_end.fon", {}, 1, "past the file's end", nullptr},
    {"cpi_entries_turn_back.cpi", {"--page", "850"}, 1, "do not follow one another", nullptr},
    {"bmfont_char_line_of_65_keys.fnt", {}, 1, "more than 64 values", nullptr},
    {"yaff_4097_properties.yaff", {}, 1, "more than 4096 font properties", nullptr},
    {"kvx_gzip_under_kvx_name.kvx", {}, 0, "",
     [](Lettra& f) {
         ASSERT_EQ(f.font.h.character_num, 16);
         ASSERT_EQ(f.font.h.width, 8);
         // The block holds the bytes 0, 1, 2...: row r of glyph c is 8c + r.
         for (int c = 0; c < 16; ++c) {
             for (int row = 0; row < 8; ++row) {
                 for (int col = 0; col < 8; ++col) {
                     EXPECT_EQ(kvx_pixel_get(f.font, c, col, row), ((8 * c + row) >> (7 - col)) & 1) << c << "," << row;
                 }
             }
         }
     }},
};

void expect_case(const std::string& name, const std::string& input, const std::vector<std::string>& extra, int status,
                 const std::string& says, const font_check& check) {
    const std::string dir = kvx_temp_dir("bad-" + name);
    const std::string out = dir + "/out.kvx";
    std::vector<std::string> args = extra;
    args.push_back(input);
    args.push_back(out);
    const limited_run r = run_limited(args, dir + "/err.txt");
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_LE(r.peak_kb, resident_limit_kb) << "resident memory";
    if (status != 0) {
        EXPECT_EQ(r.err.rfind("kvxconv: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        EXPECT_FALSE(kvx_file_exists(out));
        return;
    }
    Lettra font(nullptr);
    font.Delete();
    ASSERT_EQ(font.Load(out.c_str(), 1, 15), 1) << r.err;
    if (check) check(font);
}

class KvxconvBadInput : public ::testing::TestWithParam<bad_case> {};

TEST_P(KvxconvBadInput, GivesTheResultItsReadmeNamesWithinBoundedMemory) {
    const bad_case& c = GetParam();
    expect_case(c.file, bad_dir() + "/" + c.file, c.args, c.status, c.says, c.check);
}

std::string case_name(const char* file) {
    std::string s = file;
    for (char& ch : s) {
        if (ch == '.') ch = '_';
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(Corpus, KvxconvBadInput, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return case_name(info.param.file); });

TEST(KvxconvBadInputCorpus, EveryFileIsACaseAndInTheReadme) {
    std::ifstream in(bad_dir() + "/README");
    std::stringstream readme;
    readme << in.rdbuf();
    std::set<std::string> cases;
    for (const bad_case& c : bad_cases) {
        cases.insert(c.file);
        EXPECT_NE(readme.str().find(std::string("\n") + c.file + " "), std::string::npos) << c.file << " in README";
    }
    const conv_run_result ls = conv_run("ls " + conv_quote(bad_dir()));
    std::istringstream names(ls.out);
    std::string name;
    while (names >> name) {
        if (name == "README" || name == "make_bad_files.py") continue;
        EXPECT_EQ(cases.count(name), 1u) << name << " has no case";
    }
}

// gzip of `plain` (one member, level 9).
std::vector<uint8_t> gzip_of(const std::vector<uint8_t>& plain) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&z, uLong(plain.size())));
    z.next_in = const_cast<Bytef*>(plain.data());
    z.avail_in = uInt(plain.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(KvxconvGzipBomb, StopsAt64MiBUnpacked) {
    // 80 KB that unpack to 80 MiB: a yaff comment line, then blanks.
    std::vector<uint8_t> plain(size_t(80) << 20, ' ');
    plain[0] = '#';
    const std::string dir = kvx_temp_dir("gzip-bomb");
    kvx_write_file(dir + "/bomb.yaff.gz", gzip_of(plain));
    expect_case("gzip_bomb", dir + "/bomb.yaff.gz", {}, 1, "more than 64 MiB", nullptr);
}

// --- messages ---

TEST(KvxconvVersion, PrintsTheVersion) {
    const conv_run_result r = conv_run_kvxconv({"--version"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("kvxconv ", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

struct message_case {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the case's folder
    int status;
    const char* says;
    const char* never;  // a part the message must not hold; "" for none
};

const message_case message_cases[] = {
    {"unknown_option_last", {"@/in.psf", "@/out.kvx", "--bogus"}, 2, "unknown option --bogus", "needs a value"},
    {"unknown_option_first", {"--bogus", "@/in.psf", "@/out.kvx"}, 2, "unknown option --bogus", ""},
    {"unknown_option_with_value", {"--bogus=3", "@/in.psf", "@/out.kvx"}, 2, "unknown option --bogus", ""},
    {"known_option_without_value", {"@/in.psf", "@/out.kvx", "--glyphs"}, 2, "--glyphs needs a value", ""},
    {"write_into_missing_folder_kvx", {"@/in.psf", "@/no/such/out.kvx"}, 1, "No such file or directory", ""},
    {"write_into_missing_folder_bdf", {"@/in.psf", "@/no/such/out.bdf"}, 1, "No such file or directory", ""},
    {"write_over_a_folder_kvx", {"@/in.psf", "@/folder.kvx"}, 1, "Is a directory", ""},
    {"write_over_a_folder_psf", {"--to", "psf", "@/in.psf", "@/folder.kvx"}, 1, "Is a directory", ""},
    {"fontforge_source_input", {"@/font.sfd", "@/out.kvx"}, 2, "FontForge exports BDF", "give --from"},
    {"write_into_read_only_folder", {"@/in.psf", "@/locked/out.yaff"}, 1, "Permission denied", ""},
    // What an input that is no file is, in words of its own.
    {"read_a_fifo", {"--from", "psf", "@/pipe.psf", "@/out.kvx"}, 1, "a FIFO", "Is a directory"},
    {"read_dev_zero", {"--from", "rom", "/dev/zero", "@/out.kvx"}, 1, "a device", "Is a directory"},
    {"read_a_folder", {"--from", "kvx", "@/folder.kvx", "@/out.psf"}, 1, "a folder", ""},
    // A PNG header of 2^20 x 2^20 pixels: the sheet's limit, not libpng's.
    {"png_header_past_the_limits", {"@/huge.png", "@/out.kvx"}, 1, "16 million pixels", "IHDR"},
    {"png_header_of_no_pixels", {"@/empty.png", "@/out.kvx"}, 1, "0 x 16 pixels", "IHDR"},
    // A scalable font without its size is a usage error.
    {"scalable_without_size", {"@/font.ttf", "@/out.kvx"}, 2, "give --size", ""},
    {"type1_t1_is_a_scalable_font", {"@/font.t1", "@/out.kvx"}, 2, "give --size", "cannot tell"},
    // A yaff file cut inside its last glyph.
    {"yaff_cut_inside_a_glyph", {"@/cut.yaff", "@/out.kvx"}, 1, "line 9: the file ends inside this glyph", ""},
};

class KvxconvMessage : public ::testing::TestWithParam<message_case> {};

TEST_P(KvxconvMessage, SaysWhatWentWrong) {
    const message_case& c = GetParam();
    const std::string dir = kvx_temp_dir(std::string("message-") + c.name);
    // A PSF2 of 4 glyphs 8x8, a folder named like a font, a folder not writable.
    std::vector<uint8_t> psf = {0x72, 0xB5, 0x4A, 0x86};
    for (uint32_t v : {0u, 32u, 0u, 4u, 8u, 8u, 8u}) {
        for (int i = 0; i < 4; ++i) psf.push_back(uint8_t(v >> (8 * i)));
    }
    psf.resize(psf.size() + 32, 0x18);
    kvx_write_file(dir + "/in.psf", psf);
    kvx_write_file(dir + "/font.ttf", psf);
    kvx_write_file(dir + "/font.t1", psf);
    const auto png_of = [](uint32_t w, uint32_t h) {
        std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (uint32_t v : {w, h}) {
            for (int i = 3; i >= 0; --i) png.push_back(uint8_t(v >> (8 * i)));
        }
        const uint8_t rest[] = {8, 3, 0, 0, 0,  // depth, palette, methods
                                0, 0, 0, 0,     // the CRC, never reached
                                0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        png.insert(png.end(), std::begin(rest), std::end(rest));
        return png;
    };
    kvx_write_file(dir + "/huge.png", png_of(1u << 20, 1u << 20));
    kvx_write_file(dir + "/empty.png", png_of(0, 16));
    const std::string cut = "0x41:\n    @@\n    @@\n    @.\n0x42:\n    @.\n    @@\n    .@\n0x43:\n    .@\n";
    kvx_write_file(dir + "/cut.yaff", std::vector<uint8_t>(cut.begin(), cut.end()));
    ASSERT_EQ(conv_run("rm -f " + conv_quote(dir + "/pipe.psf") + " && mkfifo " + conv_quote(dir + "/pipe.psf")).status, 0);
    ASSERT_EQ(conv_run("mkdir -p " + conv_quote(dir + "/folder.kvx") + " " + conv_quote(dir + "/locked") + " && chmod 555 " +
                       conv_quote(dir + "/locked")).status, 0);
    if (std::string(c.name) == "write_into_read_only_folder" && geteuid() == 0) {
        GTEST_SKIP() << "root writes into any folder";
    }
    std::vector<std::string> args;
    for (std::string a : c.args) {
        if (a[0] == '@') a = dir + a.substr(1);
        args.push_back(a);
    }
    const conv_run_result r = conv_run_kvxconv(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    if (c.never[0] != '\0') {
        EXPECT_EQ(r.err.find(c.never), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KvxconvMessage, ::testing::ValuesIn(message_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KvxconvPcfInput, IsNotAnsweredWithGiveFrom) {
    const std::string pcf = "/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz";
    if (!kvx_file_exists(pcf)) GTEST_SKIP() << pcf << " is not installed (Debian package xfonts-terminus)";
    const std::string dir = kvx_temp_dir("pcf-input");
    const conv_run_result r = conv_run_kvxconv({pcf, dir + "/out.kvx"});
    EXPECT_EQ(r.err.find("give --from"), std::string::npos) << r.err;
    if (r.status != 0) {
        EXPECT_NE(r.err.find("PCF"), std::string::npos) << r.err;
    }
}

}  // namespace
