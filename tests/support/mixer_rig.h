// Tests of the mixer page family on the whole firmware: a model with a channel of every template
// kind, the mixer list opened, keys pressed, and the model file written at power-off.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/model_ini.h"
#include "support/page_rig.h"

namespace orvane_test {

// Six channels on PPM (no stick order): Ch1 simple AIL, Ch2 reversed expo and dual rate of ELE with
// a 60 % rate on SW A1, Ch3 complex (THR, plus RUD added at 20 %), Ch4 none, Ch5 a fixed 50 %, Ch6
// none; virtual channel 1 named "Flap", simple from AUX4.
extern const char MIXER_TEST_MODEL[];

class MixerPageTest : public PageTest {
protected:
    // Boots on model (the test model by default) and opens the mixer list.
    void open(const std::string &model = MIXER_TEST_MODEL);
    void keys(std::initializer_list<const char *> names);
    void down(int times);
    // Opens the mixer editor of the list's row (0-based): its template button focused and pressed.
    void edit(int row);
    // Switches the transmitter off, which saves the model, and reads the file back.
    std::vector<IniSection> saved_model();
    // The model file as it is on the card now.
    std::string model_file() const { return card.read("models/model1.ini"); }
};

}  // namespace orvane_test
