// The range test: the power the protocol sends with drops to 100uW while it runs and comes back
// when it stops, when the page is left and before a power-off save; where no test is possible.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/model.h"
#include "pages/pages.h"
#include "pages/range_page.h"
#include "protocol/cyrf6936.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

// DEVO sets the power at each hop: every 9.6 s on this build's clock, the first 10.5 s after it starts.
constexpr uint32_t HOP_MS = 11000;
const char devo_model[] = "name=Devo\n[radio]\nprotocol=DEVO\nfixed_id=1234\ntx_power=150mW\n";

class RangeTest : public PageTest {
protected:
    void open() {
        ASSERT_EQ(PAGE_ChangeByID(PAGEID_RANGE, -1), 1);
        wait(200);
    }
    // The power levels the CYRF6936 was set to (the low bits of each write of its TX_CFG register)
    // from time from on.
    std::vector<int> powers_since(uint32_t from) const {
        std::vector<int> levels;
        for (const BusFrame &f : sim->radio().between(from, UINT32_MAX, 0))
            if (f.bytes.size() == 2 && f.bytes[0] == (CYRF_03_TX_CFG | CYRF_WRITE)) levels.push_back(f.bytes[1] & 7);
        return levels;
    }
    static bool all(const std::vector<int> &levels, int level) {
        if (levels.empty()) return false;
        for (int l : levels)
            if (l != level) return false;
        return true;
    }
};

TEST_F(RangeTest, RunsAtTheLowestPowerAndPutsThePowerBack) {
    boot_model(devo_model);
    open();
    // Before the test, while it runs, after it: each for a hop of the protocol.
    struct Phase {
        const char *key;  // that starts the phase
        TxPower power;
        const char *screen;
    };
    const Phase phases[] = {
        {nullptr, TXPOWER_150mW, "range_start"},
        {"Return", TXPOWER_100uW, "range_running"},
        {"Return", TXPOWER_150mW, "range_start"},
    };
    for (const Phase &p : phases) {
        SCOPED_TRACE(p.screen);
        if (p.key) key(p.key);
        EXPECT_EQ(Model.tx_power, p.power);
        EXPECT_TRUE(ShowsScreen(p.screen));
        const uint32_t from = sim->now();
        wait(HOP_MS);
        EXPECT_TRUE(all(powers_since(from), p.power)) << "the power on the radio";
    }

    key("Return");
    key("Return", 1500);  // held: the test toggles once, not at every repeat
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW);
    key("Return");
    ASSERT_EQ(Model.tx_power, TXPOWER_100uW);
    key("Escape");
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW) << "leaving the page ends the test";
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_EQ(ScreenTexts().front(), "Main menu");
}

TEST_F(RangeTest, PowerOffDuringTheTestSavesTheModelsOwnPower) {
    boot_model(devo_model);
    open();
    key("Return");
    ASSERT_EQ(Model.tx_power, TXPOWER_100uW);
    Model.fixed_id = 4321;  // a change, so that the model is saved
    sim->press("\\");
    ASSERT_TRUE(sim->run_until_exit(2000));
    const std::string saved = card.read("models/model1.ini");
    EXPECT_NE(saved.find("fixed_id=4321\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("tx_power=150mW\n"), std::string::npos) << saved;
}

TEST_F(RangeTest, NotPossibleWithoutAmplifierOrAboveTheLowestPower) {
    struct Case {
        const char *name;
        const char *hardware;
        const char *model;
    };
    const Case cases[] = {
        {"NoAmplifier", "[modules]\nhas_pa-cyrf6936=0\n", devo_model},
        {"AtTheLowestPower", "", "name=Devo\n[radio]\nprotocol=DEVO\nfixed_id=1234\ntx_power=100uW\n"},
        {"NoProtocol", "", "name=None\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("hardware.ini", c.hardware);
        boot_model(c.model);
        open();
        EXPECT_TRUE(ShowsScreen("range_impossible"));
        const TxPower power = Model.tx_power;
        key("Return");
        RANGE_test(1);
        EXPECT_EQ(Model.tx_power, power);
        EXPECT_EQ(ScreenTexts(), (Texts{"Range Test", "No range test possible."}));
        key("Escape");
        EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    }
}

}  // namespace
