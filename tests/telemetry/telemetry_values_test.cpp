// Telemetry values: how each family's ids read from the record, their texts in both unit systems,
// their names and ranges, and the family bits.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "config/language.h"
#include "config/tx.h"
#include "support/sim.h"
#include "telemetry/telemetry.h"

namespace {

using orvane_test::CardTest;

// The family lives in the telemetry record rather than being a parameter of the formatting calls,
// so both helpers select it first; a call without that step works with whichever family was set
// last. The helpers differ in where the value comes from: text hands it straight to the formatter,
// while stored_text puts it in the record, so that it also passes through the conversion of raw
// readings.
class TelemetryValues : public CardTest {
protected:
    // The text is built in a local buffer; returning std::string copies the characters before that
    // buffer goes out of scope, so callers may keep the result.
    std::string text(int type, int id, int32_t value) {
        TELEMETRY_SetType(type);
        char buf[TELEM_STR_SIZE];
        return TELEMETRY_GetValueStrByValue(buf, id, value);
    }
    // The id indexes Telemetry.value without a check here, so it has to be an id that has a slot
    // there. GPS readings sit in Telemetry.gps instead and are set through its fields.
    std::string stored_text(int type, int id, int32_t stored) {
        TELEMETRY_SetType(type);
        Telemetry.value[id] = stored;
        char buf[TELEM_STR_SIZE];
        return TELEMETRY_GetValueStr(buf, id);
    }
};

TEST_F(TelemetryValues, TextsOfEachFormat) {
    struct Case {
        const char *name;
        int type;
        int id;
        int32_t value;
        const char *text;
    };
    // Scaled values keep about three significant digits by cutting, not rounding: FrSky volts come
    // in hundredths, so 1234 is 12.34 and shows 12.3, while 12345 shows 123. Latitude and
    // longitude are thousandths of an arc second: 173222280 holds 48 * 3600000, then 7 * 60000,
    // then 2280, which gives 48 degrees, 7 minutes, 2.280 seconds, and the sign picks the letter.
    // GPS speed is in mm/s, so 10000 is 10 m/s or 36 km/h. Engine status 26 sits six places lower
    // in the text table, at 20.
    const Case cases[] = {
        {"FrSky voltage, four digits keep three", TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLT1, 1234, "12.3V"},
        {"FrSky voltage, three digits", TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLT1, 123, "1.23V"},
        {"FrSky voltage, five digits lose the decimals", TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLT1, 12345, "123V"},
        {"FrSky voltage, zero", TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLT1, 0, "0V"},
        {"FrSky voltage, zero padded", TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLT1, 5, "0.05V"},
        {"DEVO voltage, one decimal", TELEM_TYPE_DEVO, TELEM_DEVO_VOLT1, 5, "0.5V"},
        {"DEVO voltage, 12.6 V", TELEM_TYPE_DEVO, TELEM_DEVO_VOLT2, 126, "12.6V"},
        {"negative value", TELEM_TYPE_FRSKY, TELEM_FRSKY_LRSSI, -50, "-50d"},
        {"no unit", TELEM_TYPE_FRSKY, TELEM_FRSKY_LQI, 99, "99"},
        {"percent", TELEM_TYPE_FRSKY, TELEM_FRSKY_FUEL, 50, "50%"},
        {"FrSky altitude in metres", TELEM_TYPE_FRSKY, TELEM_FRSKY_ALTITUDE, 1234, "12.3m"},
        {"DEVO temperature is raw - 20", TELEM_TYPE_DEVO, TELEM_DEVO_TEMP1, 45, "25C"},
        {"DEVO temperature raw 0 stays 0", TELEM_TYPE_DEVO, TELEM_DEVO_TEMP1, 0, "0C"},
        {"DEVO RPM", TELEM_TYPE_DEVO, TELEM_DEVO_RPM1, 1200, "1200"},
        {"DSM current scaled", TELEM_TYPE_DSM, TELEM_DSM_AMPS1, 100, "19.6A"},
        {"DSM current negative", TELEM_TYPE_DSM, TELEM_DSM_AMPS1, -100, "-19.6A"},
        {"DSM on", TELEM_TYPE_DSM, 16, 1, "On"},
        {"DSM off", TELEM_TYPE_DSM, 19, 0, "Off"},
        {"engine status below 16", TELEM_TYPE_DSM, TELEM_DSM_JETCAT_STATUS, 3, "ACCELERATE"},
        {"engine status above 15 skips six", TELEM_TYPE_DSM, TELEM_DSM_JETCAT_STATUS, 26, "MAX STATE"},
        {"engine status past the table", TELEM_TYPE_DSM, TELEM_DSM_JETCAT_STATUS, 27, ""},
        {"engine status negative", TELEM_TYPE_DSM, TELEM_DSM_JETCAT_STATUS, -1, ""},
        {"engine off condition", TELEM_TYPE_DSM, TELEM_DSM_JETCAT_OFFCOND, 29, "MAX OFF CONDITION"},
        {"DEVO id past the family", TELEM_TYPE_DEVO, 10, 5, ""},
        {"FrSky id past the family", TELEM_TYPE_FRSKY, 24, 5, ""},
        {"extreme value", TELEM_TYPE_FRSKY, TELEM_FRSKY_DISCHARGE, INT32_MIN, "-2147483648D"},
        {"latitude north", TELEM_TYPE_DEVO, TELEM_GPS_LAT, 173222280, "N  48\xc2\xb0 07' 02.280\""},
        {"latitude south", TELEM_TYPE_DSM, TELEM_GPS_LAT, -173222280, "S  48\xc2\xb0 07' 02.280\""},
        {"longitude west", TELEM_TYPE_FRSKY, TELEM_GPS_LONG, -(11 * 3600000 + 30 * 60000 + 5 * 1000 + 7), "W  11\xc2\xb0 30' 05.007\""},
        {"GPS altitude", TELEM_TYPE_DEVO, TELEM_GPS_ALT, 10000, " 10.000m"},
        {"GPS altitude below zero", TELEM_TYPE_DEVO, TELEM_GPS_ALT, -2500, "-2.500m"},
        {"GPS speed", TELEM_TYPE_DEVO, TELEM_GPS_SPEED, 10000, "36.000km/h"},
        {"heading, four digits", TELEM_TYPE_DEVO, TELEM_GPS_HEADING, 1234, "123"},
        {"heading, three digits", TELEM_TYPE_DEVO, TELEM_GPS_HEADING, 123, "12.3"},
        {"satellites", TELEM_TYPE_DEVO, TELEM_GPS_SATCOUNT, 7, "7"},
    };
    // EXPECT_EQ goes on after a mismatch, so one run reports every wrong row, and the row's name
    // tells which one it was.
    for (const Case &c : cases) EXPECT_EQ(text(c.type, c.id, c.value), c.text) << c.name;
}

// The unit setting is a set of bits, so temperature and length switch independently and are
// combined here with an OR. Units that have no second system, such as volts, must come out
// unchanged.
TEST_F(TelemetryValues, FahrenheitAndFeet) {
    Transmitter.telem_units = TELEMUNIT_FAREN | TELEMUNIT_FEET;
    struct Case {
        const char *name;
        int type;
        int id;
        int32_t value;
        const char *text;
    };
    // Fahrenheit is C * 9 / 5 + 32, applied after a family's own offset: DEVO raw 120 is first 120
    // - 20 = 100 C, then 212 F. A reading of 0 means no data and stays 0 rather than becoming 32.
    // For lengths, 1000 hundredths of a metre are 10 m, or 32.8 feet; 10 m/s is 22.37 mph.
    const Case cases[] = {
        {"Celsius input", TELEM_TYPE_FRSKY, TELEM_FRSKY_TEMP1, 25, "77F"},
        {"no reading is not converted", TELEM_TYPE_FRSKY, TELEM_FRSKY_TEMP1, 0, "0F"},
        {"below zero", TELEM_TYPE_FRSKY, TELEM_FRSKY_TEMP1, -30, "-22F"},
        {"DEVO raw 120 is 100 C", TELEM_TYPE_DEVO, TELEM_DEVO_TEMP1, 120, "212F"},
        {"tenths of a degree: 25.0 C", TELEM_TYPE_DSM, 54, 250, "77.0F"},
        {"FrSky altitude 10.00 m", TELEM_TYPE_FRSKY, TELEM_FRSKY_ALTITUDE, 1000, "32.8'"},
        {"GPS altitude 10 m", TELEM_TYPE_DEVO, TELEM_GPS_ALT, 10000, " 32.800ft"},
        {"GPS speed", TELEM_TYPE_DEVO, TELEM_GPS_SPEED, 10000, "22.370mph"},
        {"voltage unchanged", TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLT1, 1234, "12.3V"},
    };
    for (const Case &c : cases) EXPECT_EQ(text(c.type, c.id, c.value), c.text) << c.name;
}

TEST_F(TelemetryValues, TimeComesFromTheRecord) {
    // The packed time holds, from the top, the year since 2000, month, day, hour, minute and
    // second. The second and minute take six bits each, the hour and day five, the month four, so
    // a shift that is off by one spills into the neighbouring field.
    Telemetry.gps.time = (24u << 26) | (5u << 22) | (17u << 17) | (9u << 12) | (4u << 6) | 56u;
    // The value passed is 0, yet a full date appears: for this id the formatter takes the packed
    // word from the record and ignores its argument. The hour is padded with a space, not a zero.
    EXPECT_EQ(text(TELEM_TYPE_DEVO, TELEM_GPS_TIME, 0), " 9:04:56 2024-05-17");
}

TEST_F(TelemetryValues, ReadingFromTheRecord) {
    // GPS readings are set once, outside the loop, because the rows below write only
    // Telemetry.value and changing the family does not touch them.
    Telemetry.gps.latitude = 1000;
    Telemetry.gps.heading = 3599;
    Telemetry.gps.satcount = 12;
    struct Case {
        const char *name;
        int type;
        int id;
        int32_t stored;
        int32_t value;
    };
    // Signed readings are taken from the low 16 bits: 0x1FFFE leaves 0xFFFE, which is -2, and
    // 0xFF9C is 65436 - 65536 = -100. The same 0xFF9C stays positive for DSM RPM, so the sign
    // extension depends on the id. The FrSky markers for a missing reading are also matched on the
    // low 16 bits, which is why 0x17FFF reads as 0 although the whole number is larger, while
    // 0x7FFE, one below the marker, is kept.
    const Case cases[] = {
        {"DEVO temperature 255: no sensor", TELEM_TYPE_DEVO, TELEM_DEVO_TEMP1, 255, 0},
        {"DEVO temperature 16-bit signed", TELEM_TYPE_DEVO, TELEM_DEVO_TEMP2, 0x1FFFE, -2},
        {"DEVO voltage as stored", TELEM_TYPE_DEVO, TELEM_DEVO_VOLT1, 255, 255},
        {"DSM temperature 16-bit signed", TELEM_TYPE_DSM, TELEM_DSM_FLOG_TEMP1, 0xFF9C, -100},
        {"DSM altitude 16-bit signed", TELEM_TYPE_DSM, 21, 0x18000, -32768},
        {"DSM RPM as stored", TELEM_TYPE_DSM, TELEM_DSM_FLOG_RPM1, 0xFF9C, 0xFF9C},
        {"marker 0x7FFF", TELEM_TYPE_FRSKY, TELEM_FRSKY_RPM, 0x7FFF, 0},
        {"marker 0xFFFF", TELEM_TYPE_FRSKY, TELEM_FRSKY_RPM, 0xFFFF, 0},
        {"marker -1", TELEM_TYPE_FRSKY, TELEM_FRSKY_LRSSI, -1, 0},
        {"marker in a large value", TELEM_TYPE_FRSKY, TELEM_FRSKY_DISCHARGE, 0x17FFF, 0},
        {"next to the marker", TELEM_TYPE_FRSKY, TELEM_FRSKY_RPM, 0x7FFE, 0x7FFE},
        {"FrSky id beyond the family reads as stored", TELEM_TYPE_FRSKY, 40, 77, 77},
    };
    for (const Case &c : cases) {
        TELEMETRY_SetType(c.type);
        Telemetry.value[c.id] = c.stored;
        EXPECT_EQ(TELEMETRY_GetValue(c.id), c.value) << c.name;
    }
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_LAT), 1000);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_HEADING), 3599);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_SATCOUNT), 12);
    // Id 0 and ids outside the known range must give 0 instead of reading beside the record, so
    // callers can pass an id they have not checked.
    for (int id : {0, -1, 66, 255}) EXPECT_EQ(TELEMETRY_GetValue(id), 0) << id;

    // The shown text goes through the same reading: a missing sensor shows 0.
    EXPECT_EQ(stored_text(TELEM_TYPE_DEVO, TELEM_DEVO_TEMP3, 255), "0C");
    // The raw 0xFF9C first becomes -100 and is then scaled to amps; formatting the stored number
    // directly would show a large positive current.
    EXPECT_EQ(stored_text(TELEM_TYPE_DSM, TELEM_DSM_AMPS1, 0xFF9C), "-19.6A");
}

