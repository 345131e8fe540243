// The window's radio monitor on the whole firmware: the bundled card's model and variants of it.
#include "host/radio_monitor.h"

#include <gtest/gtest.h>

#include <string>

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
    model.replace(model.find("protocol=DEVO"), 13, "protocol=" + protocol);
    card.write("models/model1.ini", model + model_extra);
    card.write("hardware.ini", card.read("hardware.ini") + hardware_extra);
}

std::string text() {
    char buf[256];
    MONITOR_Text(buf, sizeof buf);
    return buf;
}

std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(RadioMonitor, ShowsTheRateAndTheLastPacketOfTheBundledModel) {
    Card card;
    card.copy_bundled_card();
    Sim sim(card.path());
    sim.wait(20000);
    std::string last;
    int recent = 0;
    for (const BusFrame &f : sim.bus()) {
        if (f.module != CYRF6936 || f.bytes.size() != 17 || f.bytes[0] != (CYRF_WRITE | CYRF_20_TX_BUFFER)) continue;
        last = lower(Hex(std::vector<uint8_t>(f.bytes.begin() + 1, f.bytes.end())));
        if (sim.now() - f.time_ms < 10000) recent++;
    }
    ASSERT_FALSE(last.empty());
    char expected[256];
    snprintf(expected, sizeof expected, "Radio: DEVO on CYRF6936, %d.%d packets/s\nlast: %s", recent / 10, recent % 10,
             last.c_str());
    EXPECT_EQ(text(), expected);
    EXPECT_EQ(recent, 4) << "a packet every 2.4 s of the virtual clock";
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
        {"a protocol with nothing on the air yet", "V202", "", "",
         "Radio: V202 on NRF24l01, 0.0 packets/s\nnothing sent yet"},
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
        Card card;
        make_card(card, "PPM");
        Sim sim(card.path());
        sim.wait(5000);
        ASSERT_FALSE(sim.radio().ppm().empty());
        std::string pulses;
        for (uint16_t w : sim.radio().ppm().back().widths) pulses += " " + std::to_string(w);
        const std::string t = text();
        EXPECT_EQ(t.rfind("Radio: PPM on the trainer port, ", 0), 0u) << t;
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
        EXPECT_EQ(t.substr(t.find(':', t.find('\n')) + 2), lower(Hex(sim.radio().hid().back().bytes))) << t;
    }
}

}  // namespace
