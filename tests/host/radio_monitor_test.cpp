// The window's radio monitor on the whole firmware: the bundled card's model and variants of it.
#include "host/radio_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/tx.h"
#include "protocol/cyrf6936.h"
#include "support/sim.h"

namespace {
using orvane_test::BusFrame;
using orvane_test::Card;
using orvane_test::Hex;
using orvane_test::Sim;

// The bundled card with its first model changed: "protocol=DEVO" replaced and text appended.
void make_card(const Card &card, const std::string &protocol, const std::string &model_extra = "",
               const std::string &hardware_extra = "") {
    card.copy_bundled_card();
    std::string model = card.read("models/model1.ini");
    // The count 13 is the length of "protocol=DEVO", so only the value's text changes. If the
    // bundled model lacked that text, find() would give npos and replace() would throw
    // std::out_of_range.
    model.replace(model.find("protocol=DEVO"), 13, "protocol=" + protocol);
    // rfind("DSM", 0) == 0 is a prefix test, so DSMX keeps its telemetry line like DEVO. The 13
    // characters erased are "Telemetry=On" and its newline.
    if (protocol != "DEVO" && protocol.rfind("DSM", 0) != 0) model.erase(model.find("Telemetry=On\n"), 13);  // no such option
    // The extra text goes at the end because it may open a section of its own, as "[safety]" does
    // below.
    card.write("models/model1.ini", model + model_extra);
    card.write("hardware.ini", card.read("hardware.ini") + hardware_extra);
}

// The call takes no simulation as an argument, so the tests make it while their Sim is still in
// scope.
std::string text() {
    char buf[256];
    MONITOR_Text(buf, sizeof buf);
    return buf;
}

// The monitor's bytes are compared in lower case, so both sides agree whatever case Hex uses. The
// cast matters because tolower() is undefined for negative char values other than EOF.
std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// A protocol of each radio chip; its packets are the frames that load the chip's transmit buffer.
TEST(RadioMonitor, ShowsTheRateAndTheLastPacketOfEachChip) {
    struct Case {
        const char *protocol, *module;
        int chip;
        std::vector<uint8_t> start;  // the bytes a packet's frame starts with
    };
    const Case cases[] = {
        {"DEVO", "CYRF6936", CYRF6936, {0xA0}},
        {"Flysky", "A7105", A7105, {0xE0, 0x05}},  // the write pointer reset, then the FIFO
        {"FrskyX", "CC2500", CC2500, {0x7F}},      // the TX FIFO, in a burst
        {"V202", "NRF24l01", NRF24L01, {0xA0}},    // W_TX_PAYLOAD
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        Card card;
        make_card(card, c.protocol);
        Sim sim(card.path());
        // Twenty seconds is twice the ten-second window counted below, so that window lies wholly
        // inside the run.
        sim.wait(20000);
        std::string last;
        int recent = 0;
        for (const BusFrame &f : sim.bus()) {
            // A frame must be longer than the prefix: this keeps std::equal inside the frame and
            // leaves at least one payload byte to show.
            if (f.module != c.chip || f.bytes.size() <= c.start.size() ||
                !std::equal(c.start.begin(), c.start.end(), f.bytes.begin()))
                continue;
            const std::vector<uint8_t> payload(f.bytes.begin() + static_cast<long>(c.start.size()), f.bytes.end());
            // The monitor shows at most 16 payload bytes. A packet of exactly 16 gets no dots, one
            // of 17 shows 16 and then " ...".
            last = lower(Hex(std::vector<uint8_t>(payload.begin(), payload.begin() + std::min<long>(16, static_cast<long>(payload.size())))));
            if (payload.size() > 16) last += " ...";
            // A packet exactly 10000 ms old is already outside the window.
            if (sim.now() - f.time_ms < 10000) recent++;
        }
        ASSERT_FALSE(last.empty());
        char expected[256];
        // The count covers ten seconds, so its last digit is the tenths: 1234 packets would read
        // as 123.4 packets/s.
        snprintf(expected, sizeof expected, "Radio: %s on %s, %d.%d packets/s\nlast: %s", c.protocol, c.module,
                 recent / 10, recent % 10, last.c_str());
        EXPECT_EQ(text(), expected);
        EXPECT_GT(recent, 0);
    }
}

TEST(RadioMonitor, SaysWhatKeepsTheModelOffTheAir) {
    struct Case {
        const char *name;
        std::string protocol, model_extra, hardware_extra;
        std::string expected;
    };
    const Case cases[] = {
        {"no protocol", "None", "", "", "Radio: None, nothing sent"},
        {"module not fitted", "DSMX", "", "enable-cyrf6936=None\n", "Radio: DSMX: its CYRF6936 is not fitted"},
        {"unsafe throttle", "DEVO", "[safety]\nAuto=max\n", "",
         "Radio: DEVO on CYRF6936, waiting for safe controls, 0.0 packets/s\nnothing sent yet"},
    };
    for (const Case &c : cases) {
        Card card;
        make_card(card, c.protocol, c.model_extra, c.hardware_extra);
        Sim sim(card.path());
        sim.wait(3000);
        EXPECT_EQ(text(), c.expected) << c.name;
    }
}

TEST(RadioMonitor, ShowsPpmPulsesAndJoystickReports) {
    {
        // Each half has its own block, so the PPM simulation and its card are gone before the
        // joystick one starts.
        Card card;
        make_card(card, "PPM");
        Sim sim(card.path());
        sim.wait(5000);
        // back() on an empty vector is undefined, so the test must stop here if no frame was sent.
        ASSERT_FALSE(sim.radio().ppm().empty());
        std::string pulses;
        for (uint16_t w : sim.radio().ppm().back().widths) pulses += " " + std::to_string(w);
        const std::string t = text();
        EXPECT_EQ(t.rfind("Radio: PPM on the trainer port, ", 0), 0u) << t;
        // The pulses follow the first colon of the second line; the words before it are not
        // compared. Each width brought its own leading space, so only the colon is added.
        EXPECT_EQ(t.substr(t.find(':', t.find('\n'))), ":" + pulses) << t;
    }
    {
        Card card;
        make_card(card, "USBHID");
        Sim sim(card.path());
        sim.wait(5000);
        ASSERT_FALSE(sim.radio().hid().empty());
        const std::string t = text();
        EXPECT_EQ(t.rfind("Radio: USBHID on USB, ", 0), 0u) << t;
        // The +2 steps over the colon and the space after it, which leaves the bare bytes of the
        // last report.
        EXPECT_EQ(t.substr(t.find(':', t.find('\n')) + 2), lower(Hex(sim.radio().hid().back().bytes))) << t;
    }
}

}  // namespace
