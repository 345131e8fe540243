/*
 * Plays simulated keys against the button code and checks which handlers are offered which events,
 * and in what order. A test registers its Handler objects through add(); record() then logs each
 * offer in the shared events list and returns that handler's own answer, which decides whether the
 * event is passed on. The fixture starts the whole firmware, moves its own handlers out of the way
 * and empties the list, so a test compares only what its keys caused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/buttons.h"
#include "gui/gui.h"
#include "pages/pages.h"
#include "support/sim.h"

using namespace orvane_test;

namespace {

constexpr uint32_t LEFT = 1u << 8, RIGHT = 1u << 9, UP = 1u << 11;
constexpr uint8_t PRESS = BUTTON_EV_PRESS, RELEASE = BUTTON_EV_RELEASE, LONG = BUTTON_EV_LONGPRESS;

struct Event {
    int hook;
    uint32_t buttons;
    uint8_t flags;
    bool operator==(const Event &o) const { return hook == o.hook && buttons == o.buttons && flags == o.flags; }
};
// GoogleTest prints events with this when a comparison fails. The flags are cast to int because a
// uint8_t would print as a character, and std::dec undoes the hex mode, which otherwise stays set
// on the stream.
std::ostream &operator<<(std::ostream &os, const Event &e) {
    return os << "{hook " << e.hook << ", buttons 0x" << std::hex << e.buttons << ", flags 0x" << int(e.flags) << std::dec
              << "}";
}

// Test handlers: each records what it is offered and answers as its test says.
struct Handler {
    ButtonHook hook;
    int id;
    // A nonzero answer takes the event, 0 passes it to the next handler. It gets the handler
    // itself so that it can reach its own hook.
    unsigned (*answer)(Handler &self, uint8_t flags);
};
std::vector<Event> events;

unsigned record(uint32_t buttons, uint8_t flags, void *data) {
    Handler &h = *static_cast<Handler *>(data);
    // Logged before the answer runs, so an answer that unregisters the handler or interrupts the
    // long press still leaves its event in the list.
    events.push_back({h.id, buttons, flags});
    return h.answer(h, flags);
}
unsigned takes(Handler &, uint8_t) { return 1; }
unsigned passes(Handler &, uint8_t) { return 0; }

// The whole firmware, with its own navigation handlers out of the way of the test handlers: the
// toolkit's is unregistered, and the page framework's passes every event on while the page shown
// (a welcome page that lasts 25 s) has no action callback.
class ButtonsTest : public ::testing::Test {
protected:
    // The comma expression writes tx.ini first and then yields the path, so the setting is on the
    // card before the simulated firmware starts.
    explicit ButtonsTest(uint32_t clock_origin = 0)
        : sim((card.write("tx.ini", "splash_delay=255\n"), card.path()), clock_origin) {}
    void SetUp() override {
        sim.wait(500);
        GUI_HandleButtons(0);
        PAGE_SetActionCB(nullptr);
        events.clear();
    }
    void add(Handler &h, uint32_t buttons, uint8_t flags) {
        BUTTON_RegisterCallback(&h.hook, buttons, flags, record, &h);
    }
    // Compares the whole flag byte, not single bits: a release that also carries
    // BUTTON_EV_LONGRELEASE is not counted as a plain RELEASE.
    int count(int hook, uint8_t flags) const {
        int n = 0;
        for (const Event &e : events) n += e.hook == hook && e.flags == flags;
        return n;
    }
    // Must stay declared before sim: members are built in this order, and the initialiser of sim
    // writes to the card. The card also outlives sim on destruction.
    Card card;
    Sim sim;
};

TEST_F(ButtonsTest, TwoButtonsInOnePassAreOneEvent) {
    Handler h{{}, 1, takes};
    add(h, LEFT | RIGHT, PRESS | RELEASE);
    // No wait between the two presses, so both keys are down by the next pass and come as one
    // event with both bits set.
    sim.press("Left");
    sim.press("Right");
    sim.wait(200);
    sim.release("Left");
    sim.release("Right");
    sim.wait(200);
    const std::vector<Event> expected = {{1, LEFT | RIGHT, PRESS}, {1, LEFT | RIGHT, RELEASE}};
    EXPECT_EQ(events, expected);
}

TEST_F(ButtonsTest, PriorityHandlerIsOfferedFirst) {
    Handler normal{{}, 1, takes};
    Handler first{{}, 2, passes};
    add(normal, UP, PRESS);
    // Registered after the normal handler, so only the priority flag can bring it to the front.
    add(first, UP, PRESS | BUTTON_EV_PRIORITY);
    sim.key("Up", 200);
    sim.wait(200);
    std::vector<Event> expected = {{2, UP, PRESS}, {1, UP, PRESS}};
    EXPECT_EQ(events, expected);

    events.clear();
    // The same handler now takes the press, so the normal one behind it sees nothing.
    first.answer = takes;
    sim.key("Up", 200);
    sim.wait(200);
    expected = {{2, UP, PRESS}};
    EXPECT_EQ(events, expected);
}

TEST_F(ButtonsTest, ReleaseGoesOnlyToTheTakerOfThePress) {
    Handler taker{{}, 1, takes};
    // Gives 0 for the press and nonzero for a release, so it would take the release if it were
    // offered one. The expected list shows it never is, although it has priority.
    Handler earlier{{}, 2, [](Handler &, uint8_t flags) -> unsigned { return flags & RELEASE; }};
    add(taker, UP, PRESS | RELEASE);
    add(earlier, UP, PRESS | RELEASE | BUTTON_EV_PRIORITY);
    sim.key("Up", 200);
    sim.wait(200);
    const std::vector<Event> expected = {{2, UP, PRESS}, {1, UP, PRESS}, {1, UP, RELEASE}};
    EXPECT_EQ(events, expected);
}

TEST_F(ButtonsTest, HoldingUpForOneSecond) {
    Handler h{{}, 1, takes};
    add(h, UP, PRESS | RELEASE | LONG);
    sim.key("Up", 1000);
    sim.wait(200);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), (Event{1, UP, PRESS}));
    EXPECT_EQ(events.back(), (Event{1, UP, RELEASE | BUTTON_EV_LONGRELEASE}));
    // A range, because the number of repeats in one second depends on where the passes fall. The
    // size check below then proves that nothing came besides one press, one release and the
    // repeats.
    EXPECT_GE(count(1, LONG), 4);
    EXPECT_LE(count(1, LONG), 6);
    EXPECT_EQ(events.size(), 2u + count(1, LONG));
}

TEST_F(ButtonsTest, InterruptedLongPressStopsRepeatingButKeepsTheLongRelease) {
    Handler h{{}, 1, [](Handler &, uint8_t flags) -> unsigned {
                  // Called at the first long press event. The 1500 ms hold leaves time for several
                  // more, so the single LONG in the expected list shows that the repeating
                  // stopped.
                  if (flags & LONG) BUTTON_InterruptLongPress();
                  return 1;
              }};
    add(h, UP, PRESS | RELEASE | LONG);
    sim.key("Up", 1500);
    sim.wait(200);
    const std::vector<Event> expected = {{1, UP, PRESS}, {1, UP, LONG}, {1, UP, RELEASE | BUTTON_EV_LONGRELEASE}};
    EXPECT_EQ(events, expected);
}

TEST_F(ButtonsTest, PressDuringAnotherLongPressGivesNoPressEvent) {
    Handler h{{}, 1, takes};
    add(h, UP | LEFT, PRESS | RELEASE | LONG);
    sim.press("Up");
    // Long enough for Up to be in its long press before Left joins it.
    sim.wait(800);
    sim.press("Left");
    sim.wait(200);
    sim.release("Left");
    sim.release("Up");
    sim.wait(200);
    EXPECT_EQ(count(1, PRESS), 1);
    // Left never had a press event of its own, yet its bit is in the final release together with
    // Up.
    EXPECT_EQ(events.back(), (Event{1, UP | LEFT, RELEASE | BUTTON_EV_LONGRELEASE}));
}

TEST_F(ButtonsTest, HandlerMayUnregisterItselfWhileOffered) {
    // Removes its hook from inside its own callback and passes the event on. The staying handler
    // must still get this press, and the second key must reach it alone.
    Handler leaving{{}, 2, [](Handler &self, uint8_t) -> unsigned {
                        BUTTON_UnregisterCallback(&self.hook);
                        return 0;
                    }};
    Handler staying{{}, 1, takes};
    add(staying, UP, PRESS);
    add(leaving, UP, PRESS | BUTTON_EV_PRIORITY);
    sim.key("Up", 200);
    sim.wait(200);
    sim.key("Up", 200);
    sim.wait(200);
    const std::vector<Event> expected = {{2, UP, PRESS}, {1, UP, PRESS}, {1, UP, PRESS}};
    EXPECT_EQ(events, expected);
}

TEST_F(ButtonsTest, RegisteringAgainMovesTheHook) {
    Handler a{{}, 1, passes};
    Handler b{{}, 2, passes};
    add(a, UP, PRESS);
    add(b, UP, PRESS);
    add(a, UP, PRESS);  // now behind b, and in the list once
    sim.key("Up", 200);
    sim.wait(200);
    const std::vector<Event> expected = {{2, UP, PRESS}, {1, UP, PRESS}};
    EXPECT_EQ(events, expected);
}

// The millisecond count wraps after 49 days; a button held across it still works.
class ButtonsAcrossTheWrapTest : public ButtonsTest {
protected:
    // The clock starts 1000 ms before its highest value and SetUp uses 500 ms, so the wrap falls
    // about halfway through the 1000 ms hold.
    ButtonsAcrossTheWrapTest() : ButtonsTest(0xffffffffu - 1000) {}
};

TEST_F(ButtonsAcrossTheWrapTest, LongPressAndLaterPressesCarryOn) {
    Handler h{{}, 1, takes};
    add(h, UP, PRESS | RELEASE | LONG);
    sim.key("Up", 1000);  // the count wraps during the hold
    sim.wait(200);
    EXPECT_GE(count(1, LONG), 4);
    EXPECT_EQ(count(1, RELEASE | BUTTON_EV_LONGRELEASE), 1);
    sim.key("Up", 200);
    sim.wait(200);
    EXPECT_EQ(count(1, PRESS), 2);
    // A plain release without the long flag: the long press state does not carry over to the next
    // short press.
    EXPECT_EQ(events.back(), (Event{1, UP, RELEASE}));
}

}  // namespace
