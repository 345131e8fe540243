// A joystick moving the sticks and knobs, on the headless backend. The joystick is a named pipe
// in a device folder of the test's own, fed with the events a Linux joystick device sends; it is
// plugged in by making the pipe and opening it for writing, and unplugged by closing and removing
// it.
#include "host/joystick.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/headless.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::Sim;

// The folder of a run: the bundled card as k7zr (its hardware has both knobs), the device folder
// dev, and joystick.ini beside the card when a test writes one.
class Joystick : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string cmd = "cp -r '" ORVANE_SOURCE_DIR "/filesystem/k7zr' '" + folder.path() + "/k7zr'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        ASSERT_EQ(mkdir(dev().c_str(), 0755), 0);
    }
    void TearDown() override {
        for (auto &p : pipes) close(p.second);
    }
    std::string dev() const { return folder.file("dev"); }

    void start() {
        sim.reset();  // the last run gives the working directory back first
        sim.reset(new Sim(folder.file("k7zr")));
        SIM_AttachJoystick(dev().c_str());
        sim->wait(500);  // the sticks are placed at the first pass of the main loop
    }

    void plug(const std::string &name) {
        const std::string path = dev() + "/" + name;
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        pipes.push_back({name, fd});
    }
    void unplug(const std::string &name) {
        for (size_t i = 0; i < pipes.size(); i++) {
            if (pipes[i].first != name) continue;
            close(pipes[i].second);
            pipes.erase(pipes.begin() + static_cast<long>(i));
        }
        unlink((dev() + "/" + name).c_str());
    }
    void send(const std::string &name, const std::vector<js_event> &events) {
        const ssize_t size = static_cast<ssize_t>(events.size() * sizeof(js_event));
        for (auto &p : pipes) {
            if (p.first == name) {
                ASSERT_EQ(write(p.second, events.data(), static_cast<size_t>(size)), size);
            }
        }
    }
    static js_event axis(int number, int16_t value, bool init = false) {
        return js_event{0, value, static_cast<uint8_t>(JS_EVENT_AXIS | (init ? JS_EVENT_INIT : 0)), static_cast<uint8_t>(number)};
    }
    int32_t input(int n) const { return sim->input(n); }
    std::string description() const { return JOY_Description(); }

    Card folder;
    std::unique_ptr<Sim> sim;
    std::vector<std::pair<std::string, int>> pipes;
};

// Inputs 1-6: RIGHT_H, LEFT_V, RIGHT_V, LEFT_H, AUX4, AUX5.
TEST_F(Joystick, TheDefaultAxesMoveTheSticksAndKnobs) {
    plug("js0");
    start();
    EXPECT_EQ(description(), "Joystick: js0 on " + dev() + "/js0");
    struct Case {
        const char *what;
        int axis;
        int16_t raw;
        int input;
        int32_t value;
    };
    const Case cases[] = {
        {"left stick right", 0, 32767, 4, 10000},
        {"left stick up (joystick axes grow downwards)", 1, -32767, 2, 10000},
        {"left trigger at rest: the first knob at the bottom", 2, -32767, 5, -10000},
        {"right stick half way right", 3, 16384, 1, 5000},
        {"right stick down", 4, 32767, 3, -10000},
        {"right trigger half way", 5, 0, 6, 0},
        {"right stick a little left", 3, -3277, 1, -1000},
    };
    for (const Case &c : cases) {
        send("js0", {axis(c.axis, c.raw)});
        sim->wait(10);
        EXPECT_EQ(input(c.input), c.value) << c.what;
    }
    // The positions the device sends when it is opened count as moves too.
    send("js0", {axis(0, -32767, true), axis(6, 32767), axis(7, -32767)});  // axes 6 and 7 move nothing
    sim->wait(10);
    EXPECT_EQ(input(4), -10000);
}

TEST_F(Joystick, TheKeysGoOnFromWhereTheJoystickLeftTheStick) {
    plug("js0");
    start();
    send("js0", {axis(0, 21000)});  // left stick at 64 %: the nearest key step is 60 %
    sim->wait(10);
    EXPECT_EQ(input(4), 6408);
    sim->key("w");
    EXPECT_EQ(input(4), 8000);
    sim->key("s");
    sim->key("s");
    EXPECT_EQ(input(4), 4000);
    send("js0", {axis(0, -32767)});
    sim->wait(10);
    EXPECT_EQ(input(4), -10000) << "and the joystick moves it again";
}

