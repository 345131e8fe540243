// The scanner: the model's protocol stops while it runs, the CYRF6936 listens channel by channel,
// a bar per channel shows what the chip reports (on the loop-back bus: nothing), and the protocol
// starts again when the scan stops or the page is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui.h"
#include "pages/pages.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

// Drives the page by key presses on a simulated clock and judges it from two sides: the pixels of
// the bars and the frames the radio received. SetUp() only writes the model, so a test can still
// add files before boot(), or set what the chip answers before open(). The tests note sim->now()
// at a turning point and pass it to count(), which keeps the traffic of the scan apart from that
// of the protocol.
constexpr uint32_t SWEEP_MS = 80 * 100 + 1500;  // a bar every 100 ms, after the chip's first wait
constexpr int BARS_X = 24, BARS_TOP = 19;      // below the header and the buttons

class Scanner : public PageTest {
protected:
    void SetUp() override { write("models/model1.ini", "name=Devo\n[radio]\nprotocol=DEVO\nfixed_id=1234\n"); }
    void open() {
        // A failed assertion in this helper leaves only open(), and the test that called it runs
        // on.
        ASSERT_EQ(PAGE_ChangeByID(PAGEID_SCANNER, -1), 1);
        wait(200);
    }
    // Ink pixels of channel c's column, counted up from the bottom.
    int bar(int channel) const {
        // The height stops at 45 pixels (64 - 19), so no row above 19 is read, and the first blank
        // pixel ends the bar.
        const std::vector<std::string> s = screen();
        int h = 0;
        while (h < 64 - BARS_TOP && s[63 - h][BARS_X + channel] == '#') h++;
        return h;
    }
    std::vector<int> bars() const {
        std::vector<int> b;
        for (int c = 0; c < 80; c++) b.push_back(bar(c));
        return b;
    }
    // Matches frames by their first byte, the register address: with CYRF_WRITE added it finds
    // writes to that register, without it reads. Empty frames are skipped before bytes[0] is
    // looked at.
    size_t count(uint8_t first, uint32_t from) const {
        size_t n = 0;
        for (const BusFrame &f : sim->radio().between(from, UINT32_MAX, 0))
            if (!f.bytes.empty() && f.bytes[0] == first) n++;
        return n;
    }
};

TEST_F(Scanner, ShowsWhatTheChipReportsWhichOnTheLoopBackBusIsNothing) {
    boot();
    open();
    EXPECT_TRUE(ShowsScreen("scanner_off"));
    EXPECT_EQ(FocusedText(), "Off");
    wait(3000);
    ASSERT_GT(count(CYRF_20_TX_BUFFER | CYRF_WRITE, 0), 0u) << "the model's protocol sends";

    key("Return");
    const uint32_t started = sim->now();
    EXPECT_EQ(FocusedText(), "On");
    EXPECT_EQ(proto_state, 0) << "the model's protocol is stopped";
    wait(SWEEP_MS);
    EXPECT_EQ(count(CYRF_20_TX_BUFFER | CYRF_WRITE, started), 0u) << "nothing sent while scanning";
    EXPECT_GT(count(CYRF_13_RSSI, started), 20u) << "the chip's signal level is read";
    EXPECT_EQ(bars(), std::vector<int>(80, 0));
    EXPECT_TRUE(ShowsScreen("scanner_silent"));

    key("Return");
    wait(100);  // the protocol's start surveys the channels once (reading their levels too)
    const uint32_t stopped = sim->now();
    EXPECT_EQ(FocusedText(), "Off");
    EXPECT_NE(proto_state & PROTO_STATE_READY, 0) << "the model's protocol again";
    wait(3000);
    EXPECT_GT(count(CYRF_20_TX_BUFFER | CYRF_WRITE, stopped), 0u);
    EXPECT_EQ(count(CYRF_13_RSSI, stopped), 0u) << "the scan is over";
}

TEST_F(Scanner, BarsOfTheLevelsTheChipReports) {
    boot();
    sim->radio().answer(0, CYRF_13_RSSI, 20);
    open();
    key("Return");
    wait(SWEEP_MS);
    const std::vector<int> peak = bars();
    int shown = 0;
    for (int h : peak) {
        // 20 * 45 / 31 is 900 / 31, cut to 29 pixels; a level of 31 would fill all 45 rows.
        EXPECT_TRUE(h == 0 || h == 20 * 45 / 31) << "the level of one reading or none yet";
        shown += h > 0;
    }
    EXPECT_GT(shown, 10);
    EXPECT_TRUE(ShowsScreen("scanner_peak"));

    key("Down");
    key("Return");  // "Average"
    EXPECT_EQ(FocusedText(), "Average");
    wait(SWEEP_MS);
    for (int h : bars()) EXPECT_LT(h, 20 * 45 / 31) << "the first reading averaged with the cleared level";
}

TEST_F(Scanner, AttenuatorTakesEffectAtTheNextChannel) {
    boot();
    open();
    key("Return");
    wait(3000);
    // Collects the values written to the receiver configuration in the order they were sent. A
    // matching frame has exactly two bytes, the address and the value.
    auto rx_configs = [&](uint32_t from) {
        std::vector<uint8_t> v;
        for (const BusFrame &f : sim->radio().between(from, UINT32_MAX, 0))
            if (f.bytes.size() == 2 && f.bytes[0] == (CYRF_06_RX_CFG | CYRF_WRITE)) v.push_back(f.bytes[1]);
        return v;
    };
    // The last value written before the attenuator is turned on. It differs from the 0x0A expected
    // afterwards in the bit 0x40 alone.
    EXPECT_EQ(rx_configs(0).back(), 0x4A);
    key("Down");
    key("Down");
    key("Return");
    EXPECT_EQ(FocusedText(), "-20dB");
    const uint32_t toggled = sim->now();
    wait(3000);
    const std::vector<uint8_t> after = rx_configs(toggled);
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(after.empty());
    for (uint8_t c : after) EXPECT_EQ(c, 0x0A);
}

TEST_F(Scanner, LeavingWhileItRunsRestartsTheModelsProtocol) {
    boot();
    open();
    key("Return");
    wait(1000);
    ASSERT_EQ(proto_state, 0);
    key("Escape");
    wait(100);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_NE(proto_state & PROTO_STATE_READY, 0);
    // Taken 100 ms after Escape, so the level readings of the protocol's start are not counted as
    // a scan.
    const uint32_t left = sim->now();
    wait(3000);
    EXPECT_GT(count(CYRF_20_TX_BUFFER | CYRF_WRITE, left), 0u);
    EXPECT_EQ(count(CYRF_13_RSSI, left), 0u) << "the scan is over";
}

TEST_F(Scanner, NoScanWithoutTheChipAndThePilotIsToldSo) {
    write("hardware.ini", "[modules]\nenable-cyrf6936=None\n");
    boot();
    open();
    // Drops the traffic of the start, so that the empty bus at the end speaks only for the refused
    // scan and the two seconds after it.
    sim->clear_observed();
    key("Return");
    ASSERT_NE(objDIALOG, nullptr);
    EXPECT_TRUE(ShowsScreen("scanner_no_chip"));
    key("Return");  // Ok
    EXPECT_EQ(objDIALOG, nullptr);
    EXPECT_EQ(FocusedText(), "Off");
    wait(2000);
    EXPECT_TRUE(sim->bus().empty());
}

}  // namespace