TEST_F(TelemetryValues, NamesAndShortNames) {
    struct Case {
        int type;
        int id;
        const char *name;
        const char *short_name;
    };
    // The full name and the short name can differ, as in "Volt2" and "Bat". GPS ids have a short
    // name in the three families, but their full name is empty for DEVO and DSM, while FrSky
    // builds one from a prefix and the number, as it does for the unassigned id 24.
    const Case cases[] = {
        {TELEM_TYPE_DEVO, 0, "None", "None"},
        {TELEM_TYPE_DEVO, TELEM_DEVO_VOLT1, "TelemV1", "Volt1"},
        {TELEM_TYPE_DEVO, TELEM_DEVO_TEMP4, "TelemT4", "Temp4"},
        {TELEM_TYPE_DEVO, TELEM_DEVO_RPM2, "TelemRPM2", "RPM2"},
        {TELEM_TYPE_DEVO, 10, "", ""},
        {TELEM_TYPE_DEVO, TELEM_GPS_LAT, "", "Latitude"},
        {TELEM_TYPE_DEVO, TELEM_GPS_SATCOUNT, "", "SatCount"},
        {TELEM_TYPE_FRSKY, TELEM_FRSKY_RSSI, "TelemRSSI", "RSSI"},
        {TELEM_TYPE_FRSKY, TELEM_FRSKY_LQI, "LQI", "LQI"},
        {TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLTA, "TelemVAmp", "VoltA"},
        {TELEM_TYPE_FRSKY, TELEM_FRSKY_CELL1, "C1", "C1"},
        {TELEM_TYPE_FRSKY, TELEM_FRSKY_CELL6, "C6", "C6"},
        {TELEM_TYPE_FRSKY, TELEM_FRSKY_DISCHARGE, "DIS", "DIS"},
        {TELEM_TYPE_FRSKY, 24, "FrST24", "FrST24"},
        {TELEM_TYPE_FRSKY, TELEM_GPS_TIME, "FrST63", "Time"},
        {TELEM_TYPE_DSM, TELEM_DSM_FLOG_FADESA, "FadesA", "FadesA"},
        {TELEM_TYPE_DSM, TELEM_DSM_FLOG_FADESR, "FadesR", "FadesR"},
        {TELEM_TYPE_DSM, TELEM_DSM_FLOG_VOLT1, "Volt1", "RxV"},
        {TELEM_TYPE_DSM, TELEM_DSM_FLOG_VOLT2, "Volt2", "Bat"},
        {TELEM_TYPE_DSM, 23, "g -> X", "g -> X"},
        {TELEM_TYPE_DSM, 49, "Var.CR6", "Var.CR6"},
        {TELEM_TYPE_DSM, TELEM_DSM_LAST, "ESC.PWR", "ESC.PWR"},
        {TELEM_TYPE_DSM, TELEM_GPS_SPEED, "", "Speed"},
    };
    for (const Case &c : cases) {
        TELEMETRY_SetType(c.type);
        char buf[TELEM_STR_SIZE];
        // Both calls write to the same buffer, so the full name has to be compared before the
        // short one replaces it.
        EXPECT_STREQ(TELEMETRY_Name(buf, c.id), c.name) << c.type << "/" << c.id;
        EXPECT_STREQ(TELEMETRY_ShortName(buf, c.id), c.short_name) << c.type << "/" << c.id;
    }
}

