// The protocol manager in a running firmware: modules from hardware.ini, binding on the clock, the
// chip-select framing of bus traffic.
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "protocol/protocol.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::Sim;

// Runs the whole firmware on a simulated card and clock to see how the protocol manager behaves
// once hardware.ini has been read. Started writes that file, boots and waits until start-up is
// over; a test then calls the manager or presses a key, lets time pass and looks at proto_state,
// the tones or the bus log. Tests that check only their own traffic or tones clear the observed
// data after start-up.
constexpr uint32_t STARTED_MS = 500;  // start-up, module detection and the first passes are over

// A firmware that started on a card with this hardware.ini (none when null).
struct HardwareCard : Card {
    explicit HardwareCard(const char *hardware_ini) {
        if (hardware_ini) write("hardware.ini", hardware_ini);
    }
};
// The card is declared before the sim because members are built in that order: hardware.ini must
// be on the card before the firmware boots from it. They are destroyed in reverse, the sim first.
struct Started {
    HardwareCard card;
    Sim sim;
    explicit Started(const char *hardware_ini) : card(hardware_ini), sim(card.path()) { sim.wait(STARTED_MS); }
};

// The name is copied into a string before the local buffer goes out of scope.
std::string display_name(unsigned protocol) {
    char buf[16];
    return PROTOCOL_DisplayName(protocol, buf, sizeof buf);
}

TEST(ModulesFromHardwareIni, FittedChipsAreFoundAndOthersMarked) {
    struct Case {
        const char *name;
        const char *hardware_ini;  // null: no file
        const char *devo, *flysky, *frsky, *v202;
    };
    // A star marks a protocol whose chip is not fitted. The CYRF6936 counts as fitted unless it is
    // set to None, so DEVO has no star even without a file. Keys work with hyphen or underscore
    // and in either case, as enable_nrf24l01 shows.
    const Case cases[] = {
        {"no hardware.ini", nullptr, "DEVO", "*Flysky", "*Frsky", "*V202"},
        {"all four chips", "[modules]\nenable-A7105=A1\nenable-CC2500=A2\nenable-NRF24L01=A3\n", "DEVO", "Flysky", "Frsky",
         "V202"},
        {"CC2500 absent", "[modules]\nenable-A7105=A1\nenable_nrf24l01=A3\n", "DEVO", "Flysky", "*Frsky", "V202"},
        {"CYRF6936 removed", "[modules]\nenable-cyrf6936=None\nenable-CC2500=A2\n", "*DEVO", "*Flysky", "Frsky", "*V202"},
    };
    for (const Case &c : cases) {
        Started run(c.hardware_ini);
        EXPECT_EQ(display_name(PROTOCOL_DEVO), c.devo) << c.name;
        EXPECT_EQ(display_name(PROTOCOL_FLYSKY), c.flysky) << c.name;
        EXPECT_EQ(display_name(PROTOCOL_FRSKY), c.frsky) << c.name;
        EXPECT_EQ(display_name(PROTOCOL_V202), c.v202) << c.name;
        EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY) << c.name << ": the model runs";
    }
}

TEST(ModulesFromHardwareIni, UnpluggedChipIsWarnedAboutThenTheModelStarts) {
    Card card;
    card.write("hardware.ini", "[modules]\nenable-A7105=A1\n");
    Sim sim(card.path());
    // The chip is taken out before the clock first runs, so that module detection already finds it
    // missing.
    HOST_SetChipMissing(A7105, 1);
    sim.wait(STARTED_MS);
    EXPECT_EQ(display_name(PROTOCOL_HUBSAN4), "*Hubsan4") << "disabled until the next start";
    EXPECT_EQ(display_name(PROTOCOL_DEVO), "DEVO");
    EXPECT_EQ(proto_state, PROTO_STATE_MODULE_DIALOG) << "nothing starts under the warning";
    sim.key("Return");
    sim.wait(300);
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY) << "started once the warning was gone";
}

// A protocol without its own file, or without its chip, stays silent on the bus and on the timer.
TEST(SilentProtocols, NothingGoesOnTheAir) {
    struct Case {
        const char *name;
        const char *hardware_ini;
        uint8_t protocol;
    };
    const Case cases[] = {
        {"DEVO without its chip", "[modules]\nenable-CYRF6936=none\n", PROTOCOL_DEVO},
        {"Flysky without its chip", "[modules]\nenable-CC2500=A2\n", PROTOCOL_FLYSKY},
        {"Frsky without its chip", "", PROTOCOL_FRSKY},
        {"PPM not written yet", "", PROTOCOL_PPM},
    };
    for (const Case &c : cases) {
        Started run(c.hardware_ini);
        Sim &sim = run.sim;
        Model.protocol = c.protocol;
        Model.fixed_id = 0;  // binds on init, if it could
        // Init and Bind are both called, since either could start traffic or leave a binding
        // period open.
        PROTOCOL_Init(0);
        PROTOCOL_Bind();
        sim.wait(2000);
        EXPECT_TRUE(sim.bus().empty()) << c.name;
        EXPECT_EQ(PROTOCOL_Binding(), 0) << c.name;
    }
}

