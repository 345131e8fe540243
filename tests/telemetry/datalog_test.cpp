// The data logger: source numbers, names and sizes, and what a running firmware writes into
// datalog.bin (blocks, values, the end of earlier data, a full log, reset, damaged files).
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <initializer_list>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "config/model.h"
#include "config/tx.h"
#include "host/lcd.h"
#include "mixer/inputs.h"
#include "support/model_builder.h"
#include "support/sim.h"
#include "telemetry/datalog.h"
#include "telemetry/telemetry.h"

namespace {
using namespace orvane_test;

// A block header naming sources, and a sample of value bytes.
std::string header(std::initializer_list<unsigned> sources, uint8_t rate = 0) {
    std::string h(DATALOG_HEADER_SIZE, '\0');
    h[0] = DATALOG_HEADER_ID;
    h[1] = static_cast<char>(DATALOG_HEADER_MARK);
    h[2] = static_cast<char>(rate);
    for (unsigned s : sources) h[3 + s / 8] = static_cast<char>(h[3 + s / 8] | 1 << (s % 8));
    return h;
}

std::string sample(std::initializer_list<uint8_t> values) {
    std::string s(1, static_cast<char>(DATALOG_SAMPLE_ID));
    for (uint8_t v : values) s += static_cast<char>(v);
    return s;
}

void select(uint8_t *set, std::initializer_list<unsigned> sources) {
    for (unsigned s : sources) set[s / 8] = static_cast<uint8_t>(set[s / 8] | 1 << (s % 8));
}

TEST(DatalogSources, SizesPerSourceAndSelection) {
    uint8_t set[DATALOG_SOURCE_BYTES] = {};
    select(set, {DLOG_CHANNEL_FIRST, DLOG_TELEMETRY_FIRST, DLOG_GPS_COORDS});
    EXPECT_EQ(DATALOG_GetSize(set), 11u) << "Ch1, the first telemetry value and the coordinates";
    EXPECT_EQ(DATALOG_GetSize(nullptr), 4 * 2 + 58 * 2 + 64 + 8 + 3 * 4u);
    uint8_t all[DATALOG_SOURCE_BYTES];
    memset(all, 0xff, sizeof all);
    EXPECT_EQ(DATALOG_GetSize(all), DATALOG_GetSize(nullptr)) << "bits past the last source count for nothing";

    const struct {
        unsigned source, width;
    } widths[] = {{0, 2}, {3, 2}, {4, 2}, {61, 2}, {62, 1}, {125, 1}, {126, 8}, {127, 4}, {129, 4}, {130, 0}};
    for (const auto &w : widths) EXPECT_EQ(DATALOG_SourceWidth(w.source), w.width) << w.source;
}

TEST(DatalogSources, NamesAndRates) {
    ResetModel();
    strcpy(Model.virtname[2], "Gyro");
    char buf[DATALOG_NAME_SIZE];
    const struct {
        unsigned source;
        const char *name;
    } names[] = {
        {0, "Timer1"},   {3, "Timer4"},     {4, "TelemV1"},    {12, "TelemRPM2"},  {13, ""},
        {62, "AIL"},     {68, "HOLD0"},     {92, "Ch1"},       {107, "Ch16"},      {108, "Virt1"},
        {110, "Gyro"},   {125, "PPM8"},     {126, "GPS Coords"}, {127, "GPS Alt."}, {128, "GPS Speed"},
        {129, "GPS Time"}, {130, ""},
    };
    for (const auto &n : names) EXPECT_STREQ(DATALOG_Source(buf, n.source), n.name) << n.source;
    EXPECT_STREQ(DATALOG_SourceOf(buf, 4, TELEM_TYPE_FRSKY), "TelemRSSI");
    EXPECT_STREQ(DATALOG_SourceOf(buf, 4, TELEM_TYPE_DSM), "FadesA");

    const char *rates[] = {"1 sec", "5 sec", "10 sec", "30 sec", "60 sec", ""};
    for (unsigned r = 0; r < 6; r++) EXPECT_STREQ(DATALOG_RateString(r), rates[r]);

    DATALOG_ApplyMask(129, 1);
    DATALOG_ApplyMask(130, 1);
    EXPECT_EQ(Model.datalog.source[16], 0x02);
    DATALOG_ApplyMask(129, 0);
    EXPECT_EQ(Model.datalog.source[16], 0);
}

// Ch1 fixed at +150 % (by its scale), Ch2 at -100 %; timer 1 a countdown from 0 started by SW A1.
constexpr char MODEL_HEAD[] =
    "name=Log\n"
    "[channel1]\nscalar=150\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\ncurvetype=fixed\n"
    "[channel2]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch2\ncurvetype=fixed\nscalar=-100\n"
    "[timer1]\ntype=countdown\nsrc=SW A1\n";

std::string model_with(const std::string &datalog) { return MODEL_HEAD + std::string("[datalog]\n") + datalog; }

// The firmware on a card with that model and a data log.
class DatalogRun : public ::testing::Test {
protected:
    void boot(const std::string &datalog_section, const std::string &log) {
        card.write("models/model1.ini", model_with(datalog_section));
        card.write("datalog.bin", log);
        sim.reset();
        sim.reset(new Sim(card.path()));
        sim->wait(1);  // started: the logger has found the end of the data
    }
    std::string log() const { return card.read("datalog.bin"); }
    // Runs until the next sample has been written (at most timeout_ms); returns its time.
    uint32_t next_sample(uint32_t timeout_ms = 70000) {
        const uint32_t room = DATALOG_Remaining(), start = sim->now();
        while (DATALOG_Remaining() == room && sim->now() - start < timeout_ms) sim->wait(10);
        EXPECT_NE(DATALOG_Remaining(), room) << "no sample within " << timeout_ms << " ms";
        return sim->now();
    }

    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(DatalogRun, BlockHeaderThenSamplesOfTheSelectedValues) {
    boot("switch=HOLD0\nrate=1 sec\nsource=Timer1\nsource=TelemV1\nsource=Ch1\nsource=Ch2\nsource=GPS Coords\n",
         std::string(200, '\0'));
    next_sample();
    const std::string first = header({0, 4, 92, 93, 126}) + sample({0, 0, 0, 0, 127, 0x9c, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(log().substr(0, first.size()), first) << "+150 % is logged as 127, -100 % as -100";
    EXPECT_EQ(DATALOG_Remaining(), 200 - first.size());

    // The countdown starts half-way between two samples; 5.5 s later it reads -5.5 s.
    sim->wait(400);
    SetSwitch(SWKEY_C, 1);
    Telemetry.value[TELEM_DEVO_VOLT1] = 0x1234;
    Telemetry.gps.latitude = -2;
    Telemetry.gps.longitude = 0x01020304;
    for (int i = 0; i < 6; i++) next_sample();
    const std::string sixth = sample({0xfb, 0xff, 0x34, 0x12, 127, 0x9c, 0xfe, 0xff, 0xff, 0xff, 4, 3, 2, 1});
    EXPECT_EQ(log().substr(first.size() + 5 * 15, 15), sixth) << "the timer in whole seconds, toward zero: -5";
    EXPECT_EQ(log().size(), 200u);
}

TEST_F(DatalogRun, NewBlocksAfterEarlierDataOnSelectionModelAndProgramStart) {
    // Two earlier blocks whose values hold zeros and 255s, which must not end the data or start a
    // sample.
    const std::string earlier = header({92}) + sample({0}) + sample({255}) + sample({0}) +
                                header({0, 126}, 2) + sample({0, 0, 255, 0, 0, 0, 0, 0, 0, 0}) +
                                sample({255, 255, 0, 0, 0, 0, 0, 0, 0, 0});
    const size_t size = 400;
    boot("switch=HOLD0\nrate=5 sec\nsource=Ch2\n", earlier + std::string(size - earlier.size(), '\0'));
    next_sample();
    size_t end = earlier.size();
    EXPECT_EQ(log().substr(0, end), earlier);
    EXPECT_EQ(log().substr(end, 22), header({93}, 1) + sample({0x9c}));
    end += 22;

    // Another rate begins no new block; another selection does, 4 s later at the earliest.
    Model.datalog.rate = 0;
    const uint32_t t = next_sample();
    EXPECT_EQ(log().substr(end, 2), sample({0x9c}));
    end += 2;
    DATALOG_ApplyMask(92, 1);
    DATALOG_UpdateState();
    EXPECT_GE(next_sample() - t, 4000u);
    EXPECT_EQ(log().substr(end, 23), header({92, 93}) + sample({127, 0x9c}));
    end += 23;

    // A selection changed without a word to the logger still gets its own header.
    DATALOG_ApplyMask(92, 0);
    next_sample(1100);
    EXPECT_EQ(log().substr(end, 22), header({93}) + sample({0x9c}));
    end += 22;

    // Loading a model, even the same one, begins a new block.
    CONFIG_ReadModel(1);
    next_sample();
    EXPECT_EQ(log().substr(end, 22), header({93}, 1) + sample({0x9c}));
    end += 22;

    // So does the next start, after all that was logged.
    sim.reset();
    sim.reset(new Sim(card.path()));
    sim->wait(1);
    next_sample();
    EXPECT_EQ(log().substr(end, 22), header({93}, 1) + sample({0x9c}));
    EXPECT_EQ(DATALOG_Remaining(), size - end - 22);
    EXPECT_EQ(log().size(), size);
}

TEST_F(DatalogRun, FullLogStopsAndNeverGrows) {
    const struct {
        const char *name;
        std::string log;
        uint32_t room;
    } cases[] = {
        {"data to the last byte", header({92}) + sample({1}) + sample({2}), 0},
        {"a last sample cut short", header({92, 93}) + sample({1, 2}) + sample({1}), 0},
        {"a header naming more than fits", header({0}) + std::string(8, '\xff') + header({126, 127, 128}), 0},
        {"a header cut short", header({92}) + sample({1}) + std::string("\x03\x7e"), 0},
        {"no room for a header and a sample", header({92}) + sample({1}) + std::string(2, '\0'), 2},
    };
    for (const auto &c : cases) {
        boot("switch=HOLD0\nsource=Ch1\n", c.log);
        sim->wait(5000);
        EXPECT_EQ(DATALOG_Remaining(), c.room) << c.name;
        EXPECT_EQ(log(), c.log) << c.name;
    }

    // A log that fills while logging stops at the last sample that fits.
    boot("switch=HOLD0\nsource=Ch1\n", std::string(20 + 2 * 3 + 1, '\0'));
    sim->wait(10000);
    EXPECT_EQ(log(), header({92}) + sample({127}) + sample({127}) + sample({127}) + std::string(1, '\0'));
    EXPECT_EQ(DATALOG_Remaining(), 1u);
}

TEST_F(DatalogRun, ResetEmptiesTheFileAndStartsAgainAtItsStart) {
    const std::string earlier = header({92}) + sample({1}) + sample({2});
    boot("switch=HOLD0\nsource=Ch2\n", earlier + std::string(100, '\0'));
    sim->wait(300);
    DATALOG_Reset();
    const uint32_t t = sim->now();
    EXPECT_EQ(log(), std::string(earlier.size() + 100, '\0'));
    EXPECT_EQ(DATALOG_Remaining(), earlier.size() + 100);
    EXPECT_GE(next_sample() - t, 4000u);
    EXPECT_EQ(log().substr(0, 23), header({93}) + sample({0x9c}) + std::string(1, '\0'));
}

TEST_F(DatalogRun, NothingIsLoggedWithoutSwitchOrFile) {
    boot("switch=None\nsource=Ch1\n", std::string(100, '\0'));
    sim->wait(10000);
    EXPECT_EQ(log(), std::string(100, '\0')) << "the switch None never logs";
    EXPECT_EQ(DATALOG_Remaining(), 100u);

    boot("switch=!HOLD0\nsource=Ch1\n", std::string(100, '\0'));
    sim->wait(3000);
    EXPECT_EQ(log(), std::string(100, '\0')) << "a switch that is off";
    SetSwitch(SWKEY_Z, 1);
    next_sample();

    card.write("models/model1.ini", model_with("switch=HOLD0\nsource=Ch1\n"));
    remove(card.file("datalog.bin").c_str());
    sim.reset();
    sim.reset(new Sim(card.path()));
    sim->wait(3000);
    EXPECT_EQ(DATALOG_Remaining(), 0u);
    EXPECT_FALSE(card.exists("datalog.bin")) << "the logger never creates the file";
    DATALOG_Reset();
}

TEST_F(DatalogRun, RandomBytesNeitherCrashNorGrowTheFile) {
    std::mt19937 random(18);
    for (int round = 0; round < 20; round++) {
        std::string bytes(100 + round * 37, '\0');
        for (char &c : bytes) c = static_cast<char>(random());
        boot("switch=HOLD0\nsource=Ch1\nsource=GPS Coords\nsource=Timer1\n", bytes);
        sim->wait(4000);
        ASSERT_EQ(log().size(), bytes.size());
        DATALOG_Reset();
        EXPECT_EQ(log(), std::string(bytes.size(), '\0'));
    }
}

// A write that fails (here: past the file-size limit of the process) is reported, once, and
// leaves the position for the next try.
TEST_F(DatalogRun, FailedWriteIsReported) {
    std::string earlier = header({92});
    while (earlier.size() < 4096) earlier += sample({1});
    boot("switch=HOLD0\nsource=Ch1\n", earlier + std::string(100, '\0'));
    const auto log_over_the_limit = [this] {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        SIM_SetReportObserver(nullptr, nullptr);  // the report goes to standard error
        sim->wait(3000);
        exit(DATALOG_Remaining() == 100 ? 0 : 1);
    };
    EXPECT_EXIT(log_over_the_limit(), ::testing::ExitedWithCode(0),
                "^orvane: datalog.bin: cannot write at byte 4096: File too large\n$");
}

}  // namespace
