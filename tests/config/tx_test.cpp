// Transmitter settings and hardware description: defaults, reading, the exact written form,
// saving only after a change, and keeping the old file when a write fails.
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "config/hardware.h"
#include "config/tx.h"
#include "host/inputs.h"
#include "support/sim.h"

namespace {

using orvane_test::Card;
using orvane_test::CardTest;

// Builds one section in the exact form the writer uses, two-space indents included, since the
// result is compared with the file as a whole. n counts from 1, as in the section names.
std::string calibration_block(int n, int max, int min, int zero) {
    return "[calibrate" + std::to_string(n) + "]\n  max=" + std::to_string(max) + "\n  min=" + std::to_string(min) +
           "\n  zero=" + std::to_string(zero) + "\n";
}

// The full text CONFIG_WriteTx produces for an unchanged record. It serves as the expected output
// and also as the input of the power-off test, so a change in key order, spacing or a default must
// be made here as well.
std::string default_tx() {
    std::string s =
        "current_model=1\nlanguage=0\nmusic_shutdown=0\nmode=2\nbrightness=5\ncontrast=5\nvolume=10\nvibration=0\n"
        "power_alarm=0\nbatt_alarm=7400\nbatt_critical=7100\nbatt_warning_interval=30\nsplash_delay=35\n";
    for (int n = 1; n <= 6; n++) s += calibration_block(n, 0, 0, 0);
    return s +
           "[autodimmer]\ntimer=20000\ndimvalue=0\n"
           "[countdowntimersettings]\nprealerttime=30000\nprealertinterval=10000\ntimeupinterval=10000\n"
           "[telemetry]\ntemp=celcius\nlength=meters\n";
}

// Every setting away from its default.
std::string complete_tx() {
    std::string s =
        "current_model=7\nlanguage=3\nmusic_shutdown=1\nmode=4\nbrightness=9\ncontrast=2\nvolume=3\nvibration=1\n"
        "power_alarm=15\nbatt_alarm=7000\nbatt_critical=6600\nbatt_warning_interval=60\nsplash_delay=0\n";
    // Each input gets its own numbers, so a mixed-up index or field shows. Block 6, for instance,
    // has max 4006, min 106 and zero 2006.
    for (int n = 1; n <= 6; n++) s += calibration_block(n, 4000 + n, 100 + n, 2000 + n);
    return s +
           "[autodimmer]\ntimer=4294967295\ndimvalue=3\n"
           "[countdowntimersettings]\nprealerttime=60000\nprealertinterval=5000\ntimeupinterval=65535\n"
           "[telemetry]\ntemp=farenheit\nlength=feet\n";
}

// One input file and its effect: change edits a copy of the default record into the record
// expected after loading. name appears in the failure trace.
struct LoadCase {
    const char *name;
    std::string file;
    std::function<void(TransmitterRecord &)> change;
};

class TxFile : public CardTest {
protected:
    // The record as loaded from a card without tx.ini and hardware.ini.
    TransmitterRecord defaults() {
        CONFIG_LoadTx();
        return Transmitter;
    }
    // Loads the card's files and compares the whole record with the defaults changed by change.
    void expect_loaded(const std::function<void(TransmitterRecord &)> &change) {
        // Starting from the full defaults means a case names only the fields it expects to change.
        // The bytewise comparison then also catches any other field that the load altered.
        TransmitterRecord want = defaults_;
        change(want);
        CONFIG_LoadTx();
        EXPECT_EQ(memcmp(&Transmitter, &want, sizeof want), 0);
    }
    // Each case as the only content of file.
    template <size_t N>
    void expect_cases(const char *file, const LoadCase (&cases)[N]) {
        for (const LoadCase &c : cases) {
            SCOPED_TRACE(c.name);
            // The cases share one card and one global Transmitter. Each load must therefore start
            // again from the defaults, or a value from the previous case would make the next one
            // fail.
            card.write(file, c.file);
            expect_loaded(c.change);
        }
    }
    void SetUp() override {
        CardTest::SetUp();
        // Taken before a test writes its files. The load also leaves Transmitter itself at the
        // defaults, which DefaultsWithoutFiles relies on, as it does no load of its own.
        defaults_ = defaults();
    }
    TransmitterRecord defaults_;
};

TEST_F(TxFile, DefaultsWithoutFiles) {
    EXPECT_EQ(Transmitter.current_model, 1);
    EXPECT_EQ(Transmitter.mode, 2u);
    EXPECT_EQ(Transmitter.volume, 10);
    // Bits 5, 6 and 11 to 30 are set. The extra-switches cases of hardware.ini clear some of them.
    EXPECT_EQ(Transmitter.missing_inputs, 0x7ffff860u);
    EXPECT_EQ(Transmitter.module_enable_pin[CYRF6936].port, PORT_B);
    // The pin is stored as a mask, not as a number: 4096 is 1 << 12, so this is B12.
    EXPECT_EQ(Transmitter.module_enable_pin[CYRF6936].pin, 4096u);
    for (int m = A7105; m < TX_MODULE_LAST; m++) EXPECT_EQ(Transmitter.module_enable_pin[m].port, 0u);
    // A mask with one bit per module. The single default bit belongs to CYRF6936, as
    // has_pa-CYRF6936=0 clears it in ReadingHardwareIni.
    EXPECT_EQ(Transmitter.module_has_pa, 1);
    EXPECT_EQ(Transmitter.txid, 0u);
    EXPECT_EQ(Transmitter.auto_dimmer.timer, 20000u);
    EXPECT_EQ(Transmitter.countdown_timer_settings.prealerttime, 30000u);
}

TEST_F(TxFile, WritesTheExactFormWithoutHardwareFields) {
    // These keys fill fields of the same record that tx.ini is written from. The output must still
    // equal the plain defaults, so hardware values never move into the settings file.
    card.write("hardware.ini", "txid=1234\nextra-switches=potx2\n[modules]\nenable-CC2500=C5\nforce=1\n");
    CONFIG_LoadTx();
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_EQ(card.read("tx.ini"), default_tx());
}

TEST_F(TxFile, CompleteFileRoundTrip) {
    card.write("tx.ini", complete_tx());
    CONFIG_LoadTx();
    EXPECT_EQ(Transmitter.mode, 4u);
    // Index 5 holds section calibrate6, hence 2000 + 6.
    EXPECT_EQ(Transmitter.stick_calibration[5].zero, 2006);
    EXPECT_EQ(Transmitter.auto_dimmer.timer, 0xFFFFFFFFu);
    EXPECT_EQ(Transmitter.telem_units, TELEMUNIT_FAREN | TELEMUNIT_FEET);
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_EQ(card.read("tx.ini"), complete_tx());
}

// The change for files that must leave the defaults as they are.
void nothing(TransmitterRecord &) {}

std::string garbage() {
    std::string s;
    uint32_t x = 12345;
    for (int i = 0; i < 4000; i++) {
        // A linear congruential generator with a fixed seed, wrapping at 32 bits, so each run gets
        // the same 4000 bytes. The top byte is used because the low bits of such a generator
        // repeat after short periods.
        x = x * 1103515245u + 12345u;
        s += static_cast<char>(x >> 24);
    }
    return s;
}

TEST_F(TxFile, ReadingTxIni) {
    // A refused line leaves its field alone and reading goes on with the next line. In the range
    // case mode=5 is just past the top, and 65536 and 4294967296 are one more than 16 and 32 bits
    // hold. Input 257 is there because cut to a byte it would be 1 and overwrite the first
    // calibration.
    const LoadCase cases[] = {
        {"calibrate9 is accepted and changes nothing", "[calibrate9]\nmax=5\n", nothing},
        {"calibrate0 changes nothing", "[calibrate0]\nmax=5\n", nothing},
        {"calibrate without a number is an unknown section", "[calibrate]\nmax=5\n", nothing},
        {"an input number past a byte is no other input", "[calibrate257]\nmax=5\n", nothing},
        {"sections and keys in any case", "MODE=3\n[CALIBRATE2]\nMAX=7\nZero=9\nbogus=1\n[AutoDimmer]\nDIMVALUE=4\n",
         [](TransmitterRecord &t) {
             t.mode = 3;
             // Sections count from 1 and the array from 0, so calibrate2 lands at index 1. Its min
             // is not in the file and keeps the default.
             t.stick_calibration[1].max = 7;
             t.stick_calibration[1].zero = 9;
             t.auto_dimmer.dimvalue = 4;
         }},
        {"Celsius leaves temperatures in Celsius", "[telemetry]\ntemp=Celsius\nlength=yards\n", nothing},
        {"farenheit in any case and feet", "[telemetry]\ntemp=FaReNhEiT\nlength=feet\n",
         [](TransmitterRecord &t) { t.telem_units = TELEMUNIT_FAREN | TELEMUNIT_FEET; }},
        {"numbers out of a field's range are refused",
         "mode=99999999999999999999\nbrightness=300\nbatt_alarm=-1\ncurrent_model=255\nvolume=11\nmode=5\n"
         "[calibrate1]\nmax=65536\n[autodimmer]\ntimer=4294967296\n",
         nothing},
        {"numbers at the ends of their ranges",
         "current_model=200\nmode=1\nvolume=0\nbrightness=255\nbatt_alarm=65535\n[calibrate1]\nmax=65535\n",
         [](TransmitterRecord &t) {
             // 200 is the highest model slot; the case before this one shows 255 refused.
             t.current_model = 200;
             t.mode = 1;
             t.volume = 0;
             t.brightness = 255;
             t.batt_alarm = 65535;
             t.stick_calibration[0].max = 65535;
         }},
        {"keys in the wrong place and unknown sections are ignored",
         "timer=5\nbogus=1\n[autodimmer]\nmode=3\n[nosuch]\nmode=4\n[telemetry]\nmode=1\n", nothing},
        {"hardware keys are not settings", "txid=99\nmissing_inputs=0\n", nothing},
        {"unterminated section header", "[autodimmer\ntimer=5\n", nothing},
        {"overlong lines", std::string(500, 'x') + "\n" + std::string(300, ' ') + "\nmode=3\n",
         [](TransmitterRecord &t) { t.mode = 3; }},
        {"binary garbage", garbage(), nothing},
    };
    expect_cases("tx.ini", cases);
}

TEST_F(TxFile, ReadingHardwareIni) {
    // Module keys join a prefix and a module name with a hyphen or an underscore, in any case. A
    // pin is a port letter and a number, so C5 becomes port C with mask 1 << 5, while C16 and port
    // Q are refused. Configuration is hexadecimal: 1f is stored, but 0x1ff is 511, does not fit a
    // byte and leaves CC2500 unchanged. A txid is hexadecimal too, and 100000000 is 2 to the power
    // 32, one past the largest.
    const LoadCase cases[] = {
        {"enable plus hyphen plus CC2500 stores port C pin 5", "[modules]\nenable-CC2500=C5\n",
         [](TransmitterRecord &t) { t.module_enable_pin[CC2500] = {PORT_C, 1u << 5}; }},
        {"MultiMod pin is stored (though reported as not accepted)", "[modules]\nenable_multimod=b3\n",
         [](TransmitterRecord &t) { t.module_enable_pin[MULTIMOD] = {PORT_B, 1u << 3}; }},
        {"none removes the default module", "[MODULES]\nENABLE-cyrf6936=None\n",
         [](TransmitterRecord &t) { t.module_enable_pin[CYRF6936] = {0, 0}; }},
        {"bad module names and pins change nothing",
         "[modules]\nenable-nosuch=A1\nenable=A1\nenable-=A1\nenableCC2500=A1\nenable-CC2500=C16\nenable-CC2500=Q1\n"
         "has_pa=1\nconfig=1\nforce=0\nbogus=1\n",
         nothing},
        {"power amplifiers set and cleared", "[modules]\nhas_pa-CC2500=1\nhas_pa-CYRF6936=0\nhas_pa_nrf24l01=7\n",
         [](TransmitterRecord &t) { t.module_has_pa = (1 << CC2500) | (1 << NRF24L01); }},
        {"module configuration is hexadecimal, one byte", "[modules]\nconfig-A7105=1f\nconfig_CC2500=0x1ff\n",
         [](TransmitterRecord &t) { t.module_config[A7105] = 0x1f; }},
        {"force", "[modules]\nforce=1\n", [](TransmitterRecord &t) { t.hw_flags = HWFLAG_FORCE_MODULES; }},
        {"txid with 0x", "txid=0x1234abcd\n", [](TransmitterRecord &t) { t.txid = 0x1234abcd; }},
        {"txid without 0x", "txid=1234ABCD\n", [](TransmitterRecord &t) { t.txid = 0x1234abcd; }},
        {"the largest txid", "txid=ffffffff\n", [](TransmitterRecord &t) { t.txid = 0xFFFFFFFF; }},
        {"txids past 32 bits are refused", "txid=100000000\ntxid=fffffffffffffffffffff\ntxid=-1\n", nothing},
        {"extra switches in file order", "extra-switches=2x2\nunknown=1\nextra-switches=potx2\n",
         [](TransmitterRecord &t) { t.missing_inputs = 0x07fff800; }},
        {"an unknown switch word restores the default set", "extra-switches=2x2\nextra-switches=3X1\n", nothing},
        {"module keys outside the modules section", "enable-CC2500=C5\n[other]\nenable-CC2500=C5\ntxid=5\n", nothing},
        {"binary garbage", garbage(), nothing},
    };
    // Extra-switches lines add up: 2x2 and potx2 together clear bits 5, 6 and 27 to 30, turning
    // 0x7ffff860 into 0x07fff800. An unknown word such as 3X1 drops what earlier lines did and
    // brings the default set back.
    expect_cases("hardware.ini", cases);
}

TEST_F(TxFile, SavedOnlyAfterAChange) {
    CONFIG_LoadTx();
    // The record still equals what was loaded, so no file appears even though none existed.
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(card.exists("tx.ini"));

    Transmitter.language = 1;
    CONFIG_SaveTxIfNeeded();
    ASSERT_TRUE(card.exists("tx.ini"));
    EXPECT_NE(card.read("tx.ini").find("\nlanguage=1\n"), std::string::npos);
    const std::string first = card.stamp("tx.ini");

    // A successful save becomes the new state to compare with, so a second call leaves the file
    // alone.
    CONFIG_SaveTxIfNeeded();
    EXPECT_EQ(card.stamp("tx.ini"), first);

    // Back at the default, yet different from the last save, so it has to be written. Comparing
    // with the defaults instead would leave language=1 on the card.
    Transmitter.language = 0;
    CONFIG_SaveTxIfNeeded();
    EXPECT_NE(card.stamp("tx.ini"), first);
    EXPECT_EQ(card.read("tx.ini"), default_tx());
}

// Lets the process write no file beyond the first bytes, so writes fail even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error the code under test can handle, so this comes before the limit
        // is set.
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit r = old_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        // The limit goes first, so the signal is still ignored as long as the limit holds.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_;
    sighandler_t old_handler_;
};