TEST_F(TelemetryValues, TranslatedWordsInNames) {
    // In the language file a line with a colon gives the English word and the line after it the
    // translation. "Amp" and "Amps" get different translations on purpose: the checks below can
    // then tell which of the two words a name was built from.
    card.write("language/langde.txt",
               "Deutsch\n:Fades\nSchwund\n:Amp\nStrom\n:Amps\n\xc3\x84mps\n:On\nAn\n:Volt\nSpannung\n");
    CONFIG_ReadLang(1);
    char buf[TELEM_STR_SIZE];
    TELEMETRY_SetType(TELEM_TYPE_DSM);
    // The translated word is joined with the untranslated suffix, here the letter B, so a
    // translation has to make sense with a letter or digit right behind it.
    EXPECT_STREQ(TELEMETRY_Name(buf, TELEM_DSM_FLOG_FADESB), "SchwundB");
    EXPECT_STREQ(TELEMETRY_Name(buf, TELEM_DSM_FLOG_VOLT2), "Spannung2");
    EXPECT_STREQ(TELEMETRY_ShortName(buf, TELEM_DSM_FLOG_VOLT2), "Bat");
    EXPECT_STREQ(TELEMETRY_Name(buf, 12), "Pbox.V1");  // not a translated name
    EXPECT_STREQ(TELEMETRY_GetValueStrByValue(buf, 17, 1), "An");
    TELEMETRY_SetType(TELEM_TYPE_FRSKY);
    EXPECT_STREQ(TELEMETRY_Name(buf, TELEM_FRSKY_VOLTA), "TelemVStrom");
    EXPECT_STREQ(TELEMETRY_ShortName(buf, TELEM_FRSKY_VOLTA), "Volt\xc3\x84");  // a whole first character
    EXPECT_STREQ(TELEMETRY_ShortName(buf, TELEM_FRSKY_VOLT1), "Volt1");         // DEVO and FrSky words stay
}

