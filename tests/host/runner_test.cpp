// The scenario runner orvane-sim: commands, outputs, errors and determinism.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/model_files.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::MissingDirectory;
using orvane_test::RunSimProgram;

// A file that cannot be opened gives an empty string, the same as an empty file. Callers that care
// about the difference must test for the file themselves.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Runner, MovesTheThrottleStickAndPrintsTheInputs) {
    Card card;
    const auto r = RunSimProgram({card.path()},
                                 "# left stick up two steps from the bottom\n"
                                 "wait 500\n"
                                 "key q\n"
                                 "key q\n"
                                 "\n"
                                 "print inputs   # after the keys\n"
                                 "print channels\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream out(r.out);
    std::string line;
    std::getline(out, line);
    // Full travel is 10000 and a key press moves the stick by 2000, so two presses from the bottom
    // give -10000 + 2 x 2000 = -6000. The space that ends the prefix keeps the fourth value from
    // matching a longer number.
    EXPECT_EQ(line.rfind("inputs: 0 -6000 0 0 ", 0), 0u) << line;
    std::getline(out, line);
    EXPECT_EQ(line.rfind("channels:", 0), 0u) << line;
    // "channels:" is 9 characters long; the numbers start after it.
    std::istringstream values(line.substr(9));
    int n = 0, v;
    while (values >> v) n++;
    EXPECT_EQ(n, 16);
}

TEST(Runner, WritesTheScreenAsPbmAndPng) {
    Card card;
    const std::string pbm = card.path() + "/../" + "orvane-screen-test.pbm";
    const std::string png = card.path() + "/../" + "orvane-screen-test.png";
    // The run is given a missing directory so that it shows the USB logo. The card object only
    // lends a place for the two pictures, which is why they are removed by hand at the end.
    const auto r = RunSimProgram({MissingDirectory()}, "wait 300\nlcd " + pbm + "\nlcd " + png + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string p = slurp(pbm);
    ASSERT_EQ(p.rfind("P1\n128 64\n", 0), 0u);
    // The header checked above is 10 characters: "P1" and "128 64", each with its newline. What is
    // left is one text line for each pixel row.
    std::istringstream rows(p.substr(10));
    std::string row;
    int count = 0, ink = 0;
    while (std::getline(rows, row)) {
        EXPECT_EQ(row.size(), 128u);
        // The comparison adds 1 for each '1', which is a black pixel in a plain PBM file.
        for (char c : row) ink += c == '1';
        count++;
    }
    EXPECT_EQ(count, 64);
    EXPECT_GT(ink, 500) << "the USB logo is drawn in ink";
    const std::string g = slurp(png);
    ASSERT_GT(g.size(), 8u);
    // Only the 8-byte PNG signature and the name of the closing chunk are checked here, not the
    // pixels.
    EXPECT_EQ(g.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_NE(g.find("IEND"), std::string::npos);
    remove(pbm.c_str());
    remove(png.c_str());
}

TEST(Runner, RejectsBadScriptsBeforeAnythingRuns) {
    Card card;
    // Scripts below begin with a valid command that writes this file. If commands ran as they were
    // read, the file would exist by the time the bad line was reached.
    const std::string screen = card.file("never.pbm");
    struct Case {
        const char *name;
        std::string script;
        const char *message;
    };
    const Case cases[] = {
        {"unknown command", "lcd " + screen + "\nwait 10\njump 5\n", "line 3: unknown command 'jump'"},
        {"unknown key", "lcd " + screen + "\npress Shift+Z\n", "line 2: unknown key 'Shift+Z'"},
        {"capital letter", "lcd " + screen + "\nkey Q\n", "line 2: unknown key 'Q'"},
        {"wait without time", "lcd " + screen + "\nwait\n", "line 2: 'wait' takes a number of milliseconds"},
        {"negative wait", "lcd " + screen + "\nwait -5\n", "line 2: 'wait' takes a number of milliseconds"},
        {"print what", "lcd " + screen + "\nprint everything\n", "line 2: 'print' takes 'channels', 'inputs' or 'telemetry'"},
        {"telemetry of no family", "lcd " + screen + "\ntelemetry Voltage 5\n", "line 2: no telemetry value is named 'Voltage'"},
        {"telemetry not a number", "lcd " + screen + "\ntelemetry Volt1 12.0\n", "line 2: '12.0' is not a whole number"},
        {"telemetry beyond 32 bits", "lcd " + screen + "\ntelemetry Time 4294967296\n", "line 2: '4294967296' is not a whole number"},
        {"telemetry without a value", "lcd " + screen + "\ntelemetry Volt1\n", "line 2: 'telemetry' takes a value's name and a number"},
        {"quit with words", "lcd " + screen + "\nquit now\n", "line 2: 'quit' takes nothing"},
    };
    for (const Case &c : cases) {
        const auto r = RunSimProgram({card.path()}, c.script);
        // Exit code 2 means that the script was refused before the run; a run that stops halfway
        // ends with 1, as the last test of telemetry shows.
        EXPECT_EQ(r.exit_code, 2) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(card.exists("never.pbm")) << c.name << ": nothing may run";
    }
}

TEST(Runner, UsageAndMissingScript) {
    Card card;
    // With no arguments at all the usage goes to the error output, while the help flags below
    // print it to the standard output and end with 0.
    auto r = RunSimProgram({});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("usage: orvane-sim [--audio] CARD_DIR [SCRIPT]"), std::string::npos);
    r = RunSimProgram({card.path(), card.file("no-such-script")});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("cannot read script"), std::string::npos) << r.err;
}

