#include "protocol/protocol_options.h"

#include <ctype.h>

#include "protocol/protocol.h"

namespace {
// A string that is a whole decimal integer gives its value; any other string counts as 0.
int32_t whole_number(const char *s) {
    const char *p = s;
    if (*p == '-' || *p == '+') p++;
    if (!isdigit(static_cast<unsigned char>(*p))) return 0;
    int64_t v = 0;
    for (; isdigit(static_cast<unsigned char>(*p)); p++)
        if ((v = v * 10 + (*p - '0')) > INT32_MAX) return 0;
    if (*p) return 0;
    return static_cast<int32_t>(s[0] == '-' ? -v : v);
}

// Fills in the numeric reading of a group: numeric when its first two values are not both 0 and it
// has exactly these two values, or a third, non-zero step word.
void classify(OptionGroup *g) {
    g->numeric = 0;
    g->min = g->max = 0;
    g->step = g->fast_step = 1;
    if (g->count != 2 && g->count != 3) return;
    const int32_t min = whole_number(g->values[0]);
    const int32_t max = whole_number(g->values[1]);
    const uint32_t word = g->count == 3 ? static_cast<uint32_t>(whole_number(g->values[2])) : 1;
    if ((min == 0 && max == 0) || word == 0) return;
    g->numeric = 1;
    g->min = min;
    g->max = max;
    g->step = static_cast<uint16_t>(word & 0xFFFF) ? static_cast<uint16_t>(word & 0xFFFF) : 1;
    g->fast_step = static_cast<uint16_t>(word >> 16) ? static_cast<uint16_t>(word >> 16) : g->step;
}
}  // namespace