// Turns each id into its short name and back. This also proves that short names are unique within
// a family: if two ids shared one, the lookup could return just one of them and the other would
// fail.
TEST_F(TelemetryValues, ShortNamesFindTheirIdsInEachFamily) {
    for (int type = 0; type < TELEM_TYPE_LAST; type++) {
        for (int id = 0; id <= TELEM_LAST_ID; id++) {
            char buf[TELEM_STR_SIZE];
            // The family is passed as an argument here, so the loop does not depend on the one
            // selected in the record.
            const char *name = TELEMETRY_ShortNameOf(buf, type, id);
            if (!name[0]) continue;  // DEVO ids past the family have no name
            EXPECT_EQ(TELEMETRY_IdByShortName(name, type), id) << type << "/" << name;
        }
    }
    EXPECT_EQ(TELEMETRY_IdByShortName("volt1", TELEM_TYPE_DEVO), TELEM_DEVO_VOLT1);  // any case
    EXPECT_EQ(TELEMETRY_IdByShortName("RxV", TELEM_TYPE_DSM), TELEM_DSM_FLOG_VOLT1);
    EXPECT_EQ(TELEMETRY_IdByShortName("RxV", TELEM_TYPE_FRSKY), -1);  // another family's name
    EXPECT_EQ(TELEMETRY_IdByShortName("MinCell", TELEM_TYPE_DEVO), -1);
    // Ids without a name yield an empty string, so an empty search text must not match them. The
    // answer for "not found" is -1, since 0 is a valid result, the id of "None".
    EXPECT_EQ(TELEMETRY_IdByShortName("", TELEM_TYPE_DEVO), -1);
    // FrSky has an altitude of its own besides the GPS one; the plain name "Altitude" belongs to
    // the GPS value.
    EXPECT_EQ(TELEMETRY_IdByShortName("Altitude", TELEM_TYPE_FRSKY), TELEM_GPS_ALT);
}