TEST_F(TxFile, FailedWriteKeepsTheOldFile) {
    card.write("tx.ini", complete_tx());
    CONFIG_LoadTx();
    Transmitter.mode = 1;
    {
        // 100 bytes is far less than the complete file, so the write fails partway. The limit ends
        // with this block, before the later save that must succeed.
        FileSizeLimit limit(100);
        CONFIG_SaveTxIfNeeded();
        EXPECT_EQ(CONFIG_WriteTx(), 0);
    }
    EXPECT_EQ(card.read("tx.ini"), complete_tx());
    // ls -A also lists hidden names, so the output equals tx.ini only if nothing else remains in
    // the folder.
    EXPECT_EQ(system(("test \"$(ls -A '" + card.path() + "')\" = tx.ini").c_str()), 0) << "temporary file left";
    EXPECT_TRUE(reports.has({"Cannot save tx.ini"})) << reports;
    // The failed save is tried again at the next save point, rather than losing the settings.
    CONFIG_SaveTxIfNeeded();
    EXPECT_NE(card.read("tx.ini").find("\nmode=1\n"), std::string::npos);
}

TEST_F(TxFile, UnwritableFolderKeepsTheOldFile) {
    // Root is still covered by FailedWriteKeepsTheOldFile, whose size limit does not depend on
    // permissions.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    card.write("tx.ini", complete_tx());
    CONFIG_LoadTx();
    Transmitter.mode = 1;
    // Without write permission on the folder no new file can be created in it, although tx.ini
    // itself could still be opened for writing.
    ASSERT_EQ(chmod(card.path().c_str(), 0555), 0);
    // EXPECT rather than ASSERT, so the test goes on to restore the permissions even if this
    // fails.
    EXPECT_EQ(CONFIG_WriteTx(), 0);
    chmod(card.path().c_str(), 0755);
    EXPECT_EQ(card.read("tx.ini"), complete_tx());
}