TEST(Runner, HelpPrintsTheUsageAndTheExitCodes) {
    for (const char *flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const auto r = RunSimProgram({flag});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("usage: orvane-sim [--audio] CARD_DIR [SCRIPT]\n", 0), 0u) << r.out;
        for (const char *word : {"press KEY", "wait MS", "lcd FILE", "quit", "Exit codes", "0 ", "1 ", "2 "})
            EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
}

// A missing card is USB mode, as on the transmitter; the runner says so rather than running
// silently in it.
TEST(Runner, SaysWhenThereIsNoCard) {
    Card card;
    card.write("plain-file", "x");
    // A path that exists but is a plain file counts as no card, just like a path that does not
    // exist.
    for (const std::string &path : {MissingDirectory(), card.file("plain-file")}) {
        SCOPED_TRACE(path);
        const auto r = RunSimProgram({path}, "wait 100\n");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_NE(r.err.find("no card directory at " + path), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("USB mode"), std::string::npos) << r.err;
    }
    EXPECT_EQ(RunSimProgram({card.path()}, "wait 100\n").err.find("no card"), std::string::npos) << "a card is no news";
}

TEST(Runner, ReadsTheScriptFromAFile) {
    Card card;
    // The script lies beside the card's folder rather than in it, so it is not part of the card
    // the run sees, and the test has to remove it.
    card.write("../orvane-script-test.txt", "wait 200\nprint inputs\n");
    const std::string script = card.path() + "/../orvane-script-test.txt";
    const auto r = RunSimProgram({card.path(), script});
    remove(script.c_str());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("inputs:", 0), 0u);
}

