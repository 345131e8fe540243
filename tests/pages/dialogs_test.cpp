// System dialogs on the whole firmware: the safety box that holds transmission back, the binding
// box and its countdown, warnings, the missing-modules warning, the two confirmations, and the
// reports of problems that become warnings (a failed save at power-off asks first).
#include "pages/dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "gui/dialog.h"
#include "host/host.h"
#include "core/misc.h"
#include "mixer/mixer_standard.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "support/sim.h"
#include "telemetry/timer.h"

namespace {
using orvane_test::Card;
using orvane_test::ScreenMatches;
using orvane_test::Sim;

// Without a transmitter id the DEVO protocol reads the chip's manufacturer id at every start:
// the write that opens that read counts the starts.
constexpr char HARDWARE[] = "[modules]\nenable-cyrf6936=B12\nenable-a7105=A13\nenable-cc2500=A14\nenable-nrf24l01=A15\n";
const std::vector<uint8_t> DEVO_START = {0xA5, 0xFF};

// Counts over the whole run and compares complete frames, so 0 means no start since the boot and 1
// means no restart either. Module 0 is the first chip of the order the missing-modules tests use,
// the CYRF6936.
int devo_starts(const Sim &sim) {
    return static_cast<int>(std::count_if(sim.bus().begin(), sim.bus().end(), [](const orvane_test::BusFrame &f) {
        return f.module == 0 && f.bytes == DEVO_START;
    }));
}

// A DEVO frame with channel data goes out only once the protocol runs.
int devo_frames(const Sim &sim) {
    // Anything sent to module 0 counts here, set-up writes included, so a caller has to ask for a
    // large number rather than for one frame.
    return static_cast<int>(std::count_if(sim.bus().begin(), sim.bus().end(),
                                          [](const orvane_test::BusFrame &f) { return f.module == 0; }));
}

// The text of the open dialog, as it draws it.
std::string dialog_text() {
    // Reads the dialog object, not the pixels. A callback is run at the moment of the call, so a
    // countdown gives its present value even if the screen has not been redrawn. No open dialog
    // gives an empty string, which makes a failed comparison readable instead of a crash.
    if (!objDIALOG) return "";
    GuiDialog *d = reinterpret_cast<GuiDialog *>(objDIALOG);
    const char *text = d->string_cb ? d->string_cb(objDIALOG, d->data) : static_cast<const char *>(d->data);
    return text ? text : "";
}

// The bundled card with a DEVO model of the given id and safety lines.
void write_card(const Card &card, uint32_t fixed_id, const std::string &safety) {
    // The bundled files go first, so that the two written after them stand; the other way round
    // the copy could put its own in their place.
    card.copy_bundled_card();
    card.write("hardware.ini", HARDWARE);
    // The safety lines end the file, so a test may pass further sections after them, as the one
    // for the Auto entry does with a channel and a mixer.
    card.write("models/model1.ini", "name=Helicopter\n[radio]\nprotocol=DEVO\nnum_channels=6\nfixed_id=" +
                                        std::to_string(fixed_id) + "\n[safety]\n" + safety);
}

// Calls fn in the firmware's main loop and lets the next pass draw what it did.
void in_main_loop(Sim &sim, void (*fn)(void *), void *context = nullptr) {
    // The functions under test belong to the firmware's loop, so they are handed over rather than
    // called from the test. context is passed as a bare pointer: what it points to must live until
    // this function returns.
    SIM_CallInMainLoop(fn, context);
    sim.wait(200);
}

class SafetyBox : public ::testing::Test {
protected:
    // Has to come first in a test: sim is null until then. The card is complete before Sim starts
    // on it, and one second is enough for the firmware to boot and open the box.
    void boot(const std::string &safety) {
        write_card(card, 4321, safety);
        sim = std::make_unique<Sim>(card.path());
        sim->wait(1000);
    }
    // Declared before sim, so it is destroyed after it: members go in reverse order, and the
    // simulation works on this card's files.
    Card card;
    std::unique_ptr<Sim> sim;
};

// Sticks centred, the throttle at its bottom: aileron and elevator "max" are unsafe.
TEST_F(SafetyBox, TwoUnsafeSourcesAreAcceptedOneByOneAndOnlyThenTransmissionStarts) {
    // Max asks for 100 %, and both sticks rest at 0, so both entries are unsafe and get a box of
    // their own, AIL first and then ELE.
    boot("AIL=max\nELE=max\n");
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ(dialog_text(), "AIL is 0%,\nsafe value = 100%");
    EXPECT_EQ(devo_starts(*sim), 0);
    sim->wait(3000);
    EXPECT_EQ(devo_starts(*sim), 0) << "nothing is sent while the box waits";

    // Enter accepts the source named in the box and no other. The protocol goes on waiting,
    // because ELE has not been accepted yet.
    sim->key("Return");
    sim->wait(200);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ(dialog_text(), "ELE is 0%,\nsafe value = 100%") << "the box opens again for the next one";
    EXPECT_EQ(devo_starts(*sim), 0);

    sim->key("Return");
    sim->wait(2000);
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ(objDIALOG, nullptr);
    // Exactly one start: accepting the first source must not have begun one, and closing the last
    // box must not begin two.
    EXPECT_EQ(devo_starts(*sim), 1);
    // The start count alone would hold for a protocol that stopped right after starting; more than
    // a hundred frames show that it keeps running.
    EXPECT_GT(devo_frames(*sim), 100) << "and it transmits";
}

TEST_F(SafetyBox, MovingTheControlToSafetyClosesItByItselfAndStartsOnce) {
    boot("AIL=max\n");
    // The texts after presses one to four, at 20 % a press. The box is not closed by movement
    // alone: it follows the value and stays until the fifth press brings 100 %.
    const char *const shown[] = {
        "AIL is 20%,\nsafe value = 100%", "AIL is 40%,\nsafe value = 100%", "AIL is 60%,\nsafe value = 100%",
        "AIL is 80%,\nsafe value = 100%",
    };
    for (const char *text : shown) {
        sim->key("r");  // aileron one step to the right
        sim->wait(200);
        EXPECT_EQ(dialog_text(), text);
        EXPECT_EQ(devo_starts(*sim), 0);
    }
    sim->key("r");
    sim->wait(200);
    EXPECT_EQ(objDIALOG, nullptr);
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    // Time for a second start to show, should the box closing by itself and the end of the wait
    // both begin the protocol.
    sim->wait(3000);
    EXPECT_EQ(devo_starts(*sim), 1);
}

// Entry "Auto" watches the channel in the throttle's place of the stick order: DEVO's is channel 3,
// which the throttle drives here.
TEST_F(SafetyBox, TheThrottleEntryNamesItsChannel) {
    // The safety text runs on into two more sections, which give channel 3 a mixer from the
    // throttle. With the throttle at its bottom the channel is at -100 %, and the box names Ch3,
    // the thing it measures, not the entry Auto.
    boot("Auto=max\n[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n");
    EXPECT_EQ(dialog_text(), "Ch3 is -100%,\nsafe value = 100%");
}

TEST_F(SafetyBox, AsThePilotSeesIt) {
    boot("THR=zero\n");
    // The other tests read the dialog's text; this one compares the drawn result: the frame, the
    // line breaks and the single Ok button. A change of font, padding or box size shows up here
    // while the text tests still pass.
    EXPECT_TRUE(ScreenMatches(sim->screen(), 2, 5, {
        "..########################################################################################################################..",
        ".#.######################################################################################################################.#.",
        "#.#......................................................................................................................#.#",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........###.#..#.###......#................#....#....#..#...............................................................##",
        "##.........#..#..#.#..#.....................##...#.#..#.#.#.#.............................................................##",
        "##.........#..####.#..#....##...##...........#...#.#..#.#..#..............................................................##",
        "##.........#..#..#.###......#..##.....####...#...#.#..#.#.#.#.............................................................##",
        "##.........#..#..#.#..#.....#....#...........#...#.#..#.#...#..##.........................................................##",
        "##.........#..#..#.#..#....###.##...........###...#....#.......#..........................................................##",
        "##............................................................#...........................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##...................#...................##.........................#..#..................................................##",
        "##..................#.#...................#........................#.#.#.#................................................##",
        "##.........##..###..#....##.....#.#..###..#..#..#..##.....####.....#.#..#.................................................##",
        "##........##..#..#.###..#.##....#.#.#..#..#..#..#.#.##.............#.#.#.#................................................##",
        "##..........#.#..#..#...##......#.#.#..#..#..#..#.##......####.....#.#...#................................................##",
        "##........##...###..#....##......#...###.###..###..##...............#.....................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##...........................................#################################............................................##",
        "##..........................................###################################...........................................##",
        "##.........................................#####################################..........................................##",
        "##.........................................#####################################..........................................##",
        "##.........................................#####################################..........................................##",
        "##.........................................###############..##.#################..........................................##",
        "##.........................................##############.##.#.#################..........................................##",
        "##.........................................##############.##.#.##.##############..........................................##",
        "##.........................................##############.##.#...###############..........................................##",
        "##.........................................##############.##.#.##.##############..........................................##",
        "##.........................................###############..##.##.##############..........................................##",
        "##.........................................#####################################..........................................##",
        "##.........................................#####################################..........................................##",
        "##..........................................###################################...........................................##",
        "##...........................................#################################............................................##",
        "#.#......................................................................................................................#.#",
        ".#.######################################################################################################################.#.",
        "..########################################################################################################################..",
    }, "safety_box"));
}

// ---- Binding --------------------------------------------------------------------------------

void start_binding(void *) { PROTOCOL_Bind(); }
// Sets the endless state directly instead of asking the protocol to bind, which would bring DSM's
// time limit with it.
void bind_forever(void *) { PROTOCOL_SetBindState(BIND_FOREVER); }

class BindingBox : public ::testing::Test {
protected:
    // DSMX gives the tests a timed binding. The model has no safety section, and the assertion
    // makes sure that no safety box is waiting: it would be the open dialog, and the tests would
    // read its text instead of the binding box's.
    void SetUp() override {
        card.copy_bundled_card();
        card.write("models/model1.ini", "name=Helicopter\n[radio]\nprotocol=DSMX\nnum_channels=7\nfixed_id=1234\n");
        sim = std::make_unique<Sim>(card.path());
        sim->wait(1000);
        ASSERT_FALSE(PROTOCOL_WaitingForSafe());
    }
    // Counts the tones heard since the boot, so a test can tell a tune not yet played (0) from one
    // played once (1) or twice.
    int heard(uint16_t frequency) const {
        return static_cast<int>(std::count_if(sim->tones().begin(), sim->tones().end(),
                                              [&](const SimTone &t) { return t.frequency == frequency; }));
    }
    Card card;
    std::unique_ptr<Sim> sim;
};

// The count in heard() equals the number of times the tune played as long as this pitch occurs
// once in it; a changed tune on the card needs a changed number here.
constexpr uint16_t DONE_BINDING = 1175;  // the first note of the card's "done_binding"

// DSM binds for 2 s, and on until the sticks move: the box counts down, stays at 0 seconds, and
// goes with the "done_binding" tune once the elevator moves.
TEST_F(BindingBox, CountsDownAndClosesWhenBindingEnds) {
    // The box counts whole seconds, rounded down. The 200 ms that in_main_loop() waits leave about
    // 1.8 of the 2 s, shown as 1; a further second leaves 0.8, shown as 0.
    in_main_loop(*sim, start_binding);
    // The name is cut for the box: the ten letters of Helicopter become nine and three dots.
    EXPECT_EQ(dialog_text(), "Binding Helicopte...\nPress ENT to stop\n1 seconds left");
    sim->wait(1000);
    EXPECT_EQ(dialog_text(), "Binding Helicopte...\nPress ENT to stop\n0 seconds left");
    sim->wait(25000);  // DSM's delays are milliseconds on this build: its data packets come late
    EXPECT_EQ(dialog_text(), "Binding Helicopte...\nPress ENT to stop\n0 seconds left") << "until the protocol ends it";
    EXPECT_EQ(heard(DONE_BINDING), 0);
    // Moving the elevator is what lets the protocol finish; the wait that follows gives it time to
    // notice, close the box and play the tune.
    sim->key("e", 100);
    sim->key("e", 100);
    sim->wait(5000);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(objDIALOG, nullptr);
    EXPECT_EQ(heard(DONE_BINDING), 1);
}

TEST_F(BindingBox, OkStopsBindingAtOnce) {
    in_main_loop(*sim, start_binding);
    ASSERT_NE(objDIALOG, nullptr);
    sim->key("Return");
    // Checked before any waiting: the key press itself ends the binding, while the box may take a
    // few more passes to go.
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    sim->wait(300);
    EXPECT_EQ(objDIALOG, nullptr);
    EXPECT_FALSE(PAGE_DialogVisible());
}

TEST_F(BindingBox, ABindingWithoutEndHasNoCountdown) {
    in_main_loop(*sim, bind_forever);
    // The line with the seconds is left out entirely, not shown as 0, because there is no end to
    // count towards.
    EXPECT_EQ(dialog_text(), "Binding Helicopte...\nPress ENT to stop");
}

TEST_F(BindingBox, AsThePilotSeesIt) {
    // The picture holds the digit 1 of the countdown, so it is true only for a shot taken within
    // the first second after the start.
    in_main_loop(*sim, start_binding);
    EXPECT_TRUE(ScreenMatches(sim->screen(), 2, 2, {
        "..########################################################################################################################..",
        ".#.######################################################################################################################.#.",
        "#.#......................................................................................................................#.#",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........###...#..........#..#...............#..#......##...#.................#..........................................##",
        "##........#..#.............#..................#..#.......#.....................#..........................................##",
        "##........###..##..###...###.##..###...##.....####..##...#..##...##..##..###..###...##....................................##",
        "##........#..#..#..#..#.#..#..#..#..#.#..#....#..#.#.##..#...#..#...#..#.#..#..#...#.##...................................##",
        "##........#..#..#..#..#.#..#..#..#..#..###....#..#.##....#...#..#...#..#.###...#.#.##....#...#...#........................##",
        "##........###..###.#..#..###.###.#..#....#....#..#..##..###.###..##..##..#......#...##..###.###.###.......................##",
        "##.....................................##................................#...............#...#...#........................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........###.......................####.#..#.###.....#................#..................................................##",
        "##........#..#......................#....##.#..#......#................#..................................................##",
        "##........#..#.#.#...##...##..##....###..####..#.....###...##......##.###...##..###.......................................##",
        "##........###..##.#.#.##.##..##.....#....#.##..#......#...#..#....##...#...#..#.#..#......................................##",
        "##........#....#....##.....#...#....#....#.##..#......#.#.#..#......#..#.#.#..#.###.......................................##",
        "##........#....#.....##..##..##.....####.#..#..#.......#...##.....##....#...##..#.........................................##",
        "##..............................................................................#.........................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##..........#...............................#........##.........#...#.....................................................##",
        "##.........##...............................#.........#........#.#..#.....................................................##",
        "##..........#......##..##...##..##..###...###..##.....#...##...#...###....................................................##",
        "##..........#.....##..#.##.#...#..#.#..#.#..#.##......#..#.##.###...#.....................................................##",
        "##..........#.......#.##...#...#..#.#..#.#..#...#.....#..##....#....#.#...................................................##",
        "##.........###....##...##...##..##..#..#..###.##.....###..##...#.....#....................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##........................................................................................................................##",
        "##...........................................#################################............................................##",
        "##..........................................###################################...........................................##",
        "##.........................................#####################################..........................................##",
        "##.........................................#####################################..........................................##",
        "##.........................................#####################################..........................................##",
        "##.........................................###############..##.#################..........................................##",
        "##.........................................##############.##.#.#################..........................................##",
        "##.........................................##############.##.#.##.##############..........................................##",
        "##.........................................##############.##.#...###############..........................................##",
        "##.........................................##############.##.#.##.##############..........................................##",
        "##.........................................###############..##.##.##############..........................................##",
        "##.........................................#####################################..........................................##",
        "##.........................................#####################################..........................................##",
        "##..........................................###################################...........................................##",
        "##...........................................#################################............................................##",
        "#.#......................................................................................................................#.#",
        ".#.######################################################################################################################.#.",
        "..########################################################################################################################..",
    }, "binding_box"));
}

// ---- Warnings -------------------------------------------------------------------------------

class Warnings : public ::testing::Test {
protected:
    // The bundled card starts without a dialog, and the tests build on that: a warning asked for
    // while another is shown is dropped, so a box left from the boot would swallow theirs.
    void SetUp() override {
        card.copy_bundled_card();
        sim = std::make_unique<Sim>(card.path());
        sim->wait(1000);
    }
    Card card;
    std::unique_ptr<Sim> sim;
};

void low_battery(void *) { PAGE_ShowLowBattDialog(); }
// The text goes through %s, so a percent sign in it is printed and not read as a format.
void report(void *text) { PAGE_ReportProblem("%s", static_cast<const char *>(text)); }
void warn(void *text) { PAGE_ShowWarning("title", static_cast<const char *>(text)); }

TEST_F(Warnings, ASecondWarningWhileOneIsShownIsIgnored) {
    in_main_loop(*sim, low_battery);
    EXPECT_EQ(dialog_text(), "Battery too low,\ncan't save!");
    // This warning is dropped, not kept for later: after Enter below no box follows. Reports
    // behave differently, as one of them waits for the next box.
    in_main_loop(*sim, warn, const_cast<char *>("Other"));
    EXPECT_EQ(dialog_text(), "Battery too low,\ncan't save!");
    sim->key("Return");
    sim->wait(200);
    EXPECT_EQ(objDIALOG, nullptr);
    EXPECT_FALSE(PAGE_DialogVisible());
}

TEST_F(Warnings, AReportLongerThanTheBoxEndsInDots) {
    in_main_loop(*sim, report,
                 const_cast<char *>("models/model1.ini did not read cleanly (line 12); saving keeps it as "
                                    "models/model1.ini.bad"));
    // Cut at a word so that the dots still fit. This text has 59 characters with its line breaks;
    // with the next word, keeps, it would have 65, more than the 63 a warning holds. The lines
    // break at spaces too, after 21 and 22 characters here.
    EXPECT_EQ(dialog_text(), "models/model1.ini did\nnot read cleanly (line\n12); saving...");
}

TEST_F(Warnings, KeepSixtyThreeCharacters) {
    const std::string longer(80, '1');
    in_main_loop(*sim, warn, const_cast<char *>(longer.c_str()));
    // A plain warning is cut hard at 63 characters, without dots and without added line breaks;
    // shortening at a word is done for reports.
    EXPECT_EQ(dialog_text(), std::string(63, '1'));
}

// Takes an array with one place per module, a null pointer meaning that the module is there.
void show_modules(void *names) { PAGE_ShowModuleDialog(static_cast<const char *const *>(names)); }

TEST_F(Warnings, MissingModulesNameTheFirstAndHintAtMore) {
    struct Case {
        const char *name;
        // Places 0 to 3 are the radio chips in their fixed order, place 4 is the module switch;
        // the position matters, so a chip that is present leaves a null and does not close the
        // gap.
        const char *names[5];
        const char *text;
    };
    // The first missing name is shown, and one set of dots stands for the others however many they
    // are, so two and three missing read alike. Chip names are indented by a space, the module
    // switch is not.
    const Case cases[] = {
        {"one", {nullptr, "A7105", nullptr, nullptr, nullptr}, "Missing Modules:\n A7105"},
        {"two", {"CYRF6936", nullptr, "CC2500", nullptr, nullptr}, "Missing Modules:\n CYRF6936 ..."},
        {"three", {nullptr, "A7105", "CC2500", "NRF24l01", nullptr}, "Missing Modules:\n A7105 ..."},
        {"the module switch", {nullptr, nullptr, nullptr, nullptr, "MultiMod"}, "Missing Modules:\nMultiMod"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        in_main_loop(*sim, show_modules, const_cast<const char **>(c.names));
        EXPECT_EQ(dialog_text(), c.text);
        // Closes the box before the next case, whose warning would otherwise be ignored.
        sim->key("Return");
        sim->wait(200);
    }
}

// A chip that does not answer at start-up: the warning first, the protocol once it is gone.
TEST(MissingModule, HoldsTheProtocolBackUntilTheWarningIsGone) {
    Card card;
    card.copy_bundled_card();
    card.write("hardware.ini", HARDWARE);
    card.write("models/model1.ini", "name=Helicopter\n[radio]\nprotocol=DEVO\nnum_channels=6\nfixed_id=4321\n");
    Sim sim(card.path());
    // Set before time first moves on, so the chips are already silent when the start-up code looks
    // for them. Numbers 1 and 2 are the A7105 and the CC2500: the box names the first and has dots
    // for the second.
    HOST_SetChipMissing(1, 1);
    HOST_SetChipMissing(2, 1);
    sim.wait(1000);
    EXPECT_EQ(dialog_text(), "Missing Modules:\n A7105 ...");
    // DEVO's own chip, module 0, is present, so the protocol could run; what holds it back is the
    // open warning.
    EXPECT_EQ(devo_starts(sim), 0);
    sim.key("Return");
    sim.wait(500);
    EXPECT_EQ(devo_starts(sim), 1);
    // The setting belongs to the host and not to sim, so without this a later test in the same
    // process would start with two chips missing.
    HOST_SetChipMissing(1, 0);
    HOST_SetChipMissing(2, 0);
}

// ---- Confirmations --------------------------------------------------------------------------

void std_mixer_reset(void *) { PAGE_ShowInvalidStandardMixerDialog(nullptr); }

// Takes over the boot of Warnings. In these boxes Cancel has the focus at first, so Enter alone
// declines, and Up followed by Enter confirms.
class Confirmations : public Warnings {
protected:
    // Covers the bytes of the whole model, so a single changed field shows, wherever it is.
    uint32_t model_crc() const { return Crc(&Model, sizeof Model); }
};

TEST_F(Confirmations, StandardMixerResetAppliesTheTemplateOnOkOnly) {
    // The reset has to start from the advanced mode, or the change to standard below would prove
    // nothing.
    ASSERT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    const uint32_t before = model_crc();
    in_main_loop(*sim, std_mixer_reset);
    EXPECT_EQ(dialog_text(), "Model needs a reset\nfor standard mixer");
    sim->key("Return");  // Cancel
    sim->wait(200);
    EXPECT_EQ(model_crc(), before);

    in_main_loop(*sim, std_mixer_reset);
    sim->key("Up");
    sim->wait(100);
    sim->key("Return");  // Ok
    sim->wait(200);
    EXPECT_EQ(objDIALOG, nullptr);
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    // The mode alone could be set without the mixers to go with it; this asks the standard mixer's
    // own check whether the model now suits it.
    EXPECT_TRUE(STDMIXER_ValidateTraditionModel());
}

TEST_F(Confirmations, WithoutTheTemplateTheModelStaysAsItIs) {
    // Removed after the boot, because the template is read when Ok is pressed. The assertion makes
    // sure that there was a file to remove.
    ASSERT_EQ(remove(card.file("template/heli_std.ini").c_str()), 0);
    const uint32_t before = model_crc();
    in_main_loop(*sim, std_mixer_reset);
    sim->key("Up");
    sim->wait(100);
    sim->key("Return");
    sim->wait(200);
    EXPECT_EQ(model_crc(), before);
    // The failure is told twice, to the reports and in a box that takes the place of the
    // confirmation; the CRC shows that the model was not left half changed when the file turned
    // out to be missing.
    EXPECT_TRUE(sim->reports().has({"Cannot read template/heli_std.ini"})) << sim->reports();
    EXPECT_EQ(dialog_text(), "Cannot read\ntemplate/heli_std.ini:\nthe model is unchanged");
}

void perm_timer_reset(void *index) { PAGE_ShowResetPermTimerDialog("Timer", *static_cast<int *>(index)); }

TEST_F(Confirmations, PermanentTimerResetClearsThatTimerOnly) {
    // SetUp() has already booted another model, so the card is changed first and a new Sim then
    // boots from it. The two values differ so that a reset of the wrong timer shows.
    card.write("models/model1.ini", "name=Timers\n[timer1]\ntype=permanent\nval=3600000\n"
                                    "[timer2]\ntype=permanent\nval=7200000\n");
    sim = std::make_unique<Sim>(card.path());
    sim->wait(1000);
    // Counted from 0, while the box counts from 1: index 1 is the permanent timer 2 in the text.
    int index = 1;
    in_main_loop(*sim, perm_timer_reset, &index);
    EXPECT_EQ(dialog_text(), "Do you really want\nto reset the\n permanent timer 2?");
    sim->key("Return");  // Cancel
    sim->wait(200);
    EXPECT_EQ(Model.timer[1].val, 7200000u);

    in_main_loop(*sim, perm_timer_reset, &index);
    sim->key("Up");
    sim->wait(100);
    sim->key("Return");  // Ok
    sim->wait(200);
    // Both the model's stored value and the running timer must be 0; the first timer keeps both of
    // its values.
    EXPECT_EQ(Model.timer[1].val, 0u);
    EXPECT_EQ(TIMER_GetValue(1), 0);
    EXPECT_EQ(Model.timer[0].val, 3600000u);
    EXPECT_EQ(TIMER_GetValue(0), 3600000);

    // An index out of range is refused before anything is shown, so there is no box whose Ok could
    // reach past the timers.
    index = 4;  // no such timer
    in_main_loop(*sim, perm_timer_reset, &index);
    EXPECT_EQ(objDIALOG, nullptr);
}

// ---- Reports --------------------------------------------------------------------------------

// A report becomes a warning at the next pass, broken into lines that fit the box; one that comes
// while it is shown waits for the next box, and one more meanwhile only goes to standard error.
TEST_F(Warnings, ReportsBecomeWarningsOneAtATime) {
    in_main_loop(*sim, report, const_cast<char *>("Cannot save models/model1.ini: No space left on device"));
    // Words are moved to a new line when they would make the line too long: Cannot save has 11
    // characters and would have 30 with the file name.
    EXPECT_EQ(dialog_text(), "Cannot save\nmodels/model1.ini: No\nspace left on device");
    in_main_loop(*sim, report, const_cast<char *>("second"));
    in_main_loop(*sim, report, const_cast<char *>("third"));
    // Third is written out like the others, though no box will show it: the one waiting place is
    // taken by second.
    EXPECT_EQ(sim->reports().all().size(), 3u);
    sim->key("Return");
    sim->wait(200);
    EXPECT_EQ(dialog_text(), "second");
    sim->key("Return");
    sim->wait(200);
    EXPECT_EQ(objDIALOG, nullptr);
}

// A save that fails at power-off: asked; a second press of the power key switches off.
TEST(PowerOffQuestion, ASecondPowerPressSwitchesOff) {
    Card card;  // without a models folder: the model cannot be saved
    Sim sim(card.path());
    sim.wait(1000);
    sim.key("\\");
    sim.wait(300);
    EXPECT_FALSE(sim.ended());
    EXPECT_EQ(dialog_text(), "Saving failed!\nSwitch off anyway?");
    // Compares the focused object with the second button's header, the address the GUI uses for
    // it. Enter would therefore cancel.
    EXPECT_EQ(objSELECTED, &reinterpret_cast<GuiDialog *>(objDIALOG)->but2.header) << "Cancel is the default";
    // The focus is left on Cancel: the power key itself answers the question, without moving to
    // Ok.
    sim.key("\\");
    EXPECT_TRUE(sim.run_until_exit(1000));
}

}  // namespace