// Whole runs through the runner: start, power off.
TEST(TxSave, PowerOffWritesOnlyChangedSettings) {
    Card unchanged;
    unchanged.write("tx.ini", default_tx());
    Card missing;
    // The language file named here does not exist: loading falls back to English and so
    // changes the settings.
    Card fallback;
    std::string tx = default_tx();
    // 10 is the length of "language=0", so just that setting is swapped.
    tx.replace(tx.find("language=0"), 10, "language=1");
    fallback.write("tx.ini", tx);

    const std::string before = unchanged.stamp("tx.ini");
    ASSERT_EQ(orvane_test::RunSimProgram({unchanged.path()}, "wait 500\nquit\n").exit_code, 0);
    EXPECT_EQ(unchanged.stamp("tx.ini"), before);

    // Running on defaults alone is no change, so power off must not create the file.
    ASSERT_EQ(orvane_test::RunSimProgram({missing.path()}, "wait 500\nquit\n").exit_code, 0);
    EXPECT_FALSE(missing.exists("tx.ini"));

    ASSERT_EQ(orvane_test::RunSimProgram({fallback.path()}, "wait 500\nquit\n").exit_code, 0);
    EXPECT_EQ(fallback.read("tx.ini"), default_tx());
    const std::string written = fallback.stamp("tx.ini");
    // The first run stored the fallback language, so the second loads it without a change and must
    // not write again.
    ASSERT_EQ(orvane_test::RunSimProgram({fallback.path()}, "wait 500\nquit\n").exit_code, 0);
    EXPECT_EQ(fallback.stamp("tx.ini"), written);
}