TEST(Runner, QuitInUsbModeEndsWithoutWriting) {
    const std::string missing = MissingDirectory();
    const auto r = RunSimProgram({missing}, "wait 1000\nquit\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // access() gives 0 for a path that exists, so any other result means the run did not create
    // the directory.
    EXPECT_NE(access(missing.c_str(), F_OK), 0) << "no card appears";
}

// The four sticks on channels 1-4, put out on the trainer port or as a joystick.
TEST(Runner, RadioTraceHoldsPpmFramesAndJoystickReports) {
    struct Case {
        const char *protocol;
        // The key is pressed at 1500 ms, and the wait must last past the second line of the trace:
        // 1500 + 3000 = 4500 is beyond 4100, and 1500 + 50000 = 51500 is beyond 51100.
        uint32_t wait_ms;
        // Each line starts with its time in ms. The throttle is the third channel: at -100 % its
        // pulse is 1100 - 10000 x 400 / 10000 = 700, and in a joystick report it is the signed
        // byte -100, which is 256 - 100 = 156 or 9c.
        std::string trace;
    };
    const Case cases[] = {
        // Throttle at the bottom; after the key the rudder at +20 %: 1100 + 2000 x 400 / 10000.
        {"PPM", 3000, "1100 ppm 400 1100 1100 700 1100\n4100 ppm 400 1100 1100 700 1180\n"},
        // -100 % is 9c, +20 % is 14.
        {"USBHID", 50000, "1100 hid 00 00 9c 00 00 00 00 00 00\n51100 hid 00 00 9c 14 00 00 00 00 00\n"},
    };
    for (const Case &c : cases) {
        Card card;
        card.write("models/model1.ini", std::string(orvane_test::STICKS_MODEL) + "[radio]\nprotocol=" + c.protocol +
                                            "\nnum_channels=4\n");
        const std::string trace = card.file("trace.txt");
        const auto r = RunSimProgram(
            {card.path()}, "radio " + trace + "\nwait 1500\nkey w\nwait " + std::to_string(c.wait_ms) + "\n");
        EXPECT_EQ(r.exit_code, 0) << c.protocol << ": " << r.err;
        EXPECT_EQ(slurp(trace), c.trace) << c.protocol;
    }
}

TEST(Runner, TwoRunsGiveTheSameFiles) {
    // Each run has a card of its own, so nothing the first run leaves on its card can change the
    // second.
    Card first, second;
    const std::string script_body =
        "radio RADIO\ntones TONES\nwait 700\nkey w\npress Shift+E\nwait 600\nrelease Shift+E\n"
        "key c\nwait 250\nlcd SCREEN.pbm\nprint inputs\nprint channels\nquit\n";
    std::string outputs[2];
    Card *cards[2] = {&first, &second};
    for (int i = 0; i < 2; i++) {
        std::string script = script_body;
        for (const char *name : {"RADIO", "TONES", "SCREEN"}) {
            const size_t at = script.find(name);
            // Each name occurs once in the script and is replaced by a path beside the card that
            // ends in the run's number. The number lands before any suffix: "SCREEN.pbm" becomes
            // "SCREEN0.pbm" in the first run, which is why the paths below add ".pbm" for that
            // name alone.
            script.replace(at, strlen(name), cards[i]->path() + "/../" + name + std::to_string(i));
        }
        const auto r = RunSimProgram({cards[i]->path()}, script);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        outputs[i] = r.out;
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    for (const char *name : {"RADIO", "TONES", "SCREEN"}) {
        const std::string a = first.path() + "/../" + name + "0" + (std::string(name) == "SCREEN" ? ".pbm" : "");
        const std::string b = second.path() + "/../" + name + "1" + (std::string(name) == "SCREEN" ? ".pbm" : "");
        EXPECT_EQ(slurp(a), slurp(b)) << name;
        // Two missing files would both read as empty and compare equal, so the test also asks
        // whether the first exists.
        EXPECT_EQ(access(a.c_str(), F_OK), 0) << name << " was written";
        remove(a.c_str());
        remove(b.c_str());
    }
}

// The bundled card with its first model on DSMX, telemetry on: nothing is received here, so the
// values are what the script says. The first alarm sounds while the receiver's voltage is above
// 5.00 V.
void make_dsm_card(const Card &card) {
    card.copy_bundled_card();
    std::string model = card.read("models/model1.ini");
    // As 13 characters are replaced by 13, only the protocol changes and the model's telemetry
    // setting stays.
    model.replace(model.find("protocol=DEVO"), 13, "protocol=DSMX");
    card.write("models/model1.ini", model + "[telemalarm1]\nsource=RxV\nvalue=500\n");
}

TEST(Runner, TelemetryValuesArriveAsTheScriptSays) {
    Card card;
    make_dsm_card(card);
    const std::string tones = card.file("tones.txt");
    const auto r = RunSimProgram({card.path()}, "tones " + tones +
                                                    "\nwait 2000\nprint telemetry\ntelemetry rxv 600\n"
                                                    "telemetry Latitude -1800000\ntelemetry Time 4294967295\n"
                                                    "print telemetry\nwait 3000\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> out = orvane_test::Lines(r.out);
    // Each print gives 66 lines: the family, 58 values, then 7 more that begin with Latitude. The
    // second print therefore starts at index 66, with its Latitude at 66 + 59 and its Time at 66 +
    // 63.
    ASSERT_EQ(out.size(), 2u * (1 + 58 + 7));
    EXPECT_EQ(out[0], "telemetry dsm");
    EXPECT_EQ(out[7], "RxV 0 - 0V");
    EXPECT_EQ(out[66], "telemetry dsm");
    // The script wrote "rxv", so names match without regard to case. The raw value counts
    // hundredths of a volt: 600 is 6.00V, above the alarm's 500.
    EXPECT_EQ(out[66 + 7], "RxV 600 fresh 6.00V");
    // The raw value is in thousandths of an arc second, negative for south: 30 x 60 x 1000 =
    // 1800000 is 30 minutes. The two escaped bytes are the degree sign in UTF-8.
    EXPECT_EQ(out[66 + 59], "Latitude -1800000 fresh S   0\xc2\xb0 30' 00.000\"");
    // This is 2^32 - 1, the largest value of 32 bits. Only the start of the line is compared,
    // which leaves the readable form of the time open.
    EXPECT_EQ(out[66 + 63].rfind("Time 4294967295 fresh ", 0), 0u) << out[66 + 63];
    EXPECT_EQ(out[66 + 8], "Bat 0 - 0V") << "the other values stay as they were";
    // The alarm's tune plays after the value arrived, at 2000 ms; the start-up tune before it.
    int alarm_tones = 0;
    // stoul() reads just the number a line starts with, the tone's start time, and the comparison
    // adds 1 for each tone after 2000 ms.
    for (const std::string &line : orvane_test::Lines(slurp(tones))) alarm_tones += std::stoul(line) > 2000;
    EXPECT_GT(alarm_tones, 0);
}

// These names and numbers are well formed, so the script is accepted. Whether they suit the model
// shows only once it is loaded, hence exit code 1 instead of 2.
TEST(Runner, TelemetryOutsideTheModelsFamilyOrRangeStopsTheRun) {
    Card card;
    make_dsm_card(card);
    struct Case {
        const char *name;
        const char *line;
        const char *message;
    };
    const Case cases[] = {
        {"a FrSky name", "telemetry LQI 5", "line 2: the model's telemetry (dsm) has no value 'LQI'"},
        {"above the range", "telemetry RxV 801", "line 2: RxV takes 0 to 800, not 801"},
        {"below the range", "telemetry Heading -1", "line 2: Heading takes 0 to 3599, not -1"},
    };
    for (const Case &c : cases) {
        // The print after the faulty line is there to betray a run that carries on: it would leave
        // text in the output.
        const auto r = RunSimProgram({card.path()}, std::string("wait 500\n") + c.line + "\nprint telemetry\n");
        EXPECT_EQ(r.exit_code, 1) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name << ": the run stops there";
    }
}

}  // namespace
