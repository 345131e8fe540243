/*
 * Holds the option tables as flat arrays of strings, together with the code that reads them. The
 * tables carry no lengths or type marks: PROTOCOL_OptionGroup walks from null to null to the
 * wanted group, and classify decides from the value strings alone whether it is a number range or
 * a list. PROTOCOL_OptionValue then works on a group already filled in. A group's place is its
 * option number and a list value's place is the number stored, so reordering either changes what
 * stored options mean.
 */
#include "protocol/protocol_options.h"

#include <ctype.h>

#include "config/language.h"
#include "protocol/protocol.h"

namespace {
// A string that is a whole decimal integer gives its value; any other string counts as 0.
int32_t whole_number(const char *s) {
    // The sign is only skipped here and applied at the end, so "-300" is read as 300 and then
    // negated; a lone sign gives 0.
    const char *p = s;
    if (*p == '-' || *p == '+') p++;
    // isdigit is undefined for negative values, which a plain char can hold, hence the cast.
    if (!isdigit(static_cast<unsigned char>(*p))) return 0;
    int64_t v = 0;
    // The limit is tested after each digit, so the 64-bit sum cannot overflow. It applies before
    // the sign, so "-2147483648" gives 0 too.
    for (; isdigit(static_cast<unsigned char>(*p)); p++)
        if ((v = v * 10 + (*p - '0')) > INT32_MAX) return 0;
    // Trailing text voids the number: "5+1" gives 0, not 5, which keeps such choices a list.
    if (*p) return 0;
    return static_cast<int32_t>(s[0] == '-' ? -v : v);
}

// Fills in the numeric reading of a group: numeric when its first two values are not both 0 and it
// has exactly these two values, or a third, non-zero step word.
void classify(OptionGroup *g) {
    // These defaults stay in place for a list group, since each early return below leaves them
    // untouched.
    g->numeric = 0;
    g->min = g->max = 0;
    g->step = g->fast_step = 1;
    if (g->count != 2 && g->count != 3) return;
    const int32_t min = whole_number(g->values[0]);
    const int32_t max = whole_number(g->values[1]);
    const uint32_t word = g->count == 3 ? static_cast<uint32_t>(whole_number(g->values[2])) : 1;
    // Text reads as 0, so a list such as "V1", "V2", "FDV3" leaves here. One zero limit is
    // allowed: "0", "2000" is a range. A list whose first two choices are plain numbers would be
    // taken for a range.
    if ((min == 0 && max == 0) || word == 0) return;
    g->numeric = 1;
    g->min = min;
    g->max = max;
    // 655361 is 10 x 65536 + 1: step 1, fast step 10. A zero low half becomes step 1, so the step
    // is never 0.
    g->step = static_cast<uint16_t>(word & 0xFFFF) ? static_cast<uint16_t>(word & 0xFFFF) : 1;
    // Without a high half both speeds are the same: "5" gives step 5 and fast step 5.
    g->fast_step = static_cast<uint16_t>(word >> 16) ? static_cast<uint16_t>(word >> 16) : g->step;
}
}  // namespace

int PROTOCOL_OptionGroup(OptionTable table, unsigned n, OptionGroup *group) {
    if (!table || n >= NUM_OPTION_GROUPS) return 0;
    const char *const *p = table;
    for (unsigned i = 0;; i++) {
        // A null where a name should stand is the empty group ending the table. A table without it
        // would be read past its end.
        if (!*p) return 0;
        const char *const *values = p + 1;
        // The count has 8 bits, so a group may hold at most 255 values.
        uint8_t count = 0;
        while (values[count]) count++;
        if (i == n) {
            group->name = *p;
            group->values = values;
            group->count = count;
            classify(group);
            return 1;
        }
        // Skips the values and their closing null. In devo_opts the name is at 0 and three values
        // follow from 1, so the next group starts at 1 + 3 + 1 = 5, where the null ends the table.
        p = values + count + 1;
    }
}

unsigned PROTOCOL_OptionCount(OptionTable table) {
    OptionGroup g;
    unsigned n = 0;
    while (PROTOCOL_OptionGroup(table, n, &g)) n++;
    return n;
}