TEST(Binding, TimedPeriodOnTheClockAndTheDoneTune) {
    Card card;
    card.write("media/sound.ini", "[done_binding]\nc2 = 100\n");
    // The second origin is 4096 before the wrap. After 500 of start-up 3596 remain, so a period of
    // 5000 ends 1404 past the wrap, while the reading after 2000 still comes before it.
    for (uint32_t origin : {0u, 0xFFFFF000u}) {  // the second period runs across the wrap of the ms count
        Sim sim(card.path(), origin);
        sim.wait(STARTED_MS);
        // Start-up tones must be gone, as the checks below count tones from zero.
        sim.clear_observed();
        PROTOCOL_SetBindState(5000);
        EXPECT_EQ(PROTOCOL_Binding(), 5000);
        sim.wait(2000);
        EXPECT_EQ(PROTOCOL_Binding(), 3000) << origin;
        EXPECT_TRUE(proto_state & PROTO_STATE_BIND_DIALOG) << origin;
        sim.wait(3000);
        // 0 would mean that no binding is going on, so an expired period stays at 1 until it is
        // ended.
        EXPECT_EQ(PROTOCOL_Binding(), 1) << origin << ": time is up, but only the protocol or the user ends it";
        sim.wait(1000);
        EXPECT_EQ(PROTOCOL_Binding(), 1) << origin;
        EXPECT_TRUE(sim.tones().empty()) << origin;

        PROTOCOL_SetBindState(0);
        // The dialog closes and the tune plays when the running firmware next gets to them, not
        // inside PROTOCOL_SetBindState.
        sim.wait(200);
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        EXPECT_FALSE(proto_state & PROTO_STATE_BIND_DIALOG) << origin;
        ASSERT_EQ(sim.tones().size(), 1u) << origin;
        EXPECT_EQ(sim.tones()[0].frequency, 1047) << origin;
    }
}

TEST(Binding, TimedPeriodEndingOnTheLastMillisecondIsStillTimed) {
    Card card;
    Sim sim(card.path());
    sim.wait(STARTED_MS);
    // The end time is now plus the period, here exactly BIND_FOREVER, the value that also marks
    // binding without end. The period must still count as timed and not read as -1.
    PROTOCOL_SetBindState(BIND_FOREVER - sim.now());
    EXPECT_NE(PROTOCOL_Binding(), -1);
    EXPECT_GT(PROTOCOL_Binding(), 0);
}

TEST(ChipSelect, FramesBusTrafficPerModule) {
    struct Case {
        const char *name;
        const char *hardware_ini;
        uint32_t port;
    };
    const Case cases[] = {
        {"processor pin", "[modules]\nenable-CC2500=C5\n", PORT_C},
        {"behind the module switch", "[modules]\nenable-CC2500=F3\nenable-MultiMod=A4\n", PORT_SWITCH},
    };
    for (const Case &c : cases) {
        Started run(c.hardware_ini);
        Sim &sim = run.sim;
        sim.clear_observed();
        EXPECT_EQ(PROTO_CS_LO(CC2500), c.port) << c.name;
        // Two transfers under one chip select must be logged as one frame of two bytes. The
        // CYRF6936 transfer that follows has its own select and so forms a second frame.
        PROTOSPI_xfer(0x12);
        PROTOSPI_xfer(0x34);
        EXPECT_EQ(PROTO_CS_HI(CC2500), c.port) << c.name;
        PROTO_CS_LO(CYRF6936);
        PROTOSPI_xfer(0x56);
        PROTO_CS_HI(CYRF6936);
        ASSERT_EQ(sim.bus().size(), 2u) << c.name;
        EXPECT_EQ(sim.bus()[0].module, CC2500);
        EXPECT_EQ(sim.bus()[0].bytes, (std::vector<uint8_t>{0x12, 0x34}));
        EXPECT_EQ(sim.bus()[1].module, CYRF6936);
        EXPECT_EQ(sim.bus()[1].bytes, std::vector<uint8_t>{0x56});
    }
}

}  // namespace