TEST_F(TelemetryValues, RangesForTheAlarmEditor) {
    struct Case {
        int type;
        int id;
        int32_t min, max;
    };
    // Limits are in the units of the converted reading, before decimals are placed: FrSky altitude
    // is in hundredths of a metre, so -50000 to 900000 means -500 m to 9000 m. Ids without a
    // usable range, among them GPS, status texts, 0 and negative ids, give 0 for both ends.
    const Case cases[] = {
        {TELEM_TYPE_DEVO, TELEM_DEVO_VOLT1, 2, 999},      {TELEM_TYPE_DEVO, TELEM_DEVO_TEMP1, -20, 220},
        {TELEM_TYPE_DEVO, TELEM_DEVO_RPM2, 120, 30600},   {TELEM_TYPE_DEVO, 10, 0, 0},
        {TELEM_TYPE_DEVO, TELEM_GPS_ALT, 0, 0},           {TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLT2, 0, 8538},
        {TELEM_TYPE_FRSKY, TELEM_FRSKY_LRSSI, -200, -10}, {TELEM_TYPE_FRSKY, TELEM_FRSKY_ALTITUDE, -50000, 900000},
        {TELEM_TYPE_DSM, TELEM_DSM_AMPS1, -762, 762},     {TELEM_TYPE_DSM, 44, 0, 25},
        {TELEM_TYPE_DSM, 45, 0, 50},                      {TELEM_TYPE_DSM, 49, 0, 250},
        {TELEM_TYPE_DSM, 51, 0, 254},                     {TELEM_TYPE_DSM, TELEM_DSM_JETCAT_STATUS, 0, 0},
        {TELEM_TYPE_DSM, 0, 0, 0},                        {TELEM_TYPE_DSM, -3, 0, 0},
    };
    for (const Case &c : cases) {
        TELEMETRY_SetType(c.type);
        EXPECT_EQ(TELEMETRY_GetMinValue(c.id), c.min) << c.type << "/" << c.id;
        EXPECT_EQ(TELEMETRY_GetMaxValue(c.id), c.max) << c.type << "/" << c.id;
    }
}

