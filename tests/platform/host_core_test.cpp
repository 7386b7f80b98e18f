// The host core every host with a display shares: what changed since the
// last present (as parts of the picture), when a present falls due, the
// blink of text mode, how long a poll or a key wait sleeps, buttons held
// back until the program has read the change before, the pointer's place
// as motion, and the code of a typed character.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "pc_dac.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_keys.h"
#include "pc_mouse.h"
#include "pc_pointer.h"
#include "pc_present.h"
#include "pc_video.h"

// gtest finds this overload by argument-dependent lookup, so it stands beside pc_rect in the
// global namespace, outside the unnamed one below.
void PrintTo(const pc_rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}

namespace {

// A screen in one mode (with what `before` puts on it), shown at 0 ms with
// the blink on, then changed.
struct change_case {
    const char* name;
    uint8_t mode;
    // `before` runs ahead of the first present, so what it draws belongs to the shown picture;
    // only what `change` does may turn up in `parts`.
    std::function<void()> before, change;
    double at_ms;               // when the changes are asked for
    bool changed;               // pc_screen_changed
    // The expected result of pc_screen_changes. An unchanged screen is true with no parts; when it
    // is false the list must be empty as well.
    bool in_parts;              // false: everything is to be drawn
    std::vector<pc_rect> parts;
};
void PrintTo(const change_case& c, std::ostream* os) { *os << c.name; }

// Takes the column first, but the screen array is indexed by row first.
void set_cell(int col, int row, uint8_t ch, uint8_t attr) { pc_text_screen[row][col] = {ch, attr}; }

// One write of the index, then three data writes, which the DAC takes as red, green and blue in
// that order.
void set_register(int index, uint8_t red, uint8_t green, uint8_t blue) {
    outportb(pc_dac_port_write_index, static_cast<uint8_t>(index));
    for (uint8_t v : {red, green, blue}) outportb(pc_dac_port_data, v);
}

// Graphics parts are whole rows 320 pixels wide, text parts are cells of 8x16: column 10, row 2
// gives x 80, y 32. Most cases ask at 10 ms, well before the blink turns at 250, so that only
// their own change counts; 249 and 300 lie on either side of that turn.
const change_case change_cases[] = {
    {"graphics_unchanged", 0x13, [] {}, [] {}, 10, false, true, {}},
    {"one_pixel_is_its_row", 0x13, [] {}, [] { pc_vga_memory[57 * 320 + 3] = 9; }, 10, true, true, {{0, 57, 320, 1}}},
    {"rows_apart_are_one_band", 0x13, [] {},
     [] {
         // Rows 3 and 150 are joined into one band with the untouched rows between them: 150 - 3 +
         // 1 = 148 rows.
         pc_vga_memory[3 * 320] = 1;
         pc_vga_memory[150 * 320 + 319] = 1;
     },
     10, true, true, {{0, 3, 320, 148}}},
    {"a_register_draws_everything", 0x13, [] {}, [] { set_register(200, 1, 2, 3); }, 10, true, false, {}},
    {"the_pixel_mask_draws_everything", 0x13, [] {}, [] { outportb(pc_dac_port_mask, 0x0F); }, 10, true, false, {}},
    {"a_new_mode_draws_everything", 0x13, [] {}, [] { bios_set_video_mode(0x03); }, 10, true, false, {}},
    {"text_unchanged_before_the_blink", 0x03, [] {}, [] {}, 249, false, true, {}},
    {"one_cell", 0x03, [] {}, [] { set_cell(10, 2, 'A', 0x07); }, 10, true, true, {{80, 32, 8, 16}}},
    {"cells_of_a_row_are_one_span", 0x03, [] {},
     [] {
         // Columns 3 to 9 are seven cells, so the span starts at x = 3 * 8 = 24 and is 7 * 8 = 56
         // wide, at y = 4 * 16 = 64.
         set_cell(3, 4, 'A', 0x07);
         set_cell(9, 4, 'B', 0x07);
     },
     10, true, true, {{24, 64, 56, 16}}},
    {"a_moved_cursor_is_both_its_cells", 0x03, [] {}, [] { *pc_video_cursor() = {5, 3}; }, 10, true, true,
     {{0, 0, 8, 16}, {40, 48, 8, 16}}},
    {"the_blink_is_the_blinking_cells_and_the_cursor", 0x03, [] { set_cell(7, 1, 'X', 0x87); }, [] {}, 300,
     true, true, {{0, 0, 8, 16}, {56, 16, 8, 16}}},
};

class ScreenChanges : public ::testing::TestWithParam<change_case> {};

TEST_P(ScreenChanges, AreThePartsThatDiffer) {
    const change_case& c = GetParam();
    bios_set_video_mode(c.mode);
    c.before();
    pc_presenter p;
    ASSERT_TRUE(pc_screen_changed(p, 0)) << "nothing shown yet";
    std::vector<pc_rect> parts;
    EXPECT_FALSE(pc_screen_changes(p, 0, &parts)) << "the first present draws everything";
    pc_screen_presented(&p, 0);
    c.change();
    EXPECT_EQ(pc_screen_changed(p, c.at_ms), c.changed);
    EXPECT_EQ(pc_screen_changes(p, c.at_ms, &parts), c.in_parts);
    // The same vector went through the earlier call, so this also checks that nothing is left over
    // from it.
    EXPECT_EQ(parts, c.parts);
    // The time matters here: in the blink case nothing was written, and the present at 300 ms must
    // record the new blink phase for the check below to hold.
    pc_screen_presented(&p, c.at_ms);
    EXPECT_FALSE(pc_screen_changed(p, c.at_ms)) << "what was presented is what is shown";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenChanges, ::testing::ValuesIn(change_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen memory is never touched here, so the flag alone makes the change, and the second
// present has to clear it.
TEST(ScreenChanges, DrawAllDrawsEverythingOnce) {
    bios_set_video_mode(0x13);
    pc_presenter p;
    pc_screen_presented(&p, 0);
    p.draw_all = true;  // the window was resized
    std::vector<pc_rect> parts;
    EXPECT_TRUE(pc_screen_changed(p, 1));
    EXPECT_FALSE(pc_screen_changes(p, 1, &parts));
    pc_screen_presented(&p, 1);
    EXPECT_FALSE(pc_screen_changed(p, 2));
}

// No parts give the empty rectangle. Otherwise the far edges decide the size: 40 + 8 = 48 wide and
// 48 + 16 = 64 high.
TEST(ScreenChanges, RectAroundHoldsEveryPart) {
    EXPECT_EQ(pc_rect_around({}), pc_rect{});
    EXPECT_EQ(pc_rect_around({{0, 0, 8, 16}, {40, 48, 8, 16}}), (pc_rect{0, 0, 48, 64}));
    EXPECT_EQ(pc_rect_around({{24, 64, 56, 16}}), (pc_rect{24, 64, 56, 16}));
}

// Presents counted by the pacing rule's callback.
int presents_made = 0;
void count_present(double) { ++presents_made; }

// The service returns the milliseconds left until a present is due, or a negative number when none
// is pending. With the last present at 100 and an interval of 10, a change seen at 104 has 6 ms to
// wait.
TEST(Pacing, PresentsAChangeOnceAnIntervalHasPassed) {
    bios_set_video_mode(0x13);
    pc_presenter p;
    p.interval_ms = 10;
    presents_made = 0;
    pc_screen_presented(&p, 100);
    EXPECT_LT(pc_screen_service(&p, 101, count_present), 0) << "nothing changed";
    pc_vga_memory[0] = 5;
    EXPECT_DOUBLE_EQ(pc_screen_service(&p, 104, count_present), 6) << "due at 110";
    EXPECT_EQ(presents_made, 0);
    EXPECT_LT(pc_screen_service(&p, 110, count_present), 0);
    EXPECT_EQ(presents_made, 1);
}

// The blink is on from 0 up to but not including 250, then off up to 500. At a turn itself the
// wait is a whole phase of 250, not 0, so a sleeper cannot spin there.
TEST(Blink, TurnsEvery250Ms) {
    EXPECT_TRUE(pc_blink_on_at(0));
    EXPECT_TRUE(pc_blink_on_at(249.9));
    EXPECT_FALSE(pc_blink_on_at(250));
    EXPECT_FALSE(pc_blink_on_at(499));
    EXPECT_TRUE(pc_blink_on_at(500));
    EXPECT_DOUBLE_EQ(pc_until_blink(100), 150);
    EXPECT_DOUBLE_EQ(pc_until_blink(250), 250);
}

// The mouse state is shared by all tests. The two reads count as the program's own: the first
// marks the buttons as seen, the second zeroes the motion, so nothing from an earlier test holds
// back a press or adds to a count.
void mouse_at_rest() {
    pc_mouse_reset();
    pc_mouse_set_buttons(0);
    mouse_get_button_status();
    int16_t dx = 0, dy = 0;
    mouse_read_motion_counters(&dx, &dy);
}

// pc_pointer_button returns true when the change reaches the mouse at once and false when it has
// to wait. Reading the status is what frees the waiting release; a hand-over before that read
// changes nothing.
TEST(HeldButtons, AQuickClickIsSeenAsAPressAndARelease) {
    mouse_at_rest();
    pc_pointer p;
    EXPECT_TRUE(pc_pointer_button(&p, pc_mouse_left, true));
    EXPECT_FALSE(pc_pointer_button(&p, pc_mouse_left, false)) << "held until the press is read";
    EXPECT_FALSE(pc_pointer_hand_over(&p));
    EXPECT_EQ(mouse_get_button_status(), pc_mouse_left);
    EXPECT_TRUE(pc_pointer_hand_over(&p));
    EXPECT_EQ(mouse_get_button_status(), 0);
}

// The right button goes through, and the left one waits because that press is still unread.
// Letting go must drop the left press too, or the later hand-over would push down a button nobody
// holds.
TEST(HeldButtons, LettingGoLiftsEveryButtonAndDropsWhatWaits) {
    mouse_at_rest();
    pc_pointer p;
    pc_pointer_button(&p, pc_mouse_right, true);
    pc_pointer_button(&p, pc_mouse_left, true);
    EXPECT_TRUE(pc_pointer_let_go(&p));
    EXPECT_EQ(mouse_get_button_status(), 0);
    EXPECT_FALSE(pc_pointer_hand_over(&p));
    EXPECT_FALSE(pc_pointer_let_go(&p)) << "no button was down";
}

// The motion the program reads now.
std::pair<int, int> read_motion() {
    int16_t dx = 0, dy = 0;
    // The read zeroes the counters, so each call gives only the motion since the last one.
    mouse_read_motion_counters(&dx, &dy);
    return {dx, dy};
}

TEST(PointerPlace, TheFirstSendsThePointerHomeThenToThePlace) {
    mouse_at_rest();
    pc_pointer p;
    EXPECT_TRUE(pc_pointer_place(&p, 100, 50));
    EXPECT_FALSE(pc_pointer_button(&p, pc_mouse_left, true)) << "the click waits behind the place";
    EXPECT_FALSE(pc_pointer_hand_over(&p)) << "the motion home is not read yet";
    // The most negative count there is, which drives the program's pointer into the top left
    // corner from wherever it was. From there 100, 50 is both a motion and a place.
    EXPECT_EQ(read_motion(), std::make_pair(-32768, -32768));
    EXPECT_TRUE(pc_pointer_hand_over(&p));
    EXPECT_EQ(read_motion(), std::make_pair(100, 50));
    EXPECT_EQ(mouse_get_button_status(), pc_mouse_left) << "the click comes at the place";
    EXPECT_TRUE(pc_pointer_place(&p, 90, 60));
    // Motion is the difference from the last place: 90 - 100 = -10 and 60 - 50 = 10.
    EXPECT_EQ(read_motion(), std::make_pair(-10, 10));
    EXPECT_FALSE(pc_pointer_place(&p, 90, 60)) << "the same place is no motion";
    EXPECT_TRUE(pc_pointer_place(&p, 999, -5));
    // 999 is held to 320 and -5 to 0, so from 90, 60 the motion is 230, -60.
    EXPECT_EQ(read_motion(), std::make_pair(320 - 90, -60)) << "clamped to the screen";
}

TEST(PointerPlace, RelativeMotionOrLettingGoMakesItUnknown) {
    for (const bool let_go : {false, true}) {
        mouse_at_rest();
        pc_pointer p;
        pc_pointer_place(&p, 10, 10);
        // Two reads with a hand-over between them use up the motion home and then the motion to
        // 10, 10, so the read at the end sees only what the new place sends.
        read_motion();
        pc_pointer_hand_over(&p);
        read_motion();
        if (let_go) {
            pc_pointer_let_go(&p);
        } else {
            pc_pointer_moved(&p);
        }
        EXPECT_TRUE(pc_pointer_place(&p, 20, 20));
        // Were the place still known, this would read 10, 10.
        EXPECT_EQ(read_motion(), std::make_pair(-32768, -32768)) << (let_go ? "let go" : "moved");
    }
}

TEST(TypedCharacters, HaveTheirCodePage437Codes) {
    // A code of -1 means the character cannot be typed: the euro sign, control characters, the
    // no-break space and zero.
    const struct {
        uint32_t unicode;
        int code;
    } cases[] = {
        {'A', 65},    {' ', 32},     {'~', 126}, {0xE9, 130}, {0xBD, 171}, {0xDF, 225}, {0x20A7, 158},
        {0x20AC, -1}, {0x1F, -1},    {0x7F, -1}, {0xA0, -1},  {0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(pc_char_code(c.unicode), c.code) << "U+" << std::hex << c.unicode;
}

}  // namespace

// ---- The pump, on a device whose clock and events the test holds -------------

namespace pump {

// The device's callbacks keep their state here, outside the fixture; SetUp puts it back before
// each test.
double clock_ms = 0;
std::vector<double> sleeps;    // what each wait_event was asked to wait
std::vector<bool> settled;     // and whether nothing waited to be shown
int presents = 0;
int inputs_to_drain = 0;       // the next drains find this many inputs
int key_after_waits = -1;      // a key comes in the wait with this index
pc_presenter* presenter = nullptr;  // the one the device presents for

double now() { return clock_ms; }
bool drain() {
    if (inputs_to_drain == 0) return false;
    --inputs_to_drain;
    return true;
}
bool wait_event(double ms, bool nothing_to_show) {
    sleeps.push_back(ms);
    settled.push_back(nothing_to_show);
    // The wait is recorded first, so its index is the size less one. That is never negative, which
    // is why -1 means no key comes.
    if (static_cast<int>(sleeps.size()) - 1 == key_after_waits) {
        pc_key_push('k');
        return true;
    }
    // Waiting only moves the clock, so the tests take no real time. A negative wait has no length
    // to add and would turn the clock back, so it counts as 1000 ms.
    clock_ms += ms < 0 ? 1000 : ms;
    return false;
}

}  // namespace pump

class Pump : public ::testing::Test {
protected:
    void SetUp() override {
        // 10000 is 40 whole blink phases of 250 ms, so a test starts just as the blink turns on.
        pump::clock_ms = 10000;
        pump::sleeps.clear();
        pump::settled.clear();
        pump::presents = 0;
        pump::inputs_to_drain = 0;
        pump::key_after_waits = -1;
        pc_key_clear();
        presenter_.interval_ms = 10;
        device_.read_clock_ms = pump::now;
        device_.show_screen = [](double ms) {
            ++pump::presents;
            // The present has to be recorded, or the same change would still be pending at the
            // next poll.
            pc_screen_presented(pump::presenter, ms);
        };
        device_.hand_over_events = pump::drain;
        device_.wait_for_events = pump::wait_event;
        pump::presenter = &presenter_;
    }
    void TearDown() override { pc_key_clear(); }

    pc_presenter presenter_;
    pc_device device_;
    pc_pump_state state_;
};

// Of three restless polls the first two sleep one interval of 10 ms; from the third on each sleeps
// the resting 250. The present before them is not counted as an idle wait.
TEST_F(Pump, APollWithNothingNewSleepsAnIntervalThenRests) {
    bios_set_video_mode(0x13);
    device_.restless_polls = 3;
    device_.resting_poll_ms = 250;
    pc_pump(device_, &presenter_, &state_, 0);  // the first present
    EXPECT_EQ(pump::presents, 1);
    EXPECT_TRUE(pump::sleeps.empty()) << "a poll that presented answers at once";
    for (int i = 0; i < 5; ++i) pc_pump(device_, &presenter_, &state_, 0);
    EXPECT_EQ(pump::sleeps, (std::vector<double>{10, 10, 250, 250, 250}));
    EXPECT_EQ(state_.idle_waits, 5u);
}

// The second pump drains the one input and the third finds none, yet neither sleeps; only the
// fourth does.
TEST_F(Pump, InputAnswersAtOnceInItsPollAndTheNext) {
    bios_set_video_mode(0x13);
    pc_pump(device_, &presenter_, &state_, 0);
    pump::inputs_to_drain = 1;
    pc_pump(device_, &presenter_, &state_, 0);
    pc_pump(device_, &presenter_, &state_, 0);
    EXPECT_TRUE(pump::sleeps.empty()) << "the program may look for the input with its next call";
    pc_pump(device_, &presenter_, &state_, 0);
    EXPECT_EQ(pump::sleeps.size(), 1u);
}

// The presents fall at 10000 and, after a sleep of 10 and 4 ms of drawing, at 10014. The second
// pixel is polled at 10017, and 10014 + 10 - 10017 leaves 7 ms to sleep.
TEST_F(Pump, APollSleepsOnlyUntilADrawingMayBeShown) {
    bios_set_video_mode(0x13);
    pc_pump(device_, &presenter_, &state_, 0);
    pc_pump(device_, &presenter_, &state_, 0);  // nothing new: sleeps 10
    pc_vga_memory[0] = 7;
    pump::clock_ms += 4;  // the program draws 4 ms after that present was due
    pc_pump(device_, &presenter_, &state_, 0);
    EXPECT_EQ(pump::presents, 2) << "presented at once: an interval has passed";
    pc_vga_memory[1] = 7;
    pump::clock_ms += 3;
    pc_pump(device_, &presenter_, &state_, 0);
    ASSERT_EQ(pump::sleeps.size(), 2u);
    EXPECT_DOUBLE_EQ(pump::sleeps[1], 7) << "until the next present falls due";
    EXPECT_FALSE(pump::settled[1]);
    EXPECT_EQ(pump::presents, 3) << "and shown after the sleep";
}

TEST_F(Pump, AKeyWaitShowsTheScreenAndSleepsTillTheBlinkOrAKey) {
    bios_set_video_mode(0x03);
    // No longest sleep is set, so the blink alone bounds each one: 150 ms to the turn at 10250,
    // then 250 to the one at 10500. The third wait brings the key, which stays in the queue for
    // the program to take.
    device_.key_wait_ms = -1;
    pump::clock_ms = 10100;  // 150 ms before the blink turns
    pump::key_after_waits = 2;
    pc_pump(device_, &presenter_, &state_, 1);
    EXPECT_GE(pump::presents, 2) << "the first screen and the blink";
    ASSERT_EQ(pump::sleeps.size(), 3u);
    EXPECT_DOUBLE_EQ(pump::sleeps[0], 150);
    EXPECT_DOUBLE_EQ(pump::sleeps[1], 250);
    EXPECT_TRUE(pump::settled[0]);
    EXPECT_EQ(pc_key_count(), 1);
}

// Graphics has no blink to wake for, so key_wait_ms bounds each sleep. The first wait runs out
// without a key, the second brings one and the pump returns.
TEST_F(Pump, AKeyWaitInGraphicsSleepsItsLongestAtATime) {
    bios_set_video_mode(0x13);
    device_.key_wait_ms = 1000;
    pump::key_after_waits = 1;
    pc_pump(device_, &presenter_, &state_, 1);
    EXPECT_EQ(pump::sleeps, (std::vector<double>{1000, 1000}));
}
