// The example for programmers (examples/hello_kvx.cpp), built in the build
// tree: the PNG it writes is the frame its two lines of naples make, drawn
// here from the font's source, in the VGA's default colours.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "frame_check.h"
#include "naples_text.h"
#include "pc_dac.h"
#include "pc_png.h"
#include "test_paths.h"

namespace {

TEST(Example, WritesItsTwoLinesOfNaplesAsAPng) {
    const std::string dir = kvx_temp_dir("hello_kvx");
    // Run from a folder of its own: naples.kvx is found in the data folders.
    const std::string command = "cd '" + dir + "' && '" HELLO_KVX_PROGRAM "' hello.png";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    pc_rgb_image png;
    ASSERT_TRUE(pc_png_read_rgb(dir + "/hello.png", &png));
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);

    kvx_frame expected;
    expected.fill(1);
    kvx_naples_text(&expected, 8, 8, "Hello from naples.kvx!", 15);
    kvx_naples_text(&expected, 8, 28, "Hello from a C array!", 14);
    // The picture's colours back to the indexes they stand for (255: none
    // of those the frame may hold).
    kvx_frame shown;
    for (int i = 0; i < 64000; ++i) {
        const uint8_t* p = &png.rgb[size_t(i) * 3];
        shown.pixels[size_t(i)] = 255;
        for (int index : {1, 14, 15}) {
            const pc_dac_entry c = pc_dac_default(index);
            if (p[0] == c.red * 255 / 63 && p[1] == c.green * 255 / 63 && p[2] == c.blue * 255 / 63) {
                shown.pixels[size_t(i)] = uint8_t(index);
            }
        }
    }
    EXPECT_TRUE(kvx_frames_equal("hello_kvx", expected, shown));
}

}  // namespace
