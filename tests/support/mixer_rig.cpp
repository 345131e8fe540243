/*
 * Opens the mixer page on a booted firmware and works it by key presses, then reads the result
 * from the saved model file. open() comes first, since the other methods need the running
 * simulator and edit() needs the list on screen. saved_model() ends the run, so it belongs last in
 * a test.
 */
#include "support/mixer_rig.h"

#include "gui/scrollable.h"
#include "pages/pages.h"

namespace orvane_test {

const char MIXER_TEST_MODEL[] =
    "name=Mix\ntype=plane\n[radio]\nprotocol=PPM\nnum_channels=6\n"
    "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
    "[channel2]\nreverse=1\ntemplate=expo_dr\n"
    "[mixer]\nsrc=ELE\ndest=Ch2\ncurvetype=expo\npoints=30,30\n"
    "[mixer]\nsrc=ELE\ndest=Ch2\nswitch=SW A1\nscalar=60\ncurvetype=expo\npoints=30,30\n"
    "[channel3]\ntemplate=complex\n[mixer]\nsrc=THR\ndest=Ch3\n[mixer]\nsrc=RUD\ndest=Ch3\nscalar=20\nmuxtype=add\n"
    "[channel5]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch5\nscalar=50\ncurvetype=fixed\n"
    "[virtchan1]\nname=Flap\ntemplate=simple\n[mixer]\nsrc=AUX4\ndest=Virt1\n";

void MixerPageTest::open(const std::string &model) {
    // SW A and SW B (keys c and v), SW G and SW H (b and n), the knobs AUX4 and AUX5.
    write("hardware.ini", "extra-switches=3x2\nextra-switches=2x2\nextra-switches=potx2\n");
    write("models/model1.ini", model);
    boot();
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_MIXER, 0), 1);
    wait(100);
}

void MixerPageTest::keys(std::initializer_list<const char *> names) {
    for (const char *name : names) key(name);
}

void MixerPageTest::down(int times) {
    for (int i = 0; i < times; i++) key("Down");
}

void MixerPageTest::edit(int row) {
    // Walks the whole list of GUI objects without stopping, so the last scrollable found is the
    // one used. The assertion leaves this method before a null list could be dereferenced.
    GuiScrollable *list = nullptr;
    for (GuiObject *o = objHEAD; o; o = o->next)
        if (o->type == TypeScrollable) list = reinterpret_cast<GuiScrollable *>(o);
    ASSERT_NE(list, nullptr) << "the mixer list shows";
    // Column 1: the template button (after the name button).
    GUI_SetSelected(GUI_ShowScrollableRowCol(list, row, 1));
    key("Return");
}

std::vector<IniSection> MixerPageTest::saved_model() {
    sim->press("\\");
    // EXPECT is used because ASSERT can't return from a function with a result; after a timeout
    // the file is still read, as it then stands.
    EXPECT_TRUE(sim->run_until_exit(5000)) << "switched off";
    return ParseIni(model_file());
}

}  // namespace orvane_test