TEST_F(TelemetryValues, FamilyBitsKeepTheOtherFlags) {
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_DEVO);  // a cleared record
    // The low two bits hold the family and are clear here, while the other bits form a mixed
    // pattern. Setting DSM, then FrSky, then DEVO changes the last digit to 5, 6 and 4; any other
    // change means a neighbouring flag was overwritten.
    Telemetry.flags = 0xA5A4;
    TELEMETRY_SetType(TELEM_TYPE_DSM);
    EXPECT_EQ(Telemetry.flags, 0xA5A5);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_DSM);
    EXPECT_EQ(TELEMETRY_GetNumTelemSrc(), 58);
    TELEMETRY_SetType(TELEM_TYPE_FRSKY);
    EXPECT_EQ(Telemetry.flags, 0xA5A6);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_FRSKY);
    EXPECT_EQ(TELEMETRY_GetNumTelemSrc(), 23);
    TELEMETRY_SetType(TELEM_TYPE_DEVO);
    EXPECT_EQ(Telemetry.flags, 0xA5A4);
    // DEVO has ids 1 to 9; the GPS ids are valid for it too but are not part of this count.
    EXPECT_EQ(TELEMETRY_GetNumTelemSrc(), 9);
}

TEST_F(TelemetryValues, UpdatedBitsById) {
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEMETRY_ANY_ID));
    // The bits are spread over 32-bit words, so the ids include both sides of each word border: 31
    // and 32, 63 and 64. Clearing all three words first makes sure that a bit seen afterwards was
    // set by this id, and the check of id - 1 catches a shift by one.
    for (int id : {1, 31, 32, 58, 63, 64, 65}) {
        Telemetry.updated[0] = Telemetry.updated[1] = Telemetry.updated[2] = 0;
        TELEMETRY_SetUpdated(id);
        EXPECT_TRUE(TELEMETRY_IsUpdated(id)) << id;
        EXPECT_FALSE(TELEMETRY_IsUpdated(id - 1)) << id;
        EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMETRY_ANY_ID)) << id;
    }
    // The last id of the loop was 65, which is word 2 (65 / 32), bit 1 (65 % 32).
    EXPECT_EQ(Telemetry.updated[2], 1u << 1);
    // Id 96 would be the first bit of a fourth word, past the end of the array. Neither it nor -1
    // may alter the bits left by the loop.
    TELEMETRY_SetUpdated(96);  // outside the bits: ignored
    TELEMETRY_SetUpdated(-1);
    EXPECT_EQ(Telemetry.updated[2], 1u << 1);
    EXPECT_FALSE(TELEMETRY_IsUpdated(200));
}

}  // namespace
