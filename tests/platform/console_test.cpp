// The text console: direct output, DOS output, and standard input's line
// discipline.
#include <gtest/gtest.h>

#include <string>

#include "headless_host.h"
#include "pc_console.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {

std::string row_text(int row) {
    std::string s;
    for (int c = 0; c < pc_text_cols; ++c) s += static_cast<char>(pc_text_screen[row][c].ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class Console : public ::testing::Test {
protected:
    void SetUp() override {
        pc_key_clear();
        dos::clear_input();
        bios_set_video_mode(0x03);
    }
    void typed(const headless_script& script) {
        headless_options options;
        options.throw_on_exhausted = true;
        headless_install(script, options);
    }
};

TEST_F(Console, CprintfUsesTheAttributeAndABareLineFeed) {
    textattr(0x1E);
    gotoxy(5, 3);
    cprintf("ab\ncd\r\tx");
    EXPECT_EQ(row_text(2), "    ab");
    // '\n' went down one row in the same column; '\r' to column 1; the tab is a glyph.
    EXPECT_EQ(row_text(3), "\tx    cd");
    EXPECT_EQ(pc_text_screen[2][4].attr, 0x1E);
    EXPECT_EQ(pc_text_screen[3][0].attr, 0x1E);
}

TEST_F(Console, TextcolorAndTextbackgroundSetHalvesOfTheAttribute) {
    textattr(0x00);
    textcolor(14);
    textbackground(1);
    EXPECT_EQ(pc_console_attr(), 0x1E);
    clrscr();
    EXPECT_EQ(pc_text_screen[24][79].attr, 0x1E);
    EXPECT_EQ(pc_video_cursor()->col, 0);
}

TEST_F(Console, DosOutputKeepsTheCellAttributeAndExpandsTabs) {
    textattr(0x1F);
    clrscr();
    dos::printf("(F1)\tHelp\n");
    EXPECT_EQ(row_text(0), "(F1)    Help");
    EXPECT_EQ(pc_text_screen[0][8].attr, 0x1F);  // white on blue, from clrscr
    EXPECT_EQ(pc_video_cursor()->row, 1);
    EXPECT_EQ(pc_video_cursor()->col, 0);  // '\n' is CR LF
    dos::printf("12345678\tX");
    EXPECT_EQ(row_text(1), "12345678        X");
}

TEST_F(Console, OutputWrapsAtColumn80AndScrollsAtRow25) {
    dos::puts("first");
    for (int i = 0; i < 23; ++i) dos::puts("");
    dos::printf("%s", std::string(85, 'w').c_str());  // wraps onto a 26th line
    EXPECT_EQ(row_text(0), "");                        // "first" scrolled off the top
    EXPECT_EQ(row_text(23), std::string(80, 'w'));
    EXPECT_EQ(row_text(24), "wwwww");
    EXPECT_EQ(pc_video_cursor()->row, 24);
}

TEST_F(Console, ANumberLeavesTheRestOfItsLineForTheNextRead) {
    typed(headless_script().line("42 rest").line("next"));
    long v = 0;
    ASSERT_EQ(dos::read_int(&v), 1);
    EXPECT_EQ(v, 42);
    char buf[32];
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), " rest");  // at once, no wait
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), "next");
}

TEST_F(Console, AfterANumberAReadLineReturnsTheEmptyRest) {
    typed(headless_script().line("7").line("name"));
    long v = 0;
    ASSERT_EQ(dos::read_int(&v), 1);
    char buf[32];
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), "");
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), "name");
}

TEST_F(Console, NumberReadingSkipsEmptyLinesAndRefusesWords) {
    typed(headless_script().line("").line("   -15").line("abc"));
    long v = 0;
    ASSERT_EQ(dos::read_int(&v), 1);
    EXPECT_EQ(v, -15);
    EXPECT_EQ(dos::read_int(&v), 0);  // "abc" stays unread
    EXPECT_EQ(v, -15);
    char buf[32];
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), "abc");
}

TEST_F(Console, ALineIsCutToItsBufferAndTheRestDropped) {
    typed(headless_script().line("abcdefghijklmnopqrst").line("second"));
    char buf[14];
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), "abcdefghijklm");
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), "second");
}

TEST_F(Console, TypedKeysAreEchoedAndBackspaceAndEscEdit) {
    gotoxy(1, 5);
    typed(headless_script().text("abx").key(8).text("c").key(27).text("ok").key(13));
    char buf[32];
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), "ok");
    EXPECT_EQ(row_text(4), "ok");  // the cancelled "abc" was erased
    EXPECT_EQ(pc_video_cursor()->row, 5);
}

TEST_F(Console, EscOnAnEmptyLineLeavesItAndSaysSo) {
    char buf[32];
    long v = 0;
    // Esc erases the text first; the second Esc, on the empty line, leaves it.
    typed(headless_script().text("abc").key(27).key(27));
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), "");
    EXPECT_TRUE(pc_console_line_escaped());
    // A number read does not wait for another line after it.
    typed(headless_script().key(27));
    EXPECT_EQ(dos::read_int(&v), 0);
    EXPECT_TRUE(pc_console_line_escaped());
    // The next line typed is an ordinary one again.
    typed(headless_script().text("12").key(13));
    EXPECT_EQ(dos::read_int(&v), 1);
    EXPECT_EQ(v, 12);
    EXPECT_FALSE(pc_console_line_escaped());
}

TEST_F(Console, ExtendedKeysAreIgnoredByLineInput) {
    typed(headless_script().text("a").extended(0x48).text("b").key(13));
    char buf[32];
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), "ab");
}

TEST_F(Console, GetchBypassesTheLineBuffer) {
    typed(headless_script().line("12 left").key('x'));
    long v = 0;
    ASSERT_EQ(dos::read_int(&v), 1);
    EXPECT_EQ(getch(), 'x');  // " left\n" is still in the line buffer
    char buf[32];
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), " left");
}

TEST_F(Console, KeysTypedAheadBecomePartOfTheLine) {
    pc_key_push('h');
    pc_key_push('i');
    typed(headless_script().key(13));
    char buf[32];
    EXPECT_STREQ(dos::read_line(buf, sizeof buf), "hi");
}

TEST_F(Console, LinesLongerThanDosAllowedAreTaken) {
    std::string path(300, 'p');
    typed(headless_script().line(path));
    char buf[pc_line_max + 1];
    EXPECT_EQ(std::string(dos::read_line(buf, sizeof buf)), path);
}

}  // namespace