TEST_F(Joystick, JoystickIniBesideTheCardSaysWhichAxisMovesWhat) {
    folder.write("joystick.ini",
                 "; a transmitter as a joystick: aileron, elevator, throttle, rudder (mode 2)\n"
                 "axis0 = RIGHT_H\naxis1 = right_v   # names without regard to case\n"
                 "axis2 = LEFT_V\naxis3 = -LEFT_H\n\naxis4 = none\n");
    plug("js0");
    start();
    send("js0", {axis(0, 32767), axis(1, 32767), axis(2, -32767), axis(3, 32767), axis(4, 32767), axis(5, 32767)});
    sim->wait(10);
    EXPECT_EQ(input(1), 10000);
    EXPECT_EQ(input(3), 10000);
    EXPECT_EQ(input(2), -10000);
    EXPECT_EQ(input(4), -10000) << "reversed";
    EXPECT_EQ(input(5), 0) << "axis 4 moves nothing, the knob stays centred";
    EXPECT_EQ(input(6), 0) << "axis 5 is not in the file";
    EXPECT_EQ(description(), "Joystick: js0 on " + dev() + "/js0");
}

TEST_F(Joystick, AMappingFileWithAnUnknownLineLeavesTheDefaultAndSaysSo) {
    const std::vector<std::string> files = {"axis0 = RIGHT_H\naxis1 = STICK\n", "axis9 = LEFT_V\n", "axis0 = -none\n",
                                            "axis0 RIGHT_H\n", "axis0 = LEFT_V LEFT_H\n"};
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        folder.write("joystick.ini", file);
        start();
        const std::string line = file.find('\n') + 1 < file.size() ? "2" : "1";
        EXPECT_EQ(description(), "Joystick: none in " + dev() + " (one plugged in is taken at once); joystick.ini line " +
                                     line + " not understood: default axes");
    }
    plug("js0");
    sim->wait(10);
    send("js0", {axis(0, 32767)});
    sim->wait(10);
    EXPECT_EQ(input(4), 10000) << "axis 0 moves the left stick across, as by default";
}

TEST_F(Joystick, PluggedInAndOutWhileTheProgramRuns) {
    start();
    EXPECT_EQ(description(), "Joystick: none in " + dev() + " (one plugged in is taken at once)");
    plug("js1");
    send("js1", {axis(0, 32767, true)});
    sim->wait(10);
    EXPECT_EQ(description(), "Joystick: js1 on " + dev() + "/js1");
    EXPECT_EQ(input(4), 10000);
    plug("js0");  // a second one waits: the first found stays in use
    send("js0", {axis(0, -32767, true)});
    sim->wait(10);
    EXPECT_EQ(input(4), 10000);
    EXPECT_EQ(description(), "Joystick: js1 on " + dev() + "/js1");

    unplug("js1");
    sim->wait(10);
    EXPECT_EQ(description(), "Joystick: js0 on " + dev() + "/js0") << "the other one is taken";
    EXPECT_EQ(input(4), -10000) << "with its position";
    send("js0", {axis(0, 32767)});
    sim->wait(10);
    unplug("js0");
    sim->wait(10);
    EXPECT_EQ(description(), "Joystick: none (" + dev() + "/js0 was unplugged)");
    EXPECT_EQ(input(4), 10000) << "the stick stays where the joystick left it";
    sim->key("s");
    EXPECT_EQ(input(4), 8000) << "and the keys move it";
}

TEST_F(Joystick, ADeviceThatVanishesInTheMiddleOfAnEventIsLetGo) {
    plug("js0");
    start();
    const js_event e = axis(0, 32767);
    ASSERT_EQ(write(pipes[0].second, &e, 4), 4);  // half an event
    sim->wait(10);
    EXPECT_EQ(input(4), 0) << "nothing applied from half an event";
    unplug("js0");
    sim->wait(10);
    EXPECT_EQ(description(), "Joystick: none (" + dev() + "/js0 was unplugged)");
    EXPECT_EQ(input(4), 0);
}

TEST_F(Joystick, ADeviceThatCannotBeOpenedIsNamed) {
    ASSERT_EQ(symlink("/nonexistent-orvane-joystick", (dev() + "/js0").c_str()), 0);
    start();
    EXPECT_EQ(description(), "Joystick: cannot read " + dev() + "/js0: No such file or directory");
    plug("js1");
    send("js1", {axis(0, 32767)});
    sim->wait(10);
    EXPECT_EQ(description(), "Joystick: js1 on " + dev() + "/js1");
    EXPECT_EQ(input(4), 10000);
}

}  // namespace
