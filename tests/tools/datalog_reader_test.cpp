// orvane-datalog: the data log as CSV, display forms by family and units, and files that are not
// (or no longer) a data log.
#include <string>

#include <gtest/gtest.h>

#include "support/sim.h"
#include "telemetry/datalog.h"

namespace {
using namespace orvane_test;

// Builds a block header: identifier, mark, a byte left zero, then a bitmap with one bit per
// source, lowest bit first. Source 92 sets bit 4 of byte 14, since 92 / 8 = 11 and 92 % 8 = 4.
std::string header(std::initializer_list<unsigned> sources) {
    std::string h(DATALOG_HEADER_SIZE, '\0');
    h[0] = DATALOG_HEADER_ID;
    h[1] = static_cast<char>(DATALOG_HEADER_MARK);
    for (unsigned s : sources) h[3 + s / 8] = static_cast<char>(h[3 + s / 8] | 1 << (s % 8));
    return h;
}

// The value's low bytes, least significant first; a negative one keeps its two's complement form,
// so le(-5, 2) gives fb ff.
std::string le(int64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; i++) s += static_cast<char>(v >> (8 * i));
    return s;
}

class DatalogReader : public ::testing::Test {
protected:
    // Each call overwrites the same file on the card, so a test can read several logs in turn.
    RunResult read(const std::string &log, std::vector<std::string> options = {}) {
        card.write("datalog.bin", log);
        options.push_back(card.file("datalog.bin"));
        return RunDatalogReader(options);
    }
    Card card;
};

// Coordinates count thousandths of an arc second, 3600000 to the degree; a negative longitude lies
// west.
constexpr int32_t LATITUDE = 52 * 3600000 + 31 * 60000 + 12345;
constexpr int32_t LONGITUDE = -(13 * 3600000 + 24 * 60000 + 18000);
// Packed from the top bits down: year since 2000, month, day, hour, minute, second.
constexpr uint32_t GPS_TIME = 24u << 26 | 5u << 22 | 17u << 17 | 13u << 12 | 45u << 6 | 30u;

TEST_F(DatalogReader, EveryBlockWithItsNamesAndValuesInTheirForms) {
    // The second block follows the first directly. Each sample is a 0xff marker and then its
    // sources' bytes in ascending order of source; the zeros at the end close the log.
    const std::string log = header({0, 92, 126, 127, 128, 129}) + "\xff" + le(-5, 2) + le(127, 1) + le(LATITUDE, 4) +
                            le(LONGITUDE, 4) + le(10000, 4) + le(10000, 4) + le(GPS_TIME, 4) +
                            header({5, 12, 99}) + "\xff" + le(1234, 2) + le(-10, 2) + le(-100, 1) + "\xff" +
                            le(5, 2) + le(0, 2) + le(0, 1) + std::string(30, '\0');
    const RunResult metric = read(log, {"--telemetry", "frsky"});
    ASSERT_EQ(metric.exit_code, 0) << metric.err;
    // The seconds mark is a quote character, so CSV doubles it and quotes the whole field. A speed
    // of 10000 is 10 m/s, hence 36 km/h.
    EXPECT_EQ(metric.out,
              "Timer1,Ch1,Latitude,Longitude,GPS Alt.,GPS Speed,GPS Time\n"
              "-5,127,\"N  52\xc2\xb0 31' 12.345\"\"\",\"W  13\xc2\xb0 24' 18.000\"\"\", 10.000m,36.000km/h,"
              "13:45:30 2024-05-17\n"
              "\n"
              "TelemV1,TelemT2,Ch8\n"
              "12.3V,-10C,-100\n"
              "0.05V,0C,0\n");

    const RunResult imperial = read(log, {"--telemetry", "frsky", "--imperial"});
    EXPECT_NE(imperial.out.find(" 32.800ft,22.370mph,"), std::string::npos) << imperial.out;
    EXPECT_NE(imperial.out.find("12.3V,14F,-100\n"), std::string::npos) << imperial.out;

    // In another family the same numbers are other values: DSM's fourth value has no unit.
    const RunResult dsm = read(header({7}) + "\xff" + le(0xfffe, 2), {"--telemetry", "dsm"});
    EXPECT_EQ(dsm.out, "FadesR\n65534\n");
    // With no family option the log is read as DEVO. Source 13 is the tenth telemetry value, the
    // first without a name.
    const RunResult devo = read(header({13, 14}) + "\xff" + le(77, 2) + le(5, 2));
    EXPECT_EQ(devo.out, "Telemetry10,Telemetry11\n77,5\n") << "DEVO names nine values only";
}

TEST_F(DatalogReader, AnEmptyLogPrintsNothing) {
    // A zero byte where a record would start ends the log, whatever follows it. The last text
    // needs its explicit length because it begins with a NUL.
    for (const std::string &log : {std::string(), std::string(100, '\0'), std::string("\0garbage", 8)}) {
        const RunResult r = read(log);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const RunResult r = read(header({}) + "\xff\xff" + std::string(4, '\0'));
    EXPECT_EQ(r.out, "\n\n\n") << "a block of no sources: its names and two samples, all empty";
}

TEST_F(DatalogReader, FilesThatAreNoDataLogAreRefused) {
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"text", "name=Model1\n[radio]\nprotocol=DEVO\n"},
        {"a sample before any header", "\xff\x01\x02" + std::string(40, '\0')},
        {"a header of another kind", std::string("\x03\x7f") + std::string(30, '\0')},
        {"a header cut short", std::string("\x03\x7e\x00\x01", 4)},
    };
    for (const auto &c : cases) {
        const RunResult r = read(c.bytes);
        EXPECT_EQ(r.exit_code, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, card.file("datalog.bin") + ": not a data log\n") << c.name;
    }
    const RunResult missing = RunDatalogReader({card.file("none.bin")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, card.file("none.bin") + ": cannot read: No such file or directory\n");
    // No file, an unknown family, two files and an unknown option: wrong usage exits with 2, a
    // file that can't be read with 1.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{}, {"--telemetry", "x", "f"}, {"a", "b"}, {"--colour", "f"}}) {
        const RunResult usage = RunDatalogReader(args);
        EXPECT_EQ(usage.exit_code, 2);
        EXPECT_EQ(usage.err.rfind("usage: orvane-datalog", 0), 0u) << usage.err;
    }
}

TEST_F(DatalogReader, DamageStopsTheReadingAfterWhatCameBefore) {
    // The header takes 20 bytes and the samples 2 each, so the tail starts at byte 24. In the
    // second case its header ends at byte 43, and the sample at 44 has 2 of its 3 bytes.
    const std::string good = header({92}) + "\xff\x01" + "\xff\x02";
    const struct {
        const char *name;
        std::string tail;
        const char *error;
    } cases[] = {
        {"random bytes after the data", "\x07\x13\x99\x01", "damaged block header at byte 24; the rest is not read"},
        {"a last sample cut short", header({92, 93}) + "\xff\x01", "sample cut short at byte 44"},
    };
    for (const auto &c : cases) {
        const RunResult r = read(good + c.tail);
        EXPECT_EQ(r.exit_code, 1) << c.name;
        // A tail starting with 0x03 is a complete header, so its blank line and names are printed
        // before the cut sample is found.
        EXPECT_EQ(r.out, "Ch1\n1\n2\n" + std::string(c.tail[0] == '\x03' ? "\nCh1,Ch2\n" : "")) << c.name;
        EXPECT_EQ(r.err, card.file("datalog.bin") + ": " + c.error + "\n") << c.name;
    }
}

}  // namespace
