// Saves files through the machine's replacement, as the programs do, for
// the tests that run it as another user or kill it half-way:
//   save-program TARGET BYTES CHAR          one save of BYTES copies of CHAR
//   save-program TARGET BYTES CHAR repeat   saves again and again, CHAR and
//                                           the next letter in turn
// Status 0 when the save was done, 1 when it failed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc_files.h"

namespace {
bool save(const char* target, const std::vector<char>& bytes) {
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, target);
    if (f == nullptr) return false;
    // In pieces, so that a kill finds the save at every stage.
    for (size_t at = 0; at < bytes.size(); at += 4096) {
        const size_t n = bytes.size() - at < 4096 ? bytes.size() - at : 4096;
        if (std::fwrite(bytes.data() + at, 1, n, f) != n) {
            pc_replace_abandon(&r);
            return false;
        }
    }
    return pc_replace_commit(&r);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: save-program TARGET BYTES CHAR [repeat]\n");
        return 2;
    }
    std::vector<char> bytes(std::strtoul(argv[2], nullptr, 10), argv[3][0]);
    if (argc == 4) return save(argv[1], bytes) ? 0 : 1;
    for (int round = 0;; ++round) {
        std::fill(bytes.begin(), bytes.end(), static_cast<char>(argv[3][0] + round % 2));
        if (!save(argv[1], bytes)) return 1;
    }
}
