#include "truetype_format.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "conv_codepage.h"
#include "conv_files.h"
#include "conv_ttf_script.h"
#include "scalable_format.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

constexpr int unit = 64;  // font units a pixel: FreeType's 26.6 pixels are exact at the cell's size

// A private folder that goes with its contents on every way out.
struct temp_folder {
    std::string path;
    ~temp_folder() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Runs `program` with `args` (no shell), stdout and stderr into `output`;
// the exit status, 127 when it cannot be started, -1 when it did not exit.
int run_child(const char* program, const std::vector<std::string>& args, std::string* output) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return 127;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return 127;
    }
    if (pid == 0) {
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::dup2(pipe_fds[1], STDERR_FILENO);
        const int null_in = ::open("/dev/null", O_RDONLY);
        if (null_in >= 0) ::dup2(null_in, STDIN_FILENO);
        if (std::strchr(program, '/') != nullptr) ::execv(program, argv.data());
        else ::execvp(program, argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (output->size() < 65536) output->append(buffer, size_t(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's words without FontForge's banner.
std::string said(const std::string& output) {
    std::istringstream lines(output);
    std::string line, out;
    while (std::getline(lines, line)) {
        if (line.rfind("Program root:", 0) == 0 || line.empty()) continue;
        out += (out.empty() ? "" : "; ") + line;
    }
    return out;
}

}  // namespace

bool conv_truetype_write(const conv_font& font, conv_options* options, const std::string& path, std::string* error) {
    if (font.width < 1 || font.height < 1) return fail(error, "a TrueType font needs glyphs of at least one pixel");
    conv_writer_start start;
    if (!conv_writer_open(font, conv_ttf_format, options, &start, error)) return false;
    const std::vector<int>& advances = start.advances;
    const conv_codepage& page = start.page;
    const int descent = conv_writer_descent(font, *options);
    const int ascent = font.height - descent;

    std::ostringstream d;
    std::string name = options->name.empty() ? std::filesystem::path(path).stem().string() : options->name;
    for (char& c : name) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    d << "name " << name << "\n";
    d << "cell " << font.width << " " << font.height << " " << ascent << " " << descent << " " << unit << "\n";
    std::vector<int32_t> seen;
    int glyphs = 0;
    for (int c = 0; c < font.count; ++c) {
        if (!conv_has_glyph(font, c, page)) continue;
        int32_t u = page.none ? -1 : page.char_of(c);
        if (u >= 0 && std::find(seen.begin(), seen.end(), u) != seen.end()) u = -1;  // one glyph a character
        if (u >= 0) seen.push_back(u);
        d << "glyph " << c << " " << u << " " << std::max(0, advances[size_t(c)]);
        for (int row = 0; row < font.height; ++row) {
            for (int col = 0; col < font.width; ++col) {
                if (font.ink(c, col, row)) d << " " << col << "," << row;
            }
        }
        d << "\n";
        ++glyphs;
    }
    if (glyphs == 0) return fail(error, "the font has no glyph to write");
    if (!page.none) options->named_page = page.name;
    if (font.bits_per_pixel == 8) options->notes.push_back("the glyphs' colours are not kept: TrueType outlines are of one colour");

    temp_folder folder;
    std::string pattern = (std::filesystem::temp_directory_path() / "kvxconv-ttf-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return fail(error, "cannot make a temporary folder");
    folder.path = pattern;
    const std::string description = folder.path + "/font.txt", made = folder.path + "/font.ttf";
    {
        std::ofstream out(description, std::ios::binary);
        out << d.str();
        if (!out.flush()) return fail(error, "cannot write the font's description for FontForge");
    }
    std::string output;
    int status = 127;
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        output.clear();
        status = run_child(python, {"-I", "-c", conv_ttf_script, description, made}, &output);
        if (status != 127 && status != 3) break;  // started, with FontForge's module
    }
    if (status == 127 || status == 3) {
        return fail(error, "TrueType files are written by FontForge's Python module, which is not installed "
                           "(Debian package python3-fontforge)");
    }
    if (status != 0) return fail(error, "FontForge could not write the font: " + said(output));
    std::vector<uint8_t> bytes;
    if (!conv_read_file(made, &bytes, error)) return fail(error, "FontForge wrote no font: " + said(output));
    return conv_write_file(path, bytes, error);
}

namespace {

bool write_row(const conv_font& font, conv_options* options, conv_output* out, std::string* error) {
    out->written = true;
    return conv_truetype_write(font, options, out->path, error);
}

}  // namespace

const conv_format conv_ttf_format = {
    .name = "ttf",
    .endings = "ttf",
    .help = "  ttf   .ttf .otf .ttc     scalable fonts, rendered by FreeType at --size (read);\n"
            "                           .ttf: pixels as squares, through FontForge (write)\n",
    .read = conv_read_bytes<conv_scalable_read>,
    .write = write_row,
    .needs_size = true,
    .light_on_dark = true,
    .source_page = true,
};