// A model number outside 1..200 (the model slots) loads model 1, and creates no other file.
TEST(TxSave, CurrentModelOutsideTheSlotsLoadsModelOne) {
    struct Case {
        const char *value;
        int model;
    };
    // 200 and 201 lie on either side of the upper bound. The others would go wrong if cut to a
    // byte: 256 becomes 0, -5 becomes 251 and 99999999999 becomes 255. The last two are the file
    // numbers checked after the exit.
    const Case cases[] = {{"99999999999", 1}, {"-5", 1}, {"0", 1}, {"201", 1}, {"256", 1}, {"200", 200}, {"7", 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Card card;
        card.write("tx.ini", std::string("current_model=") + c.value + "\n");
        card.write("models/model1.ini", "name=One\n");
        // Declared after card, so it is destroyed first and the folder outlives the simulator
        // using it.
        orvane_test::Sim sim(card.path());
        sim.wait(500);
        EXPECT_EQ(Transmitter.current_model, c.model);
        sim.press("\\");
        // The program has to finish before the files are checked, since saving may happen on the
        // way out.
        ASSERT_TRUE(sim.run_until_exit(2000));
        // Only the model that was current may be written (an empty model is named after its number).
        for (int n : {251, 255}) EXPECT_FALSE(card.exists("models/model" + std::to_string(n) + ".ini")) << n;
        // For refused values model 1 is the current one. Nothing in it was changed, so its short
        // file must come through the exit with the same text.
        if (c.model == 1) {
            EXPECT_EQ(card.read("models/model1.ini"), "name=One\n");
        }
    }
}

}  // namespace