const char *PROTOCOL_OptionValue(const OptionGroup *group, int index) {
    // For a numeric group this would return the limit or step strings, so check numeric first.
    return index >= 0 && index < group->count ? group->values[index] : nullptr;
}

// Numeric groups give minimum, maximum and an optional step word (small step in the low 16 bits,
// fast step in the high 16 bits). Names and the values of other groups are translated where shown.
#define END nullptr
// This macro and those below include the group's closing null; an END written after one ends the
// table.
#define FREQ_TUNE _tr_noop("Freq Tune"), "-300", "300", "655361", END
#define FREQ_FINE _tr_noop("Freq-Fine"), "-127", "127", END
#define FREQ_COARSE _tr_noop("Freq-Coarse"), "-127", "127", END
#define NO_YES _tr_noop("No"), _tr_noop("Yes"), END
#define OFF_ON _tr_noop("Off"), _tr_noop("On"), END
// The step word "1" gives the same steps as leaving it out.
#define RX_ID(name) name, "-32768", "32767", "1", END

const char *const devo_opts[] = {_tr_noop("Telemetry"), _tr_noop("On"), _tr_noop("X350"), _tr_noop("Off"), END, END};
const char *const wk2601_opts[] = {
    _tr_noop("Chan mode"), "5+1", _tr_noop("Heli"), "6+1", END,
    _tr_noop("COL Inv"), _tr_noop("Normal"), _tr_noop("Inverted"), END,
    _tr_noop("COL Limit"), "-100", "100", END,
    END,
};
const char *const dsm_opts[] = {
    _tr_noop("Telemetry"), OFF_ON,
    _tr_noop("OrangeRx"), NO_YES,
    _tr_noop("HighSpeed"), OFF_ON,
    _tr_noop("F.Log filter"), OFF_ON,
    END,
};
// Written out because its range and fast step are wider than those of FREQ_FINE.
const char *const wfly_opts[] = {_tr_noop("Freq-Fine"), "-300", "300", "655361", END, END};
const char *const flysky_opts[] = {
    _tr_noop("WLToys ext."), _tr_noop("Off"), _tr_noop("V9x9"), _tr_noop("V6x6"), _tr_noop("V912"), _tr_noop("CX20"),
        END,
    FREQ_TUNE,
    END,
};
const char *const afhds2a_opts[] = {
    _tr_noop("Outputs"), _tr_noop("PWM/IBUS"), _tr_noop("PPM/IBUS"), _tr_noop("PWM/SBUS"), _tr_noop("PPM/SBUS"), END,
    _tr_noop("Servo Hz"), "50", "400", "5", END,
    _tr_noop("LQI output"), _tr_noop("None"), _tr_noop("Ch5"), _tr_noop("Ch6"), _tr_noop("Ch7"), _tr_noop("Ch8"),
        _tr_noop("Ch9"), _tr_noop("Ch10"), _tr_noop("Ch11"), _tr_noop("Ch12"), _tr_noop("Ch13"), _tr_noop("Ch14"), END,
    FREQ_TUNE,
    RX_ID(_tr_noop("RX ID")),
    RX_ID(_tr_noop("RX ID2")),
    END,
};
// Telemetry stores 0 for On here, the reverse of tables that use OFF_ON.
const char *const hubsan4_opts[] = {
    _tr_noop("Format"), _tr_noop("H107"), _tr_noop("H301"), _tr_noop("H501"), END,
    _tr_noop("vTX MHz"), "5645", "5945", "5", END,
    _tr_noop("Telemetry"), _tr_noop("On"), _tr_noop("Off"), END,
    FREQ_TUNE,
    END,
};
const char *const joysway_opts[] = {FREQ_TUNE, END};
const char *const bugs3_opts[] = {FREQ_TUNE, END};
const char *const frsky_opts[] = {
    _tr_noop("Telemetry"), _tr_noop("On"), _tr_noop("Off"), END,
    FREQ_FINE,
    FREQ_COARSE,
    _tr_noop("AD2GAIN"), "1", "255", END,
    _tr_noop("RSSIChan"), _tr_noop("None"), _tr_noop("LastChan"), END,
    END,
};
const char *const frskyv8_opts[] = {FREQ_FINE, FREQ_COARSE, END};
const char *const frskyx_opts[] = {
    _tr_noop("Failsafe"), _tr_noop("Hold"), _tr_noop("NoPulse"), _tr_noop("RX"), END,
    _tr_noop("AD2GAIN"), "0", "2000", "655361", END,
    FREQ_FINE,
    _tr_noop("Format"), _tr_noop("FCC"), _tr_noop("EU"), END,
    _tr_noop("RSSIChan"), _tr_noop("None"), _tr_noop("LastChan"), END,
    END,
};
const char *const SFHSS_opts[] = {FREQ_FINE, FREQ_COARSE, END};
const char *const corona_opts[] = {
    _tr_noop("Format"), _tr_noop("V1"), _tr_noop("V2"), _tr_noop("FDV3"), END, FREQ_FINE, END,
};
const char *const hitec_opts[] = {_tr_noop("Format"), _tr_noop("OPTIMA"), _tr_noop("MINIMA"), END, FREQ_FINE, END};
const char *const e010_opts[] = {_tr_noop("Format"), _tr_noop("E010"), _tr_noop("Phoenix"), END, FREQ_FINE, END};
const char *const v202_opts[] = {
    _tr_noop("Format"), _tr_noop("V202"), _tr_noop("JXD-506"), END,
    _tr_noop("Re-bind"), NO_YES,
    _tr_noop("250kbps"), NO_YES,
    END,
};
const char *const slt_opts[] = {
    _tr_noop("Format"), _tr_noop("V1"), _tr_noop("V2"), _tr_noop("Q100"), _tr_noop("Q200"), _tr_noop("MR100"), END, END,
};
const char *const hisky_opts[] = {_tr_noop("Format"), _tr_noop("Default"), _tr_noop("HK310 3Ch"), END, END};
// USE A.ACK stores 0 for Yes, the reverse of NO_YES.
const char *const yd717_opts[] = {
    _tr_noop("Format"), _tr_noop("YD717"), _tr_noop("Sky Wlkr"), _tr_noop("XinXun"), _tr_noop("Ni Hui"),
        _tr_noop("SymaX4"), END,
    _tr_noop("USE A.ACK"), _tr_noop("Yes"), _tr_noop("No"), END,
    END,
};
const char *const symax_opts[] = {_tr_noop("SymaX5C"), OFF_ON, END};
const char *const cflie_opts[] = {
    _tr_noop("Telemetry"), _tr_noop("Off"), _tr_noop("ACKPKT"), _tr_noop("CRTPLOG"), END,
    _tr_noop("CRTP Mode"), _tr_noop("RPYT"), _tr_noop("CPPM"), END,
    END,
};
const char *const KN_PROTOCOL_OPTIONS[] = {
    _tr_noop("Re-bind"), NO_YES,
    _tr_noop("1Mbps"), NO_YES,
    _tr_noop("Format"), _tr_noop("WLToys"), _tr_noop("Feilun"), END,
    _tr_noop("DynTrim"), OFF_ON,
    END,
};
const char *const ESKY2_PROTOCOL_OPTIONS[] = {_tr_noop("Re-bind"), NO_YES, END};
const char *const cx10_opts[] = {
    _tr_noop("Format"), _tr_noop("Green"), _tr_noop("Blue-A"), _tr_noop("DM007"), _tr_noop("Q282"),
        _tr_noop("JC3015-1"), _tr_noop("JC3015-2"), _tr_noop("MK33041"), _tr_noop("Q242"), END,
    END,
};
const char *const cg023_opts[] = {
    _tr_noop("Format"), _tr_noop("CG023"), _tr_noop("YD-829"), END, _tr_noop("Dyn Trims"), OFF_ON, END,
};
const char *const hontai_opts[] = {
    _tr_noop("Format"), _tr_noop("Hontai"), _tr_noop("JJRCX1"), _tr_noop("FQ777-951"), END, END,
};
const char *const fy326_opts[] = {
    _tr_noop("Format"), _tr_noop("FY326"), _tr_noop("FY319"), END, _tr_noop("Expert"), _tr_noop("On"), _tr_noop("Off"),
    END, END,
};
const char *const bay_opts[] = {
    _tr_noop("Telemetry"), OFF_ON,
    _tr_noop("Format"), _tr_noop("regular"), _tr_noop("X16-AH"), _tr_noop("IRDRONE"), _tr_noop("DHD D4"),
        _tr_noop("H8S 3D"), END,
    _tr_noop("Analog Aux"), OFF_ON,
    END,
};
const char *const h8_3d_opts[] = {
    _tr_noop("Format"), _tr_noop("H8 3D"), _tr_noop("H20H"), _tr_noop("H20 Mini"), _tr_noop("H30 Mini"), END, END,
};
const char *const mjxq_opts[] = {
    _tr_noop("Format"), _tr_noop("WLH08"), _tr_noop("X600"), _tr_noop("X800"), _tr_noop("H26D"), _tr_noop("H26WH"),
    _tr_noop("E010"), _tr_noop("Phoenix"), END, END,
};
const char *const mt99xx_opts[] = {
    _tr_noop("Format"), _tr_noop("MT9916"), _tr_noop("H7"), _tr_noop("YZ i6S"), _tr_noop("LS114"), _tr_noop("FY805"),
    END, END,
};
// A single value is never numeric, so this is a list with index 0 only.
const char *const fq777_opts[] = {_tr_noop("Format"), _tr_noop("124 SSV"), END, END};
const char *const inav_opts[] = {
    _tr_noop("Telemetry"), _tr_noop("On"), _tr_noop("Off"), END,
    RX_ID(_tr_noop("RxTx Addr1")),
    RX_ID(_tr_noop("RxTx Addr2")),
    END,
};
const char *const q303_opts[] = {
    _tr_noop("Format"), _tr_noop("Q303"), _tr_noop("CX35"), _tr_noop("CX10D"), _tr_noop("CX10WD"), END, END,
};
const char *const bugs3mini_opts[] = {
    _tr_noop("Format"), _tr_noop("Bugs3 Mini"), _tr_noop("Bugs 3H"), END, RX_ID(_tr_noop("RX Id")), END,
};
// Fills all eight option groups, so a ninth would not be found. The same index differs by channel:
// 2 is PWM on Chan 1 but SBUS on Chan 5.
const char *const loli_opts[] = {
    _tr_noop("Chan 1"), _tr_noop("Servo"), _tr_noop("SW"), _tr_noop("PWM"), _tr_noop("PPM"), END,
    _tr_noop("Chan 2"), _tr_noop("Servo"), _tr_noop("SW"), _tr_noop("PWM"), END,
    _tr_noop("Chan 3"), _tr_noop("Servo"), _tr_noop("SW"), END,
    _tr_noop("Chan 4"), _tr_noop("Servo"), _tr_noop("SW"), END,
    _tr_noop("Chan 5"), _tr_noop("Servo"), _tr_noop("SW"), _tr_noop("SBUS"), END,
    _tr_noop("Chan 6"), _tr_noop("Servo"), _tr_noop("SW"), END,
    _tr_noop("Chan 7"), _tr_noop("Servo"), _tr_noop("SW"), _tr_noop("PWM"), END,
    _tr_noop("Chan 8"), _tr_noop("Servo"), _tr_noop("SW"), END,
    END,
};
// 3276810 is 50 x 65536 + 10: step 10, fast step 50. 32768100 is 500 x 65536 + 100: step 100, fast
// step 500.
const char *const ppm_opts[] = {
    _tr_noop("Center PW"), "1000", "1800", "3276810", END,
    _tr_noop("Delta PW"), "100", "700", "3276810", END,
    _tr_noop("Notch PW"), "100", "500", "3276810", END,
    _tr_noop("Frame Size"), "10000", "30000", "32768100", END,
    END,
};
