// Loading another model as the model page does: the current one is saved when it changed, tx.ini
// remembers the new one, and the next start loads it.
#include "pages/model_load.h"

#include <stdint.h>

#include <gtest/gtest.h>

#include "config/model.h"
#include "config/tx.h"
#include "host/headless.h"
#include "support/model_files.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::Sim;

void load(void *n) { PAGE_LoadModel(static_cast<int>(reinterpret_cast<intptr_t>(n))); }

TEST(LoadModel, SavesTheCurrentModelAndRemembersTheNewOne) {
    Card card;
    card.write("models/model1.ini", orvane_test::STICKS_MODEL);
    card.write("models/model2.ini", "name=Two\n");
    {
        Sim sim(card.path());
        sim.wait(1000);
        sim.key("Shift+R");  // a trim step: model 1 changed
        SIM_CallInMainLoop(load, reinterpret_cast<void *>(2));
        sim.wait(500);
        EXPECT_EQ(CONFIG_GetCurrentModel(), 2);
        EXPECT_STREQ(Model.name, "Two");
        EXPECT_NE(card.read("models/model1.ini"), orvane_test::STICKS_MODEL) << "the changed model was saved";
        EXPECT_NE(card.read("tx.ini").find("current_model=2\n"), std::string::npos);
        // The current model, or one outside the slots, loads nothing.
        for (intptr_t n : {2, 0, MAX_MODELS + 1}) {
            Model.fixed_id = 5;
            SIM_CallInMainLoop(load, reinterpret_cast<void *>(n));
            sim.wait(300);
            EXPECT_EQ(Model.fixed_id, 5u) << n;
        }
        Model.fixed_id = 0;
    }
    Sim again(card.path());
    again.wait(500);
    EXPECT_STREQ(Model.name, "Two");
}

}  // namespace