int PROTOCOL_OptionGroup(OptionTable table, unsigned n, OptionGroup *group) {
    if (!table || n >= NUM_OPTION_GROUPS) return 0;
    const char *const *p = table;
    for (unsigned i = 0;; i++) {
        if (!*p) return 0;
        const char *const *values = p + 1;
        uint8_t count = 0;
        while (values[count]) count++;
        if (i == n) {
            group->name = *p;
            group->values = values;
            group->count = count;
            classify(group);
            return 1;
        }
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
    return index >= 0 && index < group->count ? group->values[index] : nullptr;
}

// Numeric groups give minimum, maximum and an optional step word (small step in the low 16 bits,
// fast step in the high 16 bits).
#define END nullptr
#define FREQ_TUNE "Freq Tune", "-300", "300", "655361", END
#define FREQ_FINE "Freq-Fine", "-127", "127", END
#define FREQ_COARSE "Freq-Coarse", "-127", "127", END
#define NO_YES "No", "Yes", END
#define OFF_ON "Off", "On", END
#define RX_ID(name) name, "-32768", "32767", "1", END

const char *const devo_opts[] = {"Telemetry", "On", "X350", "Off", END, END};
const char *const wk2601_opts[] = {
    "Chan mode", "5+1", "Heli", "6+1", END,
    "COL Inv", "Normal", "Inverted", END,
    "COL Limit", "-100", "100", END,
    END,
};
const char *const dsm_opts[] = {
    "Telemetry", OFF_ON,
    "OrangeRx", NO_YES,
    "HighSpeed", OFF_ON,
    "F.Log filter", OFF_ON,
    END,
};
const char *const wfly_opts[] = {"Freq-Fine", "-300", "300", "655361", END, END};
const char *const flysky_opts[] = {
    "WLToys ext.", "Off", "V9x9", "V6x6", "V912", "CX20", END,
    FREQ_TUNE,
    END,
};
const char *const afhds2a_opts[] = {
    "Outputs", "PWM/IBUS", "PPM/IBUS", "PWM/SBUS", "PPM/SBUS", END,
    "Servo Hz", "50", "400", "5", END,
    "LQI output", "None", "Ch5", "Ch6", "Ch7", "Ch8", "Ch9", "Ch10", "Ch11", "Ch12", "Ch13", "Ch14", END,
    FREQ_TUNE,
    RX_ID("RX ID"),
    RX_ID("RX ID2"),
    END,
};
const char *const hubsan4_opts[] = {
    "Format", "H107", "H301", "H501", END,
    "vTX MHz", "5645", "5945", "5", END,
    "Telemetry", "On", "Off", END,
    FREQ_TUNE,
    END,
};
const char *const joysway_opts[] = {FREQ_TUNE, END};
const char *const bugs3_opts[] = {FREQ_TUNE, END};
const char *const frsky_opts[] = {
    "Telemetry", "On", "Off", END,
    FREQ_FINE,
    FREQ_COARSE,
    "AD2GAIN", "1", "255", END,
    "RSSIChan", "None", "LastChan", END,
    END,
};
const char *const frskyv8_opts[] = {FREQ_FINE, FREQ_COARSE, END};
const char *const frskyx_opts[] = {
    "Failsafe", "Hold", "NoPulse", "RX", END,
    "AD2GAIN", "0", "2000", "655361", END,
    FREQ_FINE,
    "Format", "FCC", "EU", END,
    "RSSIChan", "None", "LastChan", END,
    END,
};
const char *const SFHSS_opts[] = {FREQ_FINE, FREQ_COARSE, END};
const char *const corona_opts[] = {"Format", "V1", "V2", "FDV3", END, FREQ_FINE, END};
const char *const hitec_opts[] = {"Format", "OPTIMA", "MINIMA", END, FREQ_FINE, END};
const char *const e010_opts[] = {"Format", "E010", "Phoenix", END, FREQ_FINE, END};
const char *const v202_opts[] = {
    "Format", "V202", "JXD-506", END,
    "Re-bind", NO_YES,
    "250kbps", NO_YES,
    END,
};
const char *const slt_opts[] = {"Format", "V1", "V2", "Q100", "Q200", "MR100", END, END};
const char *const hisky_opts[] = {"Format", "Default", "HK310 3Ch", END, END};
const char *const yd717_opts[] = {
    "Format", "YD717", "Sky Wlkr", "XinXun", "Ni Hui", "SymaX4", END,
    "USE A.ACK", "Yes", "No", END,
    END,
};
const char *const symax_opts[] = {"SymaX5C", OFF_ON, END};
const char *const cflie_opts[] = {
    "Telemetry", "Off", "ACKPKT", "CRTPLOG", END,
    "CRTP Mode", "RPYT", "CPPM", END,
    END,
};
const char *const KN_PROTOCOL_OPTIONS[] = {
    "Re-bind", NO_YES,
    "1Mbps", NO_YES,
    "Format", "WLToys", "Feilun", END,
    "DynTrim", OFF_ON,
    END,
};
const char *const ESKY2_PROTOCOL_OPTIONS[] = {"Re-bind", NO_YES, END};
const char *const cx10_opts[] = {
    "Format", "Green", "Blue-A", "DM007", "Q282", "JC3015-1", "JC3015-2", "MK33041", "Q242", END,
    END,
};
const char *const cg023_opts[] = {"Format", "CG023", "YD-829", END, "Dyn Trims", OFF_ON, END};
const char *const hontai_opts[] = {"Format", "Hontai", "JJRCX1", "FQ777-951", END, END};
const char *const fy326_opts[] = {"Format", "FY326", "FY319", END, "Expert", "On", "Off", END, END};
const char *const bay_opts[] = {
    "Telemetry", OFF_ON,
    "Format", "regular", "X16-AH", "IRDRONE", "DHD D4", "H8S 3D", END,
    "Analog Aux", OFF_ON,
    END,
};
const char *const h8_3d_opts[] = {"Format", "H8 3D", "H20H", "H20 Mini", "H30 Mini", END, END};
const char *const mjxq_opts[] = {"Format", "WLH08", "X600", "X800", "H26D", "H26WH", "E010", "Phoenix", END, END};
const char *const mt99xx_opts[] = {"Format", "MT9916", "H7", "YZ i6S", "LS114", "FY805", END, END};
const char *const fq777_opts[] = {"Format", "124 SSV", END, END};
const char *const inav_opts[] = {
    "Telemetry", "On", "Off", END,
    RX_ID("RxTx Addr1"),
    RX_ID("RxTx Addr2"),
    END,
};
const char *const q303_opts[] = {"Format", "Q303", "CX35", "CX10D", "CX10WD", END, END};
const char *const bugs3mini_opts[] = {"Format", "Bugs3 Mini", "Bugs 3H", END, RX_ID("RX Id"), END};
const char *const loli_opts[] = {
    "Chan 1", "Servo", "SW", "PWM", "PPM", END,
    "Chan 2", "Servo", "SW", "PWM", END,
    "Chan 3", "Servo", "SW", END,
    "Chan 4", "Servo", "SW", END,
    "Chan 5", "Servo", "SW", "SBUS", END,
    "Chan 6", "Servo", "SW", END,
    "Chan 7", "Servo", "SW", "PWM", END,
    "Chan 8", "Servo", "SW", END,
    END,
};
const char *const ppm_opts[] = {
    "Center PW", "1000", "1800", "3276810", END,
    "Delta PW", "100", "700", "3276810", END,
    "Notch PW", "100", "500", "3276810", END,
    "Frame Size", "10000", "30000", "32768100", END,
    END,
};
